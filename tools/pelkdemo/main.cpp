// pelkdemo: starts the client library, logs in, adds the simulated device, waits for its
// login and an alarm it raises, prints what the library reports and shuts it down.
//
//   pelkdemo [--control-port PORT]   (the simulator's control port, default 34568)
//
// The data folder, ErrorLog/ and config.ini live in the base folder the library and Orvane
// use: ORVANE_HOME when set, else this program's folder when it is writable, else the user's
// data folder (~/.local/share/Orvane).

#include "CBaseFolderRule.h"
#include "PelkClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<int> g_events{0};
std::atomic<int> g_loaded{0};
std::atomic<int> g_loggedInDevice{0};
std::atomic<int> g_alarms{0};
std::atomic<int> g_loginFailures{0};

const char* AlarmName(int kind)
{
    static const char* const kNames[] = {"video loss",     "alarm input", "motion detection", "video analysis",
                                         "camera masking", "disk full",   "disk error"};
    return kind >= 0 && kind < 7 ? kNames[kind] : "unknown alarm";
}

void OnEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t, int d, void*)
{
    g_events.fetch_add(1);
    if (type == 3 && kind == 21)
        g_loaded.store(1);
    std::printf("event (%d, %d): %d %d %d, %d\n", type, kind, a, b, c, d);
    if (type == 1 && kind == 3) {
        std::printf("  device %d: login %s (result %d)\n", a, c > 0 ? "succeeded" : "failed", c);
        if (c > 0)
            g_loggedInDevice.store(a);
        else
            g_loginFailures.fetch_add(1);
    } else if (type == 1 && kind == 4) {
        std::printf("  device %d: connection lost\n", a);
    } else if (type == 8) {
        const QString when = QDateTime::fromSecsSinceEpoch(c).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        std::printf("  alarm: device %d, channel %d, %s, %s at %s\n", a, b + 1, AlarmName(kind), p1 ? "begins" : "ends",
                    qPrintable(when));
        g_alarms.fetch_add(1);
    }
    std::fflush(stdout);
}

template <typename Pred>
bool WaitUntil(Pred done, int limitMs)
{
    for (int waited = 0; !done() && waited < limitMs; waited += 50)
        QThread::msleep(50);
    return done();
}

// Asks the simulated device (its control port on this machine) to raise an alarm.
QString SimulatorControl(int port, const QByteArray& line)
{
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    if (!socket.waitForConnected(2000))
        return QStringLiteral("error: no simulator on control port %1").arg(port);
    socket.write(line + '\n');
    while (!socket.canReadLine() && socket.waitForReadyRead(5000)) {}
    return socket.canReadLine() ? QString::fromUtf8(socket.readLine()).trimmed() : QStringLiteral("error: no answer");
}

QString BaseFolder()
{
    return CBaseFolderRule::Choose(QCoreApplication::applicationDirPath());
}

// The newest error-log file of this run: the library names each after its start time.
QString NewestErrorLog()
{
    const QDir folder(BaseFolder() + QStringLiteral("/ErrorLog"));
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("Orvane_Error_Log_*.txt")}, QDir::Files, QDir::Name | QDir::Reversed);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

QString BitList(int mask)
{
    QStringList bits;
    for (int bit = 0; bit < 31; ++bit) {
        if (mask & (1 << bit))
            bits << QString::number(bit);
    }
    return bits.join(QStringLiteral(", "));
}

// Logs the built-in administrator in, adds a group and a device to it, and lists what the
// stores hold. A second run finds them again (they persist in the user's data folder).
void RunStoreDemo(int controlPort)
{
    const int login = Pelk_Client_UserLogin("admin", "tovek", 0, nullptr);
    std::printf("Login as admin: %d%s\n", login, login == 1 ? " (logged in)" : "");
    if (login != 1)
        return;
    for (int waited = 0; g_loaded.load() == 0 && waited < 100; ++waited)
        QThread::msleep(50);
    std::printf("User data loaded: %s\n", g_loaded.load() ? "yes" : "not yet");

    int group = Pelk_Client_AddGroup("Demo group");
    if (group == -1) { // already there from an earlier run
        Pelk_DeviceGroupInfo groups[64];
        int count = 64;
        Pelk_Client_GetGroupList(groups, &count);
        for (int i = 0; i < count; ++i)
            if (std::strcmp(groups[i].Name, "Demo group") == 0)
                group = groups[i].ID;
    }
    std::printf("Group \"Demo group\": id %d\n", group);
    const int device = Pelk_Client_AddDeviceByIP("127.0.0.1", 34567, "admin", "admin", 0, "Simulated device", group);
    std::printf("Add device \"Simulated device\" at 127.0.0.1:34567: %d%s\n", device,
                device == -12 ? " (name already stored)" : "");

    Pelk_DeviceGroupInfo groups[64];
    int groupCount = 64;
    Pelk_Client_GetGroupList(groups, &groupCount);
    std::printf("Groups and their devices:\n");
    for (int g = 0; g < groupCount; ++g) {
        std::printf("  [%d] %s\n", groups[g].ID, groups[g].Name);
        Pelk_DeviceInfo devices[64];
        int count = 64;
        if (Pelk_Client_GetLocalDeviceList(groups[g].ID, devices, &count) <= 0)
            continue;
        for (int d = 0; d < count; ++d)
            std::printf("      device %d: %s, %s:%d, user %s\n", devices[d].ID, devices[d].Name, devices[d].Address,
                        devices[d].Port, devices[d].UserName);
    }

    // The library logs the device in on its own; then the simulated device raises an alarm.
    std::printf("Waiting for the device to log in ...\n");
    if (!WaitUntil([] { return g_loggedInDevice.load() != 0 || g_loginFailures.load() > 0; }, 20000)
        || g_loggedInDevice.load() == 0) {
        std::printf("No device logged in (is the simulated device running on 127.0.0.1:34567?)\n");
        return;
    }
    const QString answer = SimulatorControl(controlPort, "alarm 0 4");
    std::printf("Simulated device asked for a motion alarm on channel 1: %s\n", qPrintable(answer));
    if (answer == QLatin1String("ok"))
        std::printf("Alarm %s\n", WaitUntil([] { return g_alarms.load() > 0; }, 10000) ? "arrived" : "did not arrive");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    if (Pelk_Client_Init(0, &OnEvent, nullptr, 0) != 0) {
        std::fprintf(stderr, "PelkClient did not start\n");
        return 1;
    }
    std::printf("PelkClient started (base folder %s)\n", qPrintable(BaseFolder()));

    const int vendors = Pelk_Client_GetVendorCap();
    const int platform = Pelk_Client_GetPlatformCap();
    std::printf("Vendor capabilities: %d (device vendor codes %s)\n", vendors, qPrintable(BitList(vendors)));
    std::printf("Platform capabilities: %d (%s%s%s)\n", platform, (platform & 1) ? "local login" : "",
                (platform & 3) == 3 ? ", " : "", (platform & 2) ? "cloud login" : "");

    int controlPort = 34568;
    const QStringList arguments = app.arguments();
    const int at = arguments.indexOf(QStringLiteral("--control-port"));
    if (at >= 0 && at + 1 < arguments.size())
        controlPort = arguments.at(at + 1).toInt();
    RunStoreDemo(controlPort);

    Pelk_Client_UnInit();

    const QString log = NewestErrorLog();
    std::printf("Error log: %s\n", log.isEmpty() ? "(none written)" : qPrintable(QDir::toNativeSeparators(log)));
    std::printf("PelkClient stopped\n");
    return 0;
}
