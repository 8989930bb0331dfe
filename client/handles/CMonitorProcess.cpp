/*
 * Steps through the tour projects of the store on a thread of its own, closing and reopening one
 * page's windows through the live-view handle at each switch. Begin stores the page and starts the
 * thread, and run repeats passes until End clears the flag. The time of the next switch outlives a
 * pass, so it also paces the first project of the next one.
 */
#include "handles/CMonitorProcess.h"

#include "handles/CMonitorHandle.h"
#include "storage/CTourInfoManager.h"

#include <QDateTime>

#include <utility>

CMonitorProcess::CMonitorProcess(CMonitorHandle& handle, Parts parts)
    : m_handle(handle), m_parts(std::move(parts)), m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
}

CMonitorProcess::~CMonitorProcess()
{
    End();
}

void CMonitorProcess::Begin(int firstWnd)
{
    // Page and flag are set before the thread starts: run tests the flag first and would end at
    // once.
    m_firstWnd.store(firstWnd);
    m_running.store(true);
    start(QThread::InheritPriority);
}

void CMonitorProcess::End()
{
    m_running.store(false);
    if (isRunning() && QThread::currentThread() != this)
        wait();
    // Cleared after the wait, so a pass still finishing keeps its own page.
    m_firstWnd.store(0);
}

void CMonitorProcess::SetClock(Clock clock)
{
    m_clock = std::move(clock);
}

void CMonitorProcess::run()
{
    while (m_running.load()) {
        RunTourPass();
        QThread::msleep(kTickMs);
    }
}

void CMonitorProcess::RunTourPass()
{
    if (!m_clockStarted) {
        m_nextSwitch = m_clock();
        m_clockStarted = true;
    }
    std::shared_ptr<CTourInfoManager> store = m_parts.tours.Get();
    Pelk_ProjectInfo project;
    bool have = store && store->getFirstTourProject(project);
    while (have && m_running.load()) {
        const int64_t now = m_clock();
        // With a stay time of 10, a project shown at second 101 is due at 111 and replaced once
        // the clock reads 112.
        if (now > m_nextSwitch) {
            const int first = m_firstWnd.load();
            for (int i = 0; i < PELK_WINDOWS_PER_PAGE; ++i) {
                if (project.windows[i].isValid == 0)
                    m_handle.StopPreviewByWnd(first + i, false);
            }
            // The caller switches its window layout before the windows reopen.
            if (const IEventSink* events = m_parts.events.Get())
                events->RaiseEvent(PELK_EVENT_TOUR_SWITCHED, 0, 0, project.WindowMode, 0, 0, 0);
            for (int i = 0; i < PELK_WINDOWS_PER_PAGE; ++i) {
                const Pelk_ProjectWindow& w = project.windows[i];
                if (w.isValid != 0)
                    m_handle.StartPreview(w.DeviceID, w.Channel, first + i, w.Stream, 1, true, true);
            }
            m_nextSwitch = now + project.StayTime;
            have = store->getNextTourProject(project);
        }
        QThread::msleep(kTickMs);
    }
}
