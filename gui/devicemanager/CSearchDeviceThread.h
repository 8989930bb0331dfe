// One search for devices on the local network, away from the GUI thread: the library's search
// blocks for its whole time-out. The function-window manager owns the one instance and starts
// it for every search; a start while a search runs is dropped.
//
// The thread is never terminated: a library call cut off in the middle could leave the library's
// state half changed. Destruction waits for a running search, which ends with the library's own
// time-out.
#pragma once

#include <QMutex>
#include <QThread>

class CLanSearchModel;
class IDeviceManagerLogic;

class CSearchDeviceThread : public QThread
{
    Q_OBJECT
    // The function-window manager sets these through QObject::setProperty before each start.
    Q_PROPERTY(int timeoutMs READ timeout WRITE setTimeout)
    Q_PROPERTY(int searchType READ searchType WRITE setSearchType)
public:
    static constexpr int kDefaultTimeoutMs = 5000;

    // Each start empties `found`, the list the library's reports fill.
    CSearchDeviceThread(IDeviceManagerLogic* logic, CLanSearchModel& found, QObject* parent = nullptr);
    ~CSearchDeviceThread() override;

    // 0 IPv4, 1 IPv6.
    int searchType() const;
    void setSearchType(int type);
    // How long the library searches, in milliseconds.
    int timeout() const;
    void setTimeout(int milliseconds);
    // False: the library leaves out devices already in the device list.
    bool showAdded() const;
    void setShowAdded(bool show);

signals:
    void searchStateChanged(bool searching);
    void searchStarted();
    void searchEnded();

protected:
    void run() override;

private:
    // The GUI thread writes the settings at any time; a run reads them once, before the call.
    mutable QMutex m_mutex;
    int m_searchType = 0;
    int m_timeoutMs = kDefaultTimeoutMs;
    bool m_showAdded = false;
    IDeviceManagerLogic* m_logic;
};
