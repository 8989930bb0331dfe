#pragma once
// The tour runner: steps through the user's tour projects and reopens the windows of one
// live-view page (64 windows from the first window) for each project in turn, each project
// staying its stay time. The projects are read from the tour store on every pass, so edits
// apply at the next pass.

#include "base/core/CPartSource.h"
#include "base/core/CStoreSource.h"
#include "base/core/IEventSink.h"

#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>

class CMonitorHandle;
class CTourInfoManager;

class CMonitorProcess : public QThread
{
public:
    static constexpr int kTickMs = 100;
    // Seconds since 1970.
    using Clock = std::function<int64_t()>;

    // What the runner uses besides the handle whose windows it reopens: the tour store, read
    // afresh on every pass, and the sink the switch of each project is told through.
    struct Parts {
        CStoreSource<CTourInfoManager> tours;
        CPartSource<IEventSink> events;
    };

    CMonitorProcess(CMonitorHandle& handle, Parts parts);
    ~CMonitorProcess() override;

    // Starts the runner on the page beginning at firstWnd.
    void Begin(int firstWnd);
    // Clears the loop flag and waits for the runner to end.
    void End();

    int FirstWnd() const { return m_firstWnd.load(); }
    // The clock the runner reads (tests give their own); set while the runner is stopped.
    void SetClock(Clock clock);

    // One pass over the tour projects; returns when the last one was shown or the runner stops.
    void RunTourPass();

protected:
    void run() override;

private:
    CMonitorHandle& m_handle;
    const Parts m_parts;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_firstWnd{0};
    Clock m_clock;
    // When the next project is due. Set by the first pass the runner ever makes and kept over
    // stops and starts, so a tour started again switches at once when that time is past.
    int64_t m_nextSwitch = 0;
    bool m_clockStarted = false;
};
