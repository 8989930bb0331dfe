// livesoak: plays channels 1-N of a simulated recorder in N windows of CIF size, then has the
// simulator drop every connection (its control port's "drop") again and again, reopening the
// windows once the device is logged in again, as the live view does. After each round it prints
// the process's resident memory and what the allocator holds, so memory that grows with each
// generation of streams, or that is not given back when the windows close, shows in the numbers.
//
//   livesoak --port PORT --control-port PORT [--address ADDRESS] [--windows N] [--cycles N]
//
// The simulator runs with at least N channels (devicesim --channels N). The data folder lives in
// the base folder (ORVANE_HOME when set). Exit code 0 when every round played every window.

#include "PelkClient.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGridLayout>
#include <QTcpSocket>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

std::mutex g_mutex;
std::set<int> g_playing;      // windows whose video opened and did not close since
std::atomic<int> g_logins{0}; // successful device logins
std::atomic<int> g_losses{0}; // connections lost
std::atomic<int> g_loaded{0};

void OnEvent(int type, int kind, int a, int, int c, intptr_t, intptr_t, int, void*)
{
    if (type == 1 && kind == 3 && c > 0) {
        ++g_logins;
    } else if (type == 1 && kind == 4) {
        ++g_losses;
    } else if (type == 3 && kind == 0) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_playing.insert(c);
    } else if (type == 3 && kind == 1) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_playing.erase(c);
    } else if (type == 3 && kind == 21) {
        g_loaded = 1;
    }
    (void)a;
}

template <typename Pred>
bool WaitUntil(Pred done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return done();
}

void Settle(int ms)
{
    WaitUntil([] { return false; }, ms);
}

int PlayingCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return static_cast<int>(g_playing.size());
}

long ResidentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void Report(const char* what, long baseKb, int tiles)
{
    const long rss = ResidentKb();
    const struct mallinfo2 info = mallinfo2();
    std::printf("%-14s rss %7ld kB  (+%6ld kB%s)  heap in use %7zu kB, free in arenas %7zu kB, arenas' mmap %zu kB\n",
                what, rss, rss - baseKb,
                tiles > 0 ? qPrintable(QStringLiteral(", %1 kB per tile").arg((rss - baseKb) / tiles)) : "",
                (info.uordblks + info.hblkhd) / 1024, info.fordblks / 1024, info.hblkhd / 1024);
    std::fflush(stdout);
}

bool Control(const QString& address, int port, const QByteArray& command)
{
    QTcpSocket socket;
    socket.connectToHost(address, static_cast<quint16>(port));
    if (!socket.waitForConnected(5000))
        return false;
    socket.write(command + '\n');
    socket.waitForBytesWritten(5000);
    return socket.waitForReadyRead(5000) && socket.readAll().startsWith("ok");
}

int FindOrAddDevice(const QByteArray& address, int port)
{
    Pelk_DeviceInfo device;
    for (int more = Pelk_Client_GetFirstDevice(&device); more == 1; more = Pelk_Client_GetNextDevice(&device)) {
        if (std::strcmp(device.Address, address.constData()) == 0 && device.Port == port)
            return device.ID;
    }
    const int id = Pelk_Client_AddDeviceByIP(address.constData(), port, "admin", "admin", 0, "Soak recorder", 0);
    return id > 0 ? id : 0;
}

bool OpenAll(int device, int windows)
{
    for (int i = 0; i < windows; ++i)
        Pelk_Client_StartPreview(device, i, i, 0, 0);
    return WaitUntil([windows] { return PlayingCount() == windows; }, 60000);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QByteArray address = "127.0.0.1";
    int port = 34567;
    int controlPort = 0;
    int windows = 64;
    int cycles = 20;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& name = arguments[i];
        const QString& value = arguments[i + 1];
        if (name == QLatin1String("--address"))
            address = value.toUtf8();
        else if (name == QLatin1String("--port"))
            port = value.toInt();
        else if (name == QLatin1String("--control-port"))
            controlPort = value.toInt();
        else if (name == QLatin1String("--windows"))
            windows = qBound(1, value.toInt(), 64);
        else if (name == QLatin1String("--cycles"))
            cycles = qMax(0, value.toInt());
    }

    QWidget grid;
    auto* layout = new QGridLayout(&grid);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    std::vector<QWidget*> tiles;
    for (int i = 0; i < windows; ++i) {
        auto* tile = new QWidget(&grid);
        tile->setFixedSize(352, 288);
        layout->addWidget(tile, i / 8, i % 8);
        tiles.push_back(tile);
    }
    grid.show();

    if (Pelk_Client_Init(0, &OnEvent, nullptr, 0) != 0) {
        std::fprintf(stderr, "PelkClient did not start\n");
        return 1;
    }
    int result = 1;
    if (Pelk_Client_UserLogin("admin", "tovek", 0, nullptr) == 1) {
        WaitUntil([] { return g_loaded.load() != 0; }, 10000);
        const int device = FindOrAddDevice(address, port);
        if (device <= 0 || !WaitUntil([] { return g_logins.load() > 0; }, 20000)) {
            std::printf("The device did not log in\n");
        } else {
            for (int i = 0; i < windows; ++i)
                Pelk_Client_CreatePlayWindow(i, static_cast<uintptr_t>(tiles[static_cast<size_t>(i)]->winId()), 0);
            Settle(2000);
            const long baseKb = ResidentKb();
            Report("logged in", baseKb, 0);
            bool all = OpenAll(device, windows);
            Settle(5000);
            Report("playing", baseKb, windows);
            for (int cycle = 1; all && cycle <= cycles; ++cycle) {
                const int logins = g_logins.load();
                const int losses = g_losses.load();
                if (!Control(QString::fromUtf8(address), controlPort, "drop")) {
                    std::printf("drop refused\n");
                    all = false;
                    break;
                }
                all = WaitUntil([losses] { return g_losses.load() > losses; }, 30000)
                    && WaitUntil([logins] { return g_logins.load() > logins; }, 60000) && OpenAll(device, windows);
                Settle(3000);
                Report(qPrintable(QStringLiteral("cycle %1").arg(cycle)), baseKb, windows);
            }
            for (int i = 0; i < windows; ++i)
                Pelk_Client_StopPreviewByWnd(i);
            WaitUntil([] { return PlayingCount() == 0; }, 30000);
            Settle(3000);
            Report("closed", baseKb, 0);
            malloc_trim(0);
            Report("closed+trim", baseKb, 0);
            result = all ? 0 : 1;
            std::printf("%s\n", all ? "every round played every window" : "a round did not play every window");
        }
    }
    Pelk_Client_UnInit();
    return result;
}
