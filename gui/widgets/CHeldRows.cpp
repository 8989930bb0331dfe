#include "widgets/CHeldRows.h"

void CHeldRows::release()
{
    if (!m_holding || m_playing)
        return;
    m_playing = true;
    // An event played may bring another at once (a signal answered on the spot): it is kept
    // behind the ones before it.
    for (size_t next = 0; next < m_held.size(); ++next) {
        const std::function<void()> event = std::move(m_held[next]);
        m_replaying = true;
        event();
        m_replaying = false;
    }
    m_held.clear();
    m_held.shrink_to_fit();
    m_playing = false;
    m_holding = false;
}

void CHeldRows::settle() const
{
    // Logically const: the answer is what it would have been had nothing been held.
    if (m_holding && !m_playing)
        const_cast<CHeldRows*>(this)->release();
}
