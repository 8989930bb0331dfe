/*
 * Runs the blocking LAN search on a worker thread and reports its beginning and end through
 * signals. The settings sit behind one mutex, so they can be changed from another thread while a
 * search runs; such a change takes effect with the next start.
 */
#include "devicemanager/CSearchDeviceThread.h"

#include "ground/IDeviceManagerLogic.h"
#include "widgets/CLanSearchModel.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLanSearch, "orvane.lansearch")

namespace {

// The library's search returns at its time-out; this much more covers a loaded machine.
constexpr int kEndGraceMs = 5000;

} // namespace

CSearchDeviceThread::CSearchDeviceThread(IDeviceManagerLogic* logic, CLanSearchModel& found, QObject* parent)
    : QThread(parent), m_logic(logic)
{
    connect(this, &CSearchDeviceThread::searchStarted, &found, &CLanSearchModel::onStartSearchDevice);
}

CSearchDeviceThread::~CSearchDeviceThread()
{
    // With the default time-out this waits up to 5000 + 5000 = 10000 ms. It returns at once when
    // no search is running.
    if (wait(QDeadlineTimer(timeout() + kEndGraceMs)))
        return;
    // Destroying a running thread would end the process; the call is bounded by its time-out.
    qCWarning(lcLanSearch) << "the LAN search outlasts its time-out; waiting for it to end";
    wait();
}

int CSearchDeviceThread::searchType() const
{
    QMutexLocker lock(&m_mutex);
    return m_searchType;
}

void CSearchDeviceThread::setSearchType(int type)
{
    QMutexLocker lock(&m_mutex);
    m_searchType = type;
}

int CSearchDeviceThread::timeout() const
{
    QMutexLocker lock(&m_mutex);
    return m_timeoutMs;
}

void CSearchDeviceThread::setTimeout(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_timeoutMs = milliseconds;
}

bool CSearchDeviceThread::showAdded() const
{
    QMutexLocker lock(&m_mutex);
    return m_showAdded;
}

void CSearchDeviceThread::setShowAdded(bool show)
{
    QMutexLocker lock(&m_mutex);
    m_showAdded = show;
}

void CSearchDeviceThread::run()
{
    int type = 0;
    int timeoutMs = 0;
    bool added = false;
    {
        // The three values are copied under one lock, which is released before the search, so a
        // setter never waits for the library call.
        QMutexLocker lock(&m_mutex);
        type = m_searchType;
        timeoutMs = m_timeoutMs;
        added = m_showAdded;
    }
    emit searchStateChanged(true);
    emit searchStarted();
    if (m_logic)
        m_logic->searchDevice(added ? 1 : 0, timeoutMs, type);
    // The end is reported whatever the search returned, and without a logic too, so listeners do
    // not stay in the searching state.
    emit searchStateChanged(false);
    emit searchEnded();
}
