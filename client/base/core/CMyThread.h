#pragma once
// A thread that runs one stored function once with one stored user pointer; modules
// and the client context use it for their worker loops. The worker's owner stops it
// through its own flag and waits for it before destroying it.

#include <QThread>

class CMyThread : public QThread
{
public:
    using ThreadFunc = void (*)(void* user);

    explicit CMyThread(QObject* parent = nullptr);
    ~CMyThread() override;

    CMyThread(const CMyThread&) = delete;
    CMyThread& operator=(const CMyThread&) = delete;

    // Must be called before start().
    void SetThreadFunc(ThreadFunc fn, void* user);

    static void msleep(unsigned long ms) { QThread::msleep(ms); }

protected:
    void run() override;

private:
    ThreadFunc m_func = nullptr;
    void* m_user = nullptr;
};

// Waits for `thread` to end after its stop was asked for. A worker still busy after
// `warnAfterMs` (a disk or database that hangs) is reported under `what` and then waited for
// without limit: a QThread destroyed while it runs aborts the whole process, and a worker
// left running would touch its owner after the owner is gone.
void WaitForThreadEnd(QThread& thread, unsigned long warnAfterMs, const char* what);
