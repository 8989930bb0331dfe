/*
 * Times each idle spell from the first empty look to the next messages; that length alone decides
 * whether the following spell starts with a watch.
 */
#include "base/core/CSpinPace.h"

#include <chrono>

int64_t CSpinPace::IdleBegins(int64_t nowNs)
{
    if (m_idle)
        return 0;
    m_idle = true;
    m_idleSince = nowNs;
    return m_dense ? kWatchNs : 0;
}

void CSpinPace::MessagesFound(int64_t nowNs)
{
    if (!m_idle)
        return;
    m_idle = false;
    m_dense = nowNs - m_idleSince <= kDenseGapNs;
}

int64_t CSpinPace::NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
