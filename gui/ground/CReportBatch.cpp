#include "ground/CReportBatch.h"

#include <algorithm>

CReportBatch::CReportBatch(QObject* context, Deliver deliver) : m_context(context), m_deliver(std::move(deliver)) {}

void CReportBatch::post(uint64_t batch)
{
    if (m_context)
        QMetaObject::invokeMethod(
            m_context, [this, batch] { deliverUpTo(batch); }, Qt::QueuedConnection);
}

void CReportBatch::add(const Report& report)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open) {
        m_open = true;
        // Posted under the lock: a thread that seals after this report queues its own events
        // behind the call, never before it.
        post(++m_batch);
    }
    m_queued.emplace_back(m_batch, report);
}

void CReportBatch::seal()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
    m_sealedAfter = m_batch;
}

void CReportBatch::flush()
{
    deliverUpTo(0);
}

uint64_t CReportBatch::postedCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_batch;
}

void CReportBatch::deliverUpTo(uint64_t batch)
{
    const auto started = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queued.empty())
            return;
        const auto end = batch == 0 ? m_queued.end()
                                    : std::find_if(m_queued.begin(), m_queued.end(),
                                                   [batch](const auto& queued) { return queued.first > batch; });
        // A flush took this call's reports and more: the call still pending must not take those
        // added after it, so nothing is left open.
        if (end == m_queued.end())
            m_open = false;
        m_delivering.assign(m_queued.begin(), end);
        m_queued.erase(m_queued.begin(), end);
    }
    // Delivered outside the lock: a receiver may call the library, which may report again.
    std::vector<std::pair<uint64_t, Report>> delivering;
    delivering.swap(m_delivering);
    for (size_t i = 0; i < delivering.size(); ++i) {
        m_deliver(delivering[i].second);
        const size_t next = i + 1;
        if (batch == 0 || next == delivering.size() || std::chrono::steady_clock::now() - started < m_slice)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Events a thread queued after a seal must find these reports delivered: only a call
        // that no seal followed leaves the rest for later. Its own call, posted now, still
        // comes before anything queued after a later seal.
        if (m_sealedAfter >= batch)
            continue;
        m_queued.insert(m_queued.begin(), delivering.begin() + static_cast<std::ptrdiff_t>(next), delivering.end());
        post(batch);
        break;
    }
    delivering.clear();
    m_delivering.swap(delivering);
}
