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
constexpr int kSimulatorReadyWaitMs = 30000;
}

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
    m_ports.clear();
    for (int device = 0; device < m_options.devices; ++device)
        m_ports.append(FreePort());
    m_controlPort = FreePort();
    m_searchPort = FreePort(true);
    return Launch();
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
    arguments << QStringLiteral("--control-port") << QString::number(m_controlPort)
              << QStringLiteral("--search-port") << QString::number(m_searchPort)
              << QStringLiteral("--channels") << QString::number(m_options.channels)
              << QStringLiteral("--digital-channels") << QString::number(m_options.digitalChannels)
              << QStringLiteral("--alarm-inputs") << QString::number(m_options.alarmInputs)
              << QStringLiteral("--user") << m_options.user << QStringLiteral("--password") << m_options.password
              << QStringLiteral("--fps") << QString::number(m_options.fps)
              << QStringLiteral("--records") << QString::number(m_options.records)
              << QStringLiteral("--record-date") << m_options.recordDate << m_options.extra;

    m_process = std::make_unique<QProcess>();
    return StartUntilReady(*m_process, ProgramPath(), arguments, kSimulatorReadyWaitMs, m_output);
}

QString CDeviceSimulator::Control(const QString& line)
{
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);   // loopback only, whatever the environment says
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_controlPort));
    if (!socket.waitForConnected(5000))
        return QStringLiteral("error: no answer");
    socket.write((line + QLatin1Char('\n')).toUtf8());
    QDeadlineTimer deadline(10000);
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
