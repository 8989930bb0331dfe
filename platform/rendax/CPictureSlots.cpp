#include "CPictureSlots.h"

#include <algorithm>

int CPictureSlots::RateOf(std::vector<int64_t> times, int64_t clock, int fallback)
{
    times.erase(std::remove_if(times.begin(), times.end(), [](int64_t t) { return t < 0; }), times.end());
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    if (times.size() < 2 || clock <= 0)
        return fallback;
    std::vector<int64_t> steps;
    for (size_t i = 1; i < times.size(); ++i)
        steps.push_back(times[i] - times[i - 1]);
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
    const int64_t step = steps[steps.size() / 2];
    return static_cast<int>(std::clamp<int64_t>((clock + step / 2) / step, 1, kMaxRate));
}

int CPictureSlots::ReorderDepthOf(const std::vector<int64_t>& times)
{
    CPictureSlots probe(1, 1);
    for (const int64_t time : times) {
        if (time >= 0)
            probe.Learn(time);
    }
    return probe.m_depth;
}

CPictureSlots::CPictureSlots(int rate, int64_t clock, int depth)
    : m_rate(std::clamp(rate, 1, kMaxRate))
    , m_clock(clock > 0 ? clock : 1)
    , m_maxGapSlots(int64_t{kMaxGapSeconds} * std::clamp(rate, 1, kMaxRate))
    , m_depth(std::clamp(depth, 0, kMaxReorder))
{
}

bool CPictureSlots::Learn(int64_t time)
{
    const auto earlier = static_cast<size_t>(
        std::count_if(m_recent.begin(), m_recent.end(), [time](const Recent& r) { return r.time > time; }));
    // Shown before all of the last reorder span: no B-picture, the stream's clock began anew.
    const bool restarted = !m_recent.empty() && earlier == m_recent.size()
        && (m_recent.size() >= static_cast<size_t>(kMaxReorder / 2) || time < m_recent.front().time - m_clock);
    if (restarted) {
        m_recent.clear();
    } else {
        for (Recent& recent : m_recent) {
            if (recent.time > time)
                m_depth = std::max(m_depth, std::min(++recent.later, kMaxReorder));
        }
    }
    m_recent.push_back({time, 0});
    if (m_recent.size() > static_cast<size_t>(kMaxReorder))
        m_recent.erase(m_recent.begin());
    return restarted;
}

int64_t CPictureSlots::Next(int64_t time)
{
    int64_t slot = m_lastSlot + 1;
    if (time >= 0) {
        if (Learn(time) || m_baseTime < 0) {
            // The first picture (of the file, or of a stream that began anew) is shown first.
            m_baseTime = time;
            m_baseSlot = slot;
        }
        // Where the picture is shown, less the pictures decoded before it and shown after it.
        const int64_t timed = m_baseSlot + ((time - m_baseTime) * m_rate + m_clock / 2) / m_clock - m_depth;
        if (timed - m_lastSlot > m_maxGapSlots) {
            // Far beyond any gap a camera leaves: the stream started again.
            m_recent.assign(1, {time, 0});
            m_baseTime = time;
            m_baseSlot = slot;
        } else {
            slot = std::max(slot, timed);
        }
    }
    m_lastSlot = slot;
    return slot;
}
