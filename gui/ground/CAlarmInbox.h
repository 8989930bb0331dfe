// Alarms of the library's threads on their way to the GUI thread. A device that floods alarms
// would otherwise post an event for each alarm and receiver faster than the GUI thread stores,
// sounds and shows them, and the program would grow without bound. Here an alarm waits in a
// bounded list, and the first alarm since the last delivery posts one call, which delivers every
// alarm waiting by then, oldest first. The alarms of one device, channel and kind keep their
// order, so the state shown last is the device's last: a repeat of the last waiting one (same
// state and text) only renews it. Beyond kMaxWaiting, the oldest alarm that a later one of its
// device, channel and kind follows goes, together with that later one when it ends or begins
// again (the states still take turns and end where the device's do); only when every waiting
// alarm is of another source does the oldest go alone. What was merged or dropped is told in
// one line at most every kReportInterval. At a normal rate nothing waits long enough to be
// merged, and every alarm arrives.
#pragma once

#include <PelkClient.h>

#include <QObject>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>

class CAlarmInbox
{
public:
    static constexpr std::size_t kMaxWaiting = 512;
    static constexpr std::chrono::seconds kReportInterval{10};
    using Deliver = std::function<void(const Pelk_LogInfo&)>;

    // `context` lives on the GUI thread and outlives the inbox; the calls posted go to it and
    // die with it.
    CAlarmInbox(QObject* context, Deliver deliver);

    // Any thread: the alarm waits for the GUI thread.
    void add(const Pelk_LogInfo& alarm);
    // GUI thread: delivers every alarm waiting.
    void flush();

    struct Losses {
        uint64_t merged = 0;
        uint64_t dropped = 0;
    };
    // Since the inbox was made.
    Losses losses() const;
    std::size_t waiting() const;

private:
    QObject* const m_context;
    Deliver m_deliver;
    mutable std::mutex m_mutex;
    using Source = std::tuple<int32_t, int32_t, int32_t>; // device, channel, kind
    static Source sourceOf(const Pelk_LogInfo& alarm);
    void forget(const Source& source);
    void dropForRoom();

    std::deque<Pelk_LogInfo> m_waiting;
    std::map<Source, uint32_t> m_waitingBySource;
    bool m_posted = false; // a call to deliver is on its way
    Losses m_losses;
    Losses m_reported; // as the last line told them
    std::chrono::steady_clock::time_point m_lastReport{};
};
