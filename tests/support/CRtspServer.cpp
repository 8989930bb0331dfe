/*
 * Runs the RTSP server script as a child process of the test. Start makes up to three attempts
 * through Launch, which stores the options and picks a port, then hands over to LaunchOnPort to
 * build the command line and wait for readiness. Options and port outlive Stop, which is what lets
 * Restart bring the same server back without new arguments.
 */
#include "CRtspServer.h"
#include "ReadyProcess.h"

#include "CDeviceSimulator.h"

#include <QDir>

#include <csignal>
#include <sys/types.h>
#include <QFileInfo>

namespace {
constexpr int kRtspServerReadyWaitMs = 60000;
}

CRtspServer::~CRtspServer()
{
    Stop();
}

// The environment variable wins when it is not empty. Otherwise the link /proc/self/exe gives the
// folder of the running program, so the working directory of the test does not matter.
QString CRtspServer::ScriptPath()
{
    const QByteArray forced = qgetenv("ORVANE_RTSP_SERVER");
    if (!forced.isEmpty())
        return QString::fromLocal8Bit(forced);
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self.symLinkTarget()).absoluteDir().filePath(QStringLiteral("rtsp-server.py"));
}

QString CRtspServer::Python()
{
    return QStringLiteral("/usr/bin/python3");
}

bool CRtspServer::Available()
{
    return QFileInfo::exists(ScriptPath()) && QFileInfo::exists(Python());
}

QString CRtspServer::Url() const
{
    return QStringLiteral("rtsp://%1:%2").arg(m_address).arg(m_port);
}

bool CRtspServer::Start(const Options& options)
{
    // A port picked free may be taken by someone else before the server binds it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (Launch(options))
            return true;
        // Drops the failed child before the next attempt, which picks a port anew.
        Stop();
    }
    return false;
}

bool CRtspServer::Launch(const Options& options)
{
    m_options = options;
    m_port = CDeviceSimulator::FreePort();
    return LaunchOnPort();
}

bool CRtspServer::LaunchOnPort()
{
    QStringList arguments{ScriptPath(),
                          QStringLiteral("--port"),
                          QString::number(m_port),
                          QStringLiteral("--channels"),
                          QString::number(m_options.channels),
                          QStringLiteral("--user"),
                          m_options.user,
                          QStringLiteral("--password"),
                          m_options.password};
    if (m_options.h265)
        arguments << QStringLiteral("--h265");
    if (m_options.basic)
        arguments << QStringLiteral("--basic");
    // Optional flags are passed only when they differ from the default: a rate of 25 adds nothing,
    // a rate of 15 adds "--rate 15".
    if (m_options.rate != 25)
        arguments << QStringLiteral("--rate") << QString::number(m_options.rate);
    if (!m_options.mainSize.isEmpty())
        arguments << QStringLiteral("--main-size") << m_options.mainSize;
    if (!m_options.video.isEmpty())
        arguments << QStringLiteral("--video") << m_options.video;
    if (!m_options.sar.isEmpty())
        arguments << QStringLiteral("--sar") << m_options.sar;
    if (m_options.interlaced)
        arguments << QStringLiteral("--interlaced");
    if (m_options.bFrames > 0)
        arguments << QStringLiteral("--bframes") << QString::number(m_options.bFrames);
    if (!m_options.profile.isEmpty())
        arguments << QStringLiteral("--profile") << m_options.profile;
    if (!m_options.pattern.isEmpty())
        arguments << QStringLiteral("--pattern") << m_options.pattern;
    if (m_options.udpOnly)
        arguments << QStringLiteral("--udp-only");
    arguments << QStringLiteral("--audio") << m_options.audio << QStringLiteral("--address") << m_options.address;
    m_address = m_options.address;
    m_process = std::make_unique<QProcess>();
    return StartUntilReady(*m_process, Python(), arguments, kRtspServerReadyWaitMs, m_output);
}

bool CRtspServer::Restart()
{
    Stop();
    // The port is 0 until a first Launch, so a Restart before any Start returns false.
    return m_port > 0 && LaunchOnPort();
}

void CRtspServer::Pause(bool paused)
{
    // The state check matters because processId() is 0 without a running process, and kill(0, ...)
    // would signal the test's own process group.
    if (m_process && m_process->state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_process->processId()), paused ? SIGSTOP : SIGCONT);
}

void CRtspServer::Stop()
{
    if (!m_process)
        return;
    if (m_process->state() == QProcess::Running) {
        Pause(false); // a stopped process would never see the terminate
        m_process->terminate();
        // Ten seconds for an orderly exit, then a forced kill with up to five more to collect the
        // process.
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    // With the pointer empty, a further Stop, such as the destructor's, returns at once.
    m_process.reset();
}
