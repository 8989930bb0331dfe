#include "shell/CQuitOnTermination.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The write end of the live object's pipe; the handler may touch nothing else.
volatile sig_atomic_t s_writeEnd = -1;

void onTermination(int)
{
    const int saved = errno;
    const char byte = 1;
    if (s_writeEnd >= 0) [[maybe_unused]]
        const ssize_t written = ::write(s_writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

CQuitOnTermination::CQuitOnTermination(QObject* parent) : QObject(parent)
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &CQuitOnTermination::onSignalled);
    s_writeEnd = m_pipe[1];
    struct sigaction action = {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

CQuitOnTermination::~CQuitOnTermination()
{
    ::signal(SIGTERM, SIG_DFL);
    s_writeEnd = -1;
    m_notifier.reset();
    for (const int end : m_pipe) {
        if (end >= 0)
            ::close(end);
    }
}

void CQuitOnTermination::onSignalled()
{
    char bytes[64];
    while (::read(m_pipe[0], bytes, sizeof bytes) > 0) {}
    // As the tray menu's Quit: the main window's close ends the run; before the login, the
    // login dialog's close does.
    QApplication::closeAllWindows();
}
