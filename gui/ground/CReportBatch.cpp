#include "ground/CReportBatch.h"

#include <algorithm>

CReportBatch::CReportBatch(QObject* context, Deliver deliver)
    : m_context(context), m_deliver(std::move(deliver))
{
}

void CReportBatch::add(const Report& report)
{
    uint64_t post = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open) {
            m_open = true;
            post = ++m_batch;
        }
        m_queued.emplace_back(m_batch, report);
    }
    if (post == 0 || !m_context)
        return;
    QMetaObject::invokeMethod(m_context, [this, post] { deliverUpTo(post); }, Qt::QueuedConnection);
}

void CReportBatch::seal()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
}

void CReportBatch::flush() { deliverUpTo(0); }

uint64_t CReportBatch::postedCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_batch;
}

void CReportBatch::deliverUpTo(uint64_t batch)
{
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
    for (const auto& queued : delivering)
        m_deliver(queued.second);
    delivering.clear();
    m_delivering.swap(delivering);
}
