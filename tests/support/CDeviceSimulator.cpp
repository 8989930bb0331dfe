#include "CDeviceSimulator.h"
#include "ReadyProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QDeadlineTimer>
#include <QThread>

namespace {
// Limits for a simulator that says nothing, never waited out by one that works: a sanitised
// simulator on two loaded cores took more than 30 s to serve (it makes its streams first) and
// more than 10 s to answer a control line.
constexpr int kSimulatorReadyWaitMs = 120000;
constexpr int kControlAnswerWaitMs = 60000;
} // namespace

CDeviceSimulator::~CDeviceSimulator()
{
    Stop();
}

bool CDeviceSimulator::Built()
{
    return QFileInfo::exists(ProgramPath());
}

QString CDeviceSimulator::ProgramPath()
{
    const QByteArray forced = qgetenv("ORVANE_DEVICESIM");
    if (!forced.isEmpty())
        return QString::fromLocal8Bit(forced);
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self.symLinkTarget()).absoluteDir().filePath(QStringLiteral("devicesim"));
}

int CDeviceSimulator::FreePort(bool udp)
{
    if (udp) {
        QUdpSocket socket;
        socket.setProxy(QNetworkProxy::NoProxy);
        return socket.bind(QHostAddress::LocalHost, 0) ? socket.localPort() : 0;
    }
    QTcpServer server;
    server.setProxy(QNetworkProxy::NoProxy);
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

bool CDeviceSimulator::Start()
{
    return Start(Options());
}

bool CDeviceSimulator::Start(const Options& options)
{
    m_options = options;
    // A port picked free may be taken by someone else before the simulator binds it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (StartOnce())
            return true;
        Stop();
    }
    return false;
}

bool CDeviceSimulator::StartOnce()
{
    // Every port is picked again on each try: a port taken by another program between the
    // pick and the bind would fail every try otherwise.
    m_ports.clear();
    m_optionPorts.clear();
    for (int device = 0; device < m_options.devices; ++device)
        m_ports.append(PickPort(false));
    m_controlPort = PickPort(false);
    m_searchPort = PickPort(true);
    for (const QString& option : m_options.portOptions)
        m_optionPorts.append(PickPort(option.endsWith(QLatin1String("search-port"))));
    return Launch();
}

// A free port none of this start's other picks has: the kernel may hand out a port again as
// soon as the probe that found it has closed.
int CDeviceSimulator::PickPort(bool udp)
{
    const QList<int> taken = m_ports + m_optionPorts + QList<int>{m_controlPort, m_searchPort};
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int port = FreePort(udp);
        if (port != 0 && !taken.contains(port))
            return port;
    }
    return 0;
}

int CDeviceSimulator::OptionPort(const QString& option, int index) const
{
    for (int i = 0; i < m_options.portOptions.size() && i < m_optionPorts.size(); ++i) {
        if (m_options.portOptions[i] == option && index-- == 0)
            return m_optionPorts[i];
    }
    return 0;
}

bool CDeviceSimulator::Restart()
{
    Stop();
    // The old connections may linger a moment in the kernel; try a few times.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (Launch())
            return true;
        m_process.reset();
        QThread::msleep(100);
    }
    return false;
}

bool CDeviceSimulator::Launch()
{
    QStringList arguments;
    for (int port : m_ports)
        arguments << QStringLiteral("--port") << QString::number(port);
    arguments << QStringLiteral("--control-port") << QString::number(m_controlPort) << QStringLiteral("--search-port")
              << QString::number(m_searchPort) << QStringLiteral("--channels") << QString::number(m_options.channels)
              << QStringLiteral("--digital-channels") << QString::number(m_options.digitalChannels)
              << QStringLiteral("--alarm-inputs") << QString::number(m_options.alarmInputs) << QStringLiteral("--user")
              << m_options.user << QStringLiteral("--password") << m_options.password << QStringLiteral("--fps")
              << QString::number(m_options.fps) << QStringLiteral("--records") << QString::number(m_options.records)
              << QStringLiteral("--record-date") << m_options.recordDate << m_options.extra;
    for (int i = 0; i < m_options.portOptions.size() && i < m_optionPorts.size(); ++i)
        arguments << m_options.portOptions[i] << QString::number(m_optionPorts[i]);

    m_process = std::make_unique<QProcess>();
    return StartUntilReady(*m_process, ProgramPath(), arguments, kSimulatorReadyWaitMs, m_output);
}

QString CDeviceSimulator::Control(const QString& line)
{
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy); // loopback only, whatever the environment says
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_controlPort));
    QDeadlineTimer deadline(kControlAnswerWaitMs);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return QStringLiteral("error: no answer");
    socket.write((line + QLatin1Char('\n')).toUtf8());
    while (!socket.canReadLine() && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
    }
    if (!socket.canReadLine())
        return QStringLiteral("error: no answer");
    return QString::fromUtf8(socket.readLine()).trimmed();
}

void CDeviceSimulator::Kill()
{
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(10000);
    m_process.reset();
}

void CDeviceSimulator::Stop()
{
    if (!m_process)
        return;
    if (m_process->state() == QProcess::Running) {
        Control(QStringLiteral("quit"));
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}
