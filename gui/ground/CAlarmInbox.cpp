#include "ground/CAlarmInbox.h"

#include <QDebug>

#include <cstring>
#include <utility>

namespace {

bool SameAlarm(const Pelk_LogInfo& a, const Pelk_LogInfo& b)
{
    return a.DeviceID == b.DeviceID && a.ChannelID == b.ChannelID && a.SubLogType == b.SubLogType
        && a.Status == b.Status && std::memcmp(a.Info, b.Info, sizeof a.Info) == 0;
}

} // namespace

CAlarmInbox::CAlarmInbox(QObject* context, Deliver deliver) : m_context(context), m_deliver(std::move(deliver)) {}

void CAlarmInbox::add(const Pelk_LogInfo& alarm)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Pelk_LogInfo& waiting : m_waiting) {
        if (SameAlarm(waiting, alarm)) {
            waiting = alarm; // its newer time
            ++m_losses.merged;
            return;
        }
    }
    if (m_waiting.size() >= kMaxWaiting) {
        m_waiting.pop_front();
        ++m_losses.dropped;
    }
    m_waiting.push_back(alarm);
    if (!m_posted && m_context) {
        m_posted = true;
        QMetaObject::invokeMethod(
            m_context, [this] { flush(); }, Qt::QueuedConnection);
    }
}

void CAlarmInbox::flush()
{
    std::deque<Pelk_LogInfo> taken;
    Losses told;
    bool tell = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        taken.swap(m_waiting);
        m_posted = false;
        const auto now = std::chrono::steady_clock::now();
        if ((m_losses.merged != m_reported.merged || m_losses.dropped != m_reported.dropped)
            && now - m_lastReport >= kReportInterval) {
            told = {m_losses.merged - m_reported.merged, m_losses.dropped - m_reported.dropped};
            m_reported = m_losses;
            m_lastReport = now;
            tell = true;
        }
    }
    if (tell)
        qWarning().nospace() << "alarms came faster than they could be shown: " << told.merged << " repeats merged, "
                             << told.dropped << " dropped as the oldest beyond " << kMaxWaiting;
    // Delivered outside the lock: a receiver may call the library, which may raise alarms again.
    for (const Pelk_LogInfo& alarm : taken)
        m_deliver(alarm);
}

CAlarmInbox::Losses CAlarmInbox::losses() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_losses;
}

std::size_t CAlarmInbox::waiting() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiting.size();
}
