/*
 * Carries alarms from add(), on whichever thread raises them, to the deliver callback in flush().
 * One mutex guards the list, the count of waiting alarms per source and the loss totals; list and
 * counts must change together, since dropForRoom() draws conclusions from comparing them.
 */
#include "ground/CAlarmInbox.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Compares the whole Info buffer, so differing bytes behind a text's end also make two alarms
// differ.
bool SameState(const Pelk_LogInfo& a, const Pelk_LogInfo& b)
{
    return a.Status == b.Status && std::memcmp(a.Info, b.Info, sizeof a.Info) == 0;
}

} // namespace

CAlarmInbox::CAlarmInbox(QObject* context, Deliver deliver) : m_context(context), m_deliver(std::move(deliver)) {}

CAlarmInbox::Source CAlarmInbox::sourceOf(const Pelk_LogInfo& alarm)
{
    return {alarm.DeviceID, alarm.ChannelID, alarm.SubLogType};
}

// Needs calling once for each alarm removed. A count that reaches zero is erased, so the map's
// size stays the number of distinct sources waiting.
void CAlarmInbox::forget(const Source& source)
{
    const auto it = m_waitingBySource.find(source);
    if (it != m_waitingBySource.end() && --it->second == 0)
        m_waitingBySource.erase(it);
}

void CAlarmInbox::add(const Pelk_LogInfo& alarm)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Source source = sourceOf(alarm);
    if (m_waitingBySource.count(source) != 0) {
        // Searches from the back: with on, off waiting, a new "on" must meet the "off" and be
        // queued, not merge into the older "on".
        const auto last = std::find_if(m_waiting.rbegin(), m_waiting.rend(),
                                       [&source](const Pelk_LogInfo& w) { return sourceOf(w) == source; });
        if (SameState(*last, alarm)) {
            *last = alarm; // its newer time
            ++m_losses.merged;
            return;
        }
    }
    if (m_waiting.size() >= kMaxWaiting)
        dropForRoom();
    m_waiting.push_back(alarm);
    ++m_waitingBySource[source];
    // One queued call serves a whole burst. Without a context nothing is posted, and alarms wait
    // until flush() is called directly.
    if (!m_posted && m_context) {
        m_posted = true;
        QMetaObject::invokeMethod(
            m_context, [this] { flush(); }, Qt::QueuedConnection);
    }
}

void CAlarmInbox::dropForRoom()
{
    // Equal sizes mean that every source has exactly one alarm waiting.
    if (m_waitingBySource.size() == m_waiting.size()) {
        forget(sourceOf(m_waiting.front()));
        m_waiting.pop_front();
        ++m_losses.dropped;
        return;
    }
    // Past the test above some source has at least two waiting, so both searches succeed. With A
    // on, B on, A off, they find A's pair, and both go, leaving B on.
    const auto first = std::find_if(m_waiting.begin(), m_waiting.end(),
                                    [this](const Pelk_LogInfo& w) { return m_waitingBySource.at(sourceOf(w)) >= 2; });
    const Source source = sourceOf(*first);
    const auto next =
        std::find_if(first + 1, m_waiting.end(), [&source](const Pelk_LogInfo& w) { return sourceOf(w) == source; });
    // A later alarm of the same state (another text) says what the first said: the first goes
    // alone. Otherwise both, so the states still take turns.
    // A deque's erase moves its iterators: by place, the later first.
    const auto at = first - m_waiting.begin();
    if (next->Status != first->Status) {
        forget(source);
        m_waiting.erase(next);
        ++m_losses.dropped;
    }
    forget(source);
    m_waiting.erase(m_waiting.begin() + at);
    ++m_losses.dropped;
}

void CAlarmInbox::flush()
{
    std::deque<Pelk_LogInfo> taken;
    Losses told;
    bool tell = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Emptied and m_posted cleared under one lock, so an alarm raised during delivery posts a
        // new call.
        taken.swap(m_waiting);
        m_waitingBySource.clear();
        m_posted = false;
        const auto now = std::chrono::steady_clock::now();
        if ((m_losses.merged != m_reported.merged || m_losses.dropped != m_reported.dropped)
            && now - m_lastReport >= kReportInterval) {
            // Tells only the difference: 40 merged in total with 25 already told gives 15. Losses
            // inside the interval stay untold until a later flush().
            told = {m_losses.merged - m_reported.merged, m_losses.dropped - m_reported.dropped};
            m_reported = m_losses;
            m_lastReport = now;
            tell = true;
        }
    }
    if (tell)
        qWarning().nospace() << "alarms came faster than they could be shown: " << told.merged << " repeats merged, "
                             << told.dropped << " dropped beyond " << kMaxWaiting << " waiting";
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
