#include "base/core/CMyThread.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMyThread, "pelk.thread", QtInfoMsg)

CMyThread::CMyThread(QObject* parent) : QThread(parent) {}

CMyThread::~CMyThread()
{
    // The owner's stop flag ends the function; destroying a running QThread would
    // abort the process, so the destructor waits for the function to return.
    if (isRunning()) {
        qCWarning(lcMyThread) << "worker destroyed before its owner stopped it; waiting for it";
        exit(0);
        wait();
    }
    m_func = nullptr;
}

void CMyThread::SetThreadFunc(ThreadFunc fn, void* user)
{
    m_func = fn;
    m_user = user;
}

void CMyThread::run()
{
    if (m_func)
        m_func(m_user);
}

void WaitForThreadEnd(QThread& thread, unsigned long warnAfterMs, const char* what)
{
    if (thread.wait(warnAfterMs))
        return;
    qCWarning(lcMyThread).noquote() << what << "still running after" << warnAfterMs << "ms; waiting for it";
    thread.wait();
}
