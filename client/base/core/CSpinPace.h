#pragma once
// Decides whether a message loop that just emptied its queue watches for the next message a
// moment before it sleeps (CQueueWake::WatchUnlocked). It watches only while messages flow
// densely: when its last idle spell was short, the next message is likely to come within the
// watch, and a sleep and wake would cost more than the watch. A lone message after a quiet spell
// (a device's state change, a timer's request) finds the loop asleep and leaves it asleep at
// once, so a library with nothing to do uses no processor time. The loop's own; not thread-safe.

#include <cstdint>

class CSpinPace
{
public:
    // How long a loop watches for the next message before it sleeps: about the round trip of a
    // request through the router, a module and back to the application on a loaded machine.
    static constexpr int64_t kWatchNs = 100'000;
    // An idle spell at most this long counts as dense traffic. Spaced wider, messages would find
    // the loop asleep anyway, and watching would only burn the time it lasts.
    static constexpr int64_t kDenseGapNs = 2 * kWatchNs;

    // The queue was found empty at `nowNs`. At the start of an idle spell: how long to watch
    // before sleeping (0: sleep at once). Within a spell already begun: 0.
    int64_t IdleBegins(int64_t nowNs);
    // Messages were found at `nowNs`; ends an idle spell and notes how long it was.
    void MessagesFound(int64_t nowNs);

    // The monotonic clock these take, in nanoseconds.
    static int64_t NowNs();

private:
    bool m_idle = false;
    bool m_dense = false;
    int64_t m_idleSince = 0;
};
