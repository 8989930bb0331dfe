// The login's rows wait while the main window is first shown, which lists no device: from
// `hold` on the device rows of the trees, the device lists and the LAN search list are not
// built and every device event is kept in the order it came, across those models. Whoever
// reads one of them first gets everything kept played before the answer (`settle`), so no
// reader sees rows missing. GUI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class CHeldRows
{
public:
    void hold() { m_holding = true; }
    bool holding() const { return m_holding; }

    // While rows are held: keeps the event to be played in its turn and says so; false when it
    // is to be handled now (nothing held, or it is being played).
    template <typename Event>
    bool keep(Event&& event)
    {
        if (!m_holding)
            return false;
        if (m_replaying) {
            m_replaying = false;
            return false;
        }
        m_held.emplace_back(std::forward<Event>(event));
        if (m_held.size() >= kMostHeldEvents && !m_playing)
            release();
        return true;
    }

    // Builds the rows held since `hold` and plays the events kept, in the order they came.
    void release();
    // Before an answer: it is what it would have been had nothing been held.
    void settle() const;

private:
    // More events than a login of the most devices brings with its first answers: beyond that the
    // rows are built at once rather than the events kept.
    static constexpr size_t kMostHeldEvents = 8192;

    // `m_replaying` lets the event being played through.
    bool m_holding = false;
    bool m_playing = false;
    bool m_replaying = false;
    std::vector<std::function<void()>> m_held;
};
