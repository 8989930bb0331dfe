// livedemo: starts the client library, logs the administrator in, adds the simulated device
// when it is not stored yet, and plays its channels 1-4 live in a 2 x 2 grid of windows. Every
// event the library reports is printed.
//
//   livedemo [--address ADDRESS] [--port PORT] [--seconds N]
//
// The device is looked for at 127.0.0.1:34567 unless told otherwise. With --seconds the demo
// ends by itself after N seconds of playing and reports how many windows played; its exit code
// is 0 when all four did. The data folder lives in the base folder the library chooses, as for
// Orvane: ORVANE_HOME when set, else this program's folder when writable, else the user's.

#include "PelkClient.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace {

constexpr int kWindows = 4;

std::atomic<int> g_loaded{0};
std::mutex g_mutex;
std::set<int> g_loggedIn;               // devices whose login succeeded
std::array<bool, kWindows> g_playing{}; // window opened and not closed since
std::array<QPointer<QLabel>, kWindows> g_captions;

void ShowState(int wnd, const QString& text)
{
    if (wnd < 0 || wnd >= kWindows)
        return;
    // Events come on the library's threads; the caption changes on the GUI thread.
    QPointer<QLabel> caption = g_captions[static_cast<std::size_t>(wnd)];
    if (caption)
        QMetaObject::invokeMethod(
            caption,
            [caption, text] {
                if (caption)
                    caption->setText(text);
            },
            Qt::QueuedConnection);
}

void SetPlaying(int wnd, bool playing)
{
    if (wnd < 0 || wnd >= kWindows)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_playing[static_cast<std::size_t>(wnd)] = playing;
}

void OnEvent(int type, int kind, int a, int b, int c, intptr_t, intptr_t, int d, void*)
{
    std::printf("event (%d, %d): %d %d %d, %d\n", type, kind, a, b, c, d);
    if (type == 1 && kind == 3) {
        std::printf("  device %d: login %s (result %d)\n", a, c > 0 ? "succeeded" : "failed", c);
        if (c > 0) {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_loggedIn.insert(a);
        }
    } else if (type == 1 && kind == 4) {
        std::printf("  device %d: connection lost\n", a);
    } else if (type == 3 && kind == 0) {
        std::printf("  window %d: channel %d of device %d plays\n", c + 1, b + 1, a);
        SetPlaying(c, true);
        ShowState(c, QStringLiteral("Channel %1: playing").arg(b + 1));
    } else if (type == 3 && kind == 1) {
        std::printf("  window %d: channel %d of device %d closed\n", c + 1, b + 1, a);
        SetPlaying(c, false);
        ShowState(c, QStringLiteral("Channel %1: closed").arg(b + 1));
    } else if (type == 3 && kind == 7) {
        std::printf("  window %d: picture %d x %d\n", a + 1, b, c);
        ShowState(a, QStringLiteral("Channel %1: %2 x %3").arg(a + 1).arg(b).arg(c));
    } else if (type == 3 && kind == 21) {
        g_loaded.store(1);
    }
    std::fflush(stdout);
}

// Waits while the GUI keeps running.
template <typename Pred>
bool WaitUntil(Pred done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return done();
}

// The stored device at that address and port, added when there is none; 0 when it cannot be added.
int FindOrAddDevice(const QByteArray& address, int port)
{
    Pelk_DeviceInfo device;
    for (int more = Pelk_Client_GetFirstDevice(&device); more == 1; more = Pelk_Client_GetNextDevice(&device)) {
        if (std::strcmp(device.Address, address.constData()) == 0 && device.Port == port) {
            std::printf("Device \"%s\" at %s:%d is stored as device %d\n", device.Name, device.Address, port,
                        device.ID);
            return device.ID;
        }
    }
    const QByteArray name = QStringLiteral("Simulated device %1:%2").arg(QString::fromUtf8(address)).arg(port).toUtf8();
    const int id = Pelk_Client_AddDeviceByIP(address.constData(), port, "admin", "admin", 0, name.constData(), 0);
    std::printf("Add device \"%s\": %d\n", name.constData(), id);
    return id > 0 ? id : 0;
}

int PlayingCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    int count = 0;
    for (bool playing : g_playing)
        count += playing ? 1 : 0;
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QByteArray address = "127.0.0.1";
    int port = 34567;
    int seconds = 0;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--address"))
            address = arguments[i + 1].toUtf8();
        else if (arguments[i] == QLatin1String("--port"))
            port = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--seconds"))
            seconds = arguments[i + 1].toInt();
    }

    QWidget grid;
    grid.setWindowTitle(QStringLiteral("Orvane live demo"));
    grid.resize(2 * 352, 2 * 288);
    auto* layout = new QGridLayout(&grid);
    layout->setSpacing(2);
    layout->setContentsMargins(2, 2, 2, 2);
    std::array<QWidget*, kWindows> tiles{};
    for (int i = 0; i < kWindows; ++i) {
        auto* tile = new QWidget(&grid);
        tile->setMinimumSize(176, 144);
        tile->setStyleSheet(QStringLiteral("background: black;"));
        auto* caption = new QLabel(QStringLiteral("Channel %1: waiting").arg(i + 1), tile);
        caption->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 128); color: white; padding: 2px;"));
        caption->move(4, 4);
        caption->resize(200, caption->sizeHint().height());
        g_captions[static_cast<std::size_t>(i)] = caption;
        layout->addWidget(tile, i / 2, i % 2);
        tiles[static_cast<std::size_t>(i)] = tile;
    }
    grid.show();

    if (Pelk_Client_Init(0, &OnEvent, nullptr, 0) != 0) {
        std::fprintf(stderr, "PelkClient did not start\n");
        return 1;
    }
    int result = 1;
    const int login = Pelk_Client_UserLogin("admin", "tovek", 0, nullptr);
    std::printf("Login as admin: %d\n", login);
    if (login == 1) {
        WaitUntil([] { return g_loaded.load() != 0; }, 10000);
        const int device = FindOrAddDevice(address, port);
        const bool loggedIn = device > 0
            && WaitUntil(
                                  [device] {
                                      std::lock_guard<std::mutex> lock(g_mutex);
                                      return g_loggedIn.count(device) > 0;
                                  },
                                  20000);
        if (!loggedIn) {
            std::printf("The device did not log in (is the simulated device running on %s:%d?)\n", address.constData(),
                        port);
        } else {
            for (int i = 0; i < kWindows; ++i) {
                Pelk_Client_CreatePlayWindow(i, static_cast<uintptr_t>(tiles[static_cast<std::size_t>(i)]->winId()), 0);
                Pelk_Client_StartPreview(device, i, i, 0, 0);
            }
            if (seconds > 0) {
                WaitUntil([] { return false; }, seconds * 1000);
            } else {
                app.exec();
            }
            const int playing = PlayingCount();
            std::printf("%d of %d windows playing\n", playing, kWindows);
            result = playing == kWindows ? 0 : 1;
            for (int i = 0; i < kWindows; ++i)
                Pelk_Client_StopPreviewByWnd(i);
        }
    }
    Pelk_Client_UnInit();
    std::printf("PelkClient stopped\n");
    std::fflush(stdout);
    return result;
}
