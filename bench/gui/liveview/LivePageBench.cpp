// A live-view page of a simulated 64-channel recorder (the simulator runs as its own process),
// opened, filled by the tree's "open all" and played for 20 s (then 5 s more, watched), as 1, 4
// and 16 tiles of main streams and as 64 tiles of sub and of main streams. Each run builds a new
// page, so its cost counts.
//
// Counters:
//  - ratio: this process's CPU time from the page's opening to the end of the measurement over
//    the floor: the CPU time libavcodec and swscale alone take to decode the frames the page
//    decoded and scale each to the tile's size, back to back (one frame straight after the
//    other, on one thread, as the player decodes), in the cheaper of one step and two (see
//    below); timed on a sample in the same run. The thread that posts the calls timed below is
//    not counted, and the 20 s run without the watches of steady play, which follow it. Every
//    ratio is set against this floor; goal at most 1.3 at every layout, every picture painted.
//  - ratio_play: the same for the 20 s of steady play alone, and show_cpu_ms: the processor
//    time building and showing the page took; together they tell how much of the ratio is the
//    page's opening, spread over the frames of the run, and how much each picture costs.
//  - ratio_play_paced and ratio_paced, beside them: the same CPU times over what decoding and
//    scaling the same pictures takes at the streams' own pace (25 a second each), on as many
//    threads as the page decoded with (decode_threads), its streams shared among them;
//    us_anchor_paced is that per picture. What the paced anchor adds to the floor is mostly the
//    sleeping processor's wake-up for each burst, a cost a player that batches its wake-ups
//    need not pay, so it is a figure to read beside the floor, not the floor.
//  - load: the machine's load (the 1-minute average of /proc/loadavg) as the round's steady
//    play ended; the machine may be shared, and each round's figures are read beside it. The
//    rounds of all layouts are interleaved (in a random order), so a busy spell of the machine
//    does not fall on one layout's rounds alone.
//  - painted_per_decoded: pictures painted over pictures decoded while measuring (goal 1.0).
//  - wake_gui, wake_decode, wake_reader: how often the GUI thread, the decode threads and the
//    stream readers went to sleep per picture decoded in the steady play (each sleep is a
//    wake-up after it, a costly hand-over on a virtual machine); us_gui, us_decode, us_reader,
//    us_other: the processor microseconds each kind of thread spent per picture, beside
//    us_anchor, what decoding and scaling one picture alone takes.
//  - open_page_ms: building and showing the page; open_all_ms: the "open all" call itself;
//    gui_stall_open_ms: the longest the GUI thread did not come back to its event loop from
//    the "open all" until every tile has painted its first picture (goal at most 50; a tile
//    counts as playing once its stream is asked for, well before its decoder opens, and most of
//    the opening's work comes after that); open_shown_ms: how long that took; the figures below
//    that speak of the opening cover the same while; gui_cpu_open_ms: the processor
//    time the GUI thread spent in that while (a stall longer than it was spent waiting, not
//    working: for a processor or a lock); gui_event_cpu_max_ms: the most processor time the GUI
//    thread spent on one event in that while, the stall its own work makes whatever else the
//    machine runs; gui_late_p99_ms and
//    gui_late_max_ms: how late a 10 ms timer of the GUI thread fires while playing;
//    gui_posted_wait_open_ms, gui_posted_wait_play_ms and gui_posted_wait_close_ms: the longest
//    a call posted to the GUI thread from another thread waited to run, while the tiles open,
//    while they play and while they stop until the player's ports have closed (goal under 50);
//    gui_posted_wait_empty_ms: the same for an empty Qt program (one plain window) started
//    beside the page while it plays, on the same display and processors, and
//    gui_posted_wait_play_vs_empty the wait of steady play over it (goal at most 2).
//    While the tiles open and stop, the bench waits in an event loop, as the program does.
//  - rss_per_tile_kb: resident memory the playing page adds per tile; rss_page_kb: what the page
//    shown with its grid adds before any channel opens; rss_tile_kb: what each playing tile adds
//    to that (the tile alone, without the page; the libraries' pages a process touches once are
//    paid by a page played before the measured ones); rss_kept_kb: what stays once the page is
//    stopped and closed.
//
// The anchor decodes with libavcodec and scales with swscale in the cheaper of one step and two
// (the planes shrunk first, the small picture converted to colour): us_anchor_one_step and
// us_anchor_two_step are each per picture.
//
// A peer beside the page, BM_GstGridPeer: a GStreamer grid of the same layouts
// (gst-launch-1.0, one branch per tile: filesrc ! h264parse ! avdec_h264 ! videoscale into a
// compositor ! ximagesink) playing the simulator's own stream at 25 pictures a second, each
// decoder on one thread as the player's are. Its ratio_play and ratio_play_paced are its CPU
// time over the same floor and paced anchor, and vs_page its CPU per picture over the page's of
// the last round of that layout. It draws on X11 only (--x11), and says so and skips when
// gst-launch-1.0 or one of those elements is missing (Debian: gstreamer1.0-tools,
// gstreamer1.0-libav, gstreamer1.0-x beside the plugins .ci/packages installs).
//
// By default the page is drawn offscreen, where a paint never leaves the process. With
// --x11=:N the benchmark starts an X server of its own on display N (Xvfb, 1920 x 1080) with a
// window manager (openbox) and draws there, through the xcb platform, as the operator's desktop
// does: the X11 share of each paint (the round trips, the wake-ups of the X connection, the
// native windows' clipping) is then paid as it is on a desktop. The counter x11 says where it
// drew. Run both and set each ratio of the one beside the other.
//
// With --load the benchmark runs beside a background load of its own: one busy process per
// processor, at the nice value of the benchmark (ordinary programs of the desktop), started
// before the first page and killed at the end (they also end with the benchmark). Counters:
// load_busy, how many such processes ran; load_avg, the machine's load over the last minute at
// the end of the round; painted, expected and painted_of_expected, the pictures painted in the
// steady play beside those the streams sent meanwhile (tiles x 25 a second; goal at least
// 0.95); gui_posted_wait_max_ms, the longest wait of a posted call over the opening, the
// steady play and the closing (goal under 50).
//
// A second benchmark plays 64 tiles of main streams while the simulator drops every connection
// again and again (its control port's "drop"); the live view reopens the tiles each time the
// recorder is back. Counters: rss_per_tile_kb after the first reopening; rss_growth_kb_per_drop
// and heap_growth_kb_per_drop (what the allocator handed out) from the first to the last
// reopening (goal 0), and rss_late_growth_kb_per_drop, the slope of resident memory over the
// second half of the drops (about 0 for a growth that levels off after the first drops, as the
// arenas of the new decode threads settle, but not for one that goes on); once the page is closed and its ports are: rss_kept_kb, rss_kept_trimmed_kb
// after a trim and heap_kept_kb (what the allocator still has handed out).
#include "liveview/CDeviceTreeWidget.h"
#include "liveview/CDisplayWidget.h"
#include "liveview/CRealPlayWidget.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"
#include "liveview/CVideoFrame.h"
#include "ground/CGlobalLogic.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CModelManager.h"
#include "widgets/ItemRoles.h"

#include "../../common/ResidentMemory.h"
#include "../common/DecodeCpuBench.h"

#include "Rendax.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <malloc.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kChannels = 64;
constexpr int kMeasureSeconds = 20;
// Playing with the GUI thread's watches on, after the measurement.
constexpr int kWatchSeconds = 5;
constexpr int kFrameRate = 25;
// Frames the anchor decodes and scales; its time is multiplied up to the page's frame count.
constexpr size_t kAnchorSample = 3000;
// How long the paced anchor plays its streams.
constexpr double kPacedAnchorSeconds = 8;

// One busy process per processor for --load, started by the benchmark from its own program
// (--busy, see main) at its own nice value and killed when it ends.
class BackgroundLoad
{
public:
    ~BackgroundLoad()
    {
        for (const std::unique_ptr<QProcess>& busy : m_busy) {
            busy->kill();
            busy->waitForFinished(5000);
        }
    }
    bool start()
    {
        const int processors = std::max(1, QThread::idealThreadCount());
        for (int i = 0; i < processors; ++i) {
            m_busy.push_back(std::make_unique<QProcess>());
            m_busy.back()->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--busy")});
            if (!m_busy.back()->waitForStarted(10000))
                return false;
        }
        return true;
    }
    int running() const
    {
        return static_cast<int>(std::count_if(m_busy.begin(), m_busy.end(), [](const std::unique_ptr<QProcess>& busy) {
            return busy->state() == QProcess::Running;
        }));
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_busy;
};

BackgroundLoad* g_load = nullptr;

// The busy process of the background load: spins until killed, or until the benchmark that
// started it is gone.
[[noreturn]] void runBusy()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    volatile unsigned long spin = 0;
    for (;;)
        spin = spin + 1;
}

// The machine's load average over the last minute.
double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The counters of a round beside the background load: what was painted of what the streams
// sent while measuring, and the machine's load.
void countPaintedOfSent(benchmark::State& state, double painted, int tiles, double seconds)
{
    const double expected = static_cast<double>(tiles) * kFrameRate * seconds;
    state.counters["painted"] = painted;
    state.counters["expected"] = expected;
    state.counters["painted_of_expected"] = expected > 0 ? painted / expected : 0;
    state.counters["load_busy"] = g_load ? g_load->running() : 0;
    state.counters["load_avg"] = loadAverage();
}

// What the benchmarks share: the simulator and the logged-in facade with the recorder.
struct Rig {
    QTemporaryDir home;
    QProcess simulator;
    quint16 controlPort = 0;
    int device = 0;
    CSimMedia media;
    QString error;

    bool start()
    {
        if (!home.isValid())
            return fail(QStringLiteral("no temporary folder"));
        qputenv("ORVANE_HOME", home.path().toUtf8());
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return fail(QStringLiteral("no free port"));
            controlPort = probe.serverPort();
        }
        const quint16 port = decodebench::startSimulator(
            simulator,
            {QStringLiteral("--channels"), QString::number(kChannels), QStringLiteral("--fps"),
             QString::number(kFrameRate), QStringLiteral("--control-port"), QString::number(controlPort)});
        if (port == 0)
            return fail(QStringLiteral("devicesim did not start"));
        if (!media.Prepare(false, kFrameRate, error))
            return false;

        CGlobalLogic* facade = CGlobalLogic::instance();
        if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("tovek"), 0, QString()) != 1)
            return fail(QStringLiteral("login refused"));
        CModelManager::instance();
        QSignalSpy connected(facade, &CGlobalLogic::deviceConnected);
        device = facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), port, QString(), QStringLiteral("admin"),
                                   QStringLiteral("admin"), QStringLiteral("Recorder 64"), 0, true);
        if (device <= 0 || !QTest::qWaitFor([&] { return !connected.isEmpty(); }, 60000))
            return fail(QStringLiteral("the recorder did not connect"));
        return true;
    }
    bool fail(const QString& why)
    {
        error = why;
        return false;
    }
    ~Rig()
    {
        CModelManager::destroyInstance();
        CGlobalLogic::destroyInstance();
        simulator.kill();
        simulator.waitForFinished(10000);
    }
};

Rig* g_rig = nullptr;

// The application, timing the processor time of each event the GUI thread's loop hands out
// while asked to.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    void startTiming()
    {
        m_maxMs = 0;
        m_timing = true;
    }
    double stopTiming()
    {
        m_timing = false;
        return m_maxMs;
    }
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!m_timing || m_depth > 0)
            return QApplication::notify(receiver, event);
        const double before = decodebench::threadCpuSeconds();
        ++m_depth;
        const bool done = QApplication::notify(receiver, event);
        --m_depth;
        m_maxMs = std::max(m_maxMs, (decodebench::threadCpuSeconds() - before) * 1e3);
        return done;
    }

private:
    bool m_timing = false;
    int m_depth = 0;
    double m_maxMs = 0;
};

TimedApplication* g_app = nullptr;

bool allPlaying(const CRealPlayWidget& page, int tiles)
{
    CVideoWnd* grid = page.displayWidget()->videoWnd();
    for (int i = 0; i < tiles; ++i) {
        const CVideoWidget* tile = grid->wndWidget(grid->wndHandleAt(i));
        if (!tile || !tile->isPlaying())
            return false;
    }
    return true;
}

// Pictures decoded and painted by every open play port of the process.
struct Pictures {
    double decoded = 0;
    double painted = 0;
};

Pictures picturesNow()
{
    Pictures sum;
    for (int port = 0; port <= RENDAX_MAX_PORT; ++port) {
        RendaxPortStats stats{};
        if (Rendax_GetPortStats(port, &stats) != 1)
            continue;
        sum.decoded += stats.videoFrames;
        sum.painted += stats.picturesDrawn;
    }
    return sum;
}

// By the kind of thread: the GUI thread, the decode threads, the stream readers and the rest.
struct ByThread {
    double gui = 0;
    double decode = 0;
    double reader = 0;
    double other = 0;
    double& of(const QString& task, const QByteArray& name)
    {
        if (task == QString::number(getpid()))
            return gui;
        if (name == "RendaxDecode")
            return decode;
        return name == "QuorilReader" ? reader : other;
    }
};

// Times the threads of this process went to sleep (voluntary context switches: each is a
// wake-up later), and the processor seconds they ran. Threads that ended meanwhile are not
// counted.
struct Sleeps {
    ByThread sleeps;
    ByThread cpu;
    int decodeThreads = 0;
};

Sleeps sleepsNow()
{
    Sleeps sum;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (!comm.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly)
            || !schedstat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        double switches = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                switches = line.mid(line.indexOf(':') + 1).trimmed().toDouble();
        }
        sum.sleeps.of(task, name) += switches;
        sum.decodeThreads += name == "RendaxDecode" ? 1 : 0;
        sum.cpu.of(task, name) += schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return sum;
}

// Player ports of this process that have painted a picture.
int portsShowing()
{
    int showing = 0;
    for (int port = 0; port <= RENDAX_MAX_PORT; ++port) {
        RendaxPortStats stats{};
        showing += Rendax_GetPortStats(port, &stats) == 1 && stats.picturesDrawn > 0 ? 1 : 0;
    }
    return showing;
}

// Player ports open in this process.
int openPorts()
{
    int open = 0;
    for (int port = 0; port <= RENDAX_MAX_PORT; ++port) {
        RendaxPortStats stats{};
        open += Rendax_GetPortStats(port, &stats) == 1 ? 1 : 0;
    }
    return open;
}

// Gaps between the GUI thread's visits to its event loop, seen by a 10 ms timer.
class StallWatch
{
public:
    StallWatch()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(10);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_lateMs.push_back(std::max(0.0, (now - m_last) / 1e6 - 10.0));
            m_last = now;
        });
        m_lateMs.reserve(kMeasureSeconds * 100 + 1000);
    }
    void start()
    {
        m_lateMs.clear();
        m_clock.start();
        m_last = 0;
        m_tick.start();
    }
    void stop() { m_tick.stop(); }
    double maxMs() const { return m_lateMs.empty() ? 0 : *std::max_element(m_lateMs.begin(), m_lateMs.end()); }
    double p99Ms()
    {
        if (m_lateMs.empty())
            return 0;
        std::sort(m_lateMs.begin(), m_lateMs.end());
        return m_lateMs[static_cast<size_t>(m_lateMs.size() * 0.99)];
    }
    size_t ticks() const { return m_lateMs.size(); }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<double> m_lateMs;
};

// How long a call posted to the GUI thread from another thread waits before it runs: a
// thread posts one every 5 ms, stamped, and the GUI thread notes the longest wait. The
// posting thread's own processor time is kept apart, so that it is not charged to the page.
class PostedCallWatch
{
public:
    ~PostedCallWatch() { stop(); }
    void start()
    {
        stop();
        m_state->longestMs = 0;
        m_state->posting = true;
        m_poster = std::thread([state = m_state] {
            const double cpuStart = decodebench::threadCpuSeconds();
            while (state->posting) {
                const auto posted = std::chrono::steady_clock::now();
                QMetaObject::invokeMethod(
                    qApp,
                    [state, posted] {
                        const double waited =
                            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - posted)
                                .count();
                        state->longestMs = std::max(state->longestMs.load(), waited);
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            state->posterCpuSeconds = state->posterCpuSeconds + (decodebench::threadCpuSeconds() - cpuStart);
        });
    }
    // Processor seconds the posting thread has used, over every start and stop.
    double posterCpuSeconds() const { return m_state->posterCpuSeconds; }
    // The longest wait since start; the calls still on their way count once they ran.
    double stop()
    {
        m_state->posting = false;
        if (m_poster.joinable())
            m_poster.join();
        QCoreApplication::processEvents();
        return m_state->longestMs;
    }

private:
    struct State {
        std::atomic<bool> posting{false};
        std::atomic<double> longestMs{0};
        std::atomic<double> posterCpuSeconds{0};
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::thread m_poster;
};

// Waits for `done` in an event loop that sleeps only while nothing is to be done, as the
// program's does; QTest::qWaitFor naps 10 ms between its rounds, and a call posted meanwhile
// would wait that nap out on top of whatever the page made it wait.
template <typename Predicate>
bool waitInEventLoop(Predicate done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(10);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// The reference for the waits of steady play: this program started again as an empty Qt
// program (--empty-program, see main) that shows one plain window and watches its own posted
// calls for as long as the page is watched, on the same platform and processors, under the same
// load. start() returns once it watches; finish() is its longest wait, -1 when it told none.
class EmptyProgramWatch
{
public:
    ~EmptyProgramWatch()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
    }
    bool start()
    {
        m_program.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--empty-program=%1").arg(kWatchSeconds * 1000)});
        return waitInEventLoop([this] { return m_said.contains("watching") || saidMore(); }, 30000)
            && m_said.contains("watching");
    }
    double finish()
    {
        [[maybe_unused]] const bool ended = waitInEventLoop([this] { return saidMore(); }, 30000);
        m_program.waitForFinished(5000);
        m_said += m_program.readAllStandardOutput();
        const int at = m_said.indexOf("longest_ms=");
        bool ok = false;
        const double longest = at < 0 ? -1 : m_said.mid(at + 11).split('\n').value(0).trimmed().toDouble(&ok);
        return ok ? longest : -1;
    }

private:
    // True once the program has ended; what it said so far is in m_said.
    bool saidMore()
    {
        m_said += m_program.readAllStandardOutput();
        return m_program.state() == QProcess::NotRunning;
    }

    QProcess m_program;
    QByteArray m_said;
};

// The live page as the main window builds it, shown; null when it does not show.
std::unique_ptr<CRealPlayWidget> showPage()
{
    auto page = std::make_unique<CRealPlayWidget>(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                                  *CModelManager::instance()->model(ModelNo::ViewList), nullptr, 0);
    page->resize(1600, 900);
    page->show();
    return QTest::qWaitForWindowExposed(page.get()) ? std::move(page) : nullptr;
}

// The machine's load: the 1-minute average of /proc/loadavg; -1 when it cannot be read.
double machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    bool ok = false;
    const double load = file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble(&ok) : -1;
    return ok ? load : -1;
}

// The floor of one picture of `stream` shown in a tile of `tile`: libavcodec and swscale alone,
// back to back, in one step and in two; -1 where no decoder opens.
struct Floor {
    double oneStep = -1;
    double twoStep = -1;
    double perPicture() const { return oneStep < 0 || twoStep < 0 ? -1 : std::min(oneStep, twoStep); }
};

Floor floorOf(int stream, QSize tile)
{
    const CSimMedia::Loop& loop = g_rig->media.Stream(stream);
    Floor floor;
    for (const auto steps : {decodebench::ScaleSteps::One, decodebench::ScaleSteps::Two}) {
        const double sample =
            decodebench::decodeAndScaleCpuSeconds(loop, kAnchorSample, tile.width(), tile.height(), steps);
        (steps == decodebench::ScaleSteps::One ? floor.oneStep : floor.twoStep) =
            sample < 0 ? -1 : sample / kAnchorSample;
    }
    return floor;
}

// The page's processor seconds per picture in the steady play of its last round, by layout
// (tiles, stream): what the peer is set beside.
std::map<std::pair<int, int>, double> g_pagePerPicture;

// The one tile of a main window maximised on a 1920 x 1080 screen: the picture is 1107 wide.
const QSize kLargeTile(1107, 906);

QSize firstTileSize(CRealPlayWidget& page)
{
    CVideoWnd* grid = page.displayWidget()->videoWnd();
    return grid->wndWidget(grid->wndHandleAt(0))->renderArea()->videoFrame()->size();
}

// A grid of `tiles` with the first tile active, which the tree's "open all" fills from; a
// single tile is given the size it has in a maximised main window.
void chooseGrid(CRealPlayWidget& page, int tiles)
{
    emit page.emitChangeWindowMode(tiles);
    page.displayWidget()->videoWnd()->SetActiveWnd(0);
    page.setActiveWindow(0);
    if (tiles != 1)
        return;
    QCoreApplication::processEvents();
    const QSize off = kLargeTile - firstTileSize(page);
    page.resize(page.size() + off);
    [[maybe_unused]] const bool sized = QTest::qWaitFor([&] { return firstTileSize(page) == kLargeTile; }, 5000);
}

// The code and tables of the libraries that the first pictures of a process touch (about 2 MB
// of libavcodec and swscale) stay resident for the life of the process, whatever it shows: a
// large tile played once before the measured pages keeps them out of the first page's memory
// per tile.
void playOnceBeforehand()
{
    std::unique_ptr<CRealPlayWidget> page = showPage();
    if (!page)
        return;
    chooseGrid(*page, 1);
    emit page->deviceTree()->playDevice(g_rig->device, 0);
    if (waitInEventLoop([&] { return allPlaying(*page, 1); }, 60000))
        QTest::qWait(2000);
    CGlobalLogic::instance()->stopPreviewAllChannels(g_rig->device);
    [[maybe_unused]] const bool portsClosed = waitInEventLoop([] { return openPorts() == 0; }, 30000);
}

void BM_LivePage(benchmark::State& state)
{
    const int tiles = static_cast<int>(state.range(0));
    const int stream = static_cast<int>(state.range(1));
    if (!g_rig) {
        state.SkipWithError("no rig");
        return;
    }
    CGlobalLogic* facade = CGlobalLogic::instance();
    for (auto _ : state) {
        // The ports of the last page close on the library's threads, a little after it: their
        // counts must not be taken as this page's.
        [[maybe_unused]] const bool closed = QTest::qWaitFor([] { return openPorts() == 0; }, 30000);
        malloc_trim(0);
        const long rssBefore = benchmem::residentKilobytes();
        const Pictures picturesBefore = picturesNow();
        const double cpuBefore = decodebench::processCpuSeconds();
        QElapsedTimer wall;
        wall.start();

        // The page as the main window builds it, then the tree's "open all".
        std::unique_ptr<CRealPlayWidget> page = showPage();
        if (!page) {
            state.SkipWithError("the page did not show");
            return;
        }
        const double openPageMs = wall.nsecsElapsed() / 1e6;
        const double showCpu = decodebench::processCpuSeconds() - cpuBefore;
        chooseGrid(*page, tiles);
        QCoreApplication::processEvents();
        const long rssPage = benchmem::residentKilobytes();
        StallWatch watch;
        PostedCallWatch posted;
        QElapsedTimer openAll;
        openAll.start();
        watch.start();
        posted.start();
        const double guiCpuBefore = decodebench::threadCpuSeconds();
        g_app->startTiming();
        emit page->deviceTree()->playDevice(g_rig->device, stream);
        const double openAllMs = openAll.nsecsElapsed() / 1e6;
        if (!waitInEventLoop([&] { return allPlaying(*page, tiles) && portsShowing() >= tiles; }, 60000)) {
            state.SkipWithError("the tiles did not all play");
            return;
        }
        const double openShownMs = openAll.nsecsElapsed() / 1e6;
        const double guiCpuOpenMs = (decodebench::threadCpuSeconds() - guiCpuBefore) * 1e3;
        const double eventCpuMaxMs = g_app->stopTiming();
        watch.stop();
        const double postedWaitOpenMs = posted.stop();
        const double stallOpenMs = std::max(openAllMs, watch.maxMs());
        QTest::qWait(3000); // pictures flowing in every tile

        // The page plays alone while its processor time is measured: the watches wake the
        // GUI thread hundreds of times a second, a cost the program does not have.
        const Pictures measureBefore = picturesNow();
        const Sleeps sleepsBefore = sleepsNow();
        const double playCpuBefore = decodebench::processCpuSeconds();
        QElapsedTimer measured;
        measured.start();
        // A real event loop that sleeps while nothing happens, as the program's does.
        QEventLoop loop;
        QTimer::singleShot(kMeasureSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double measuredSeconds = measured.nsecsElapsed() / 1e9;
        const double cpuAfter = decodebench::processCpuSeconds();
        const Sleeps sleepsAfter = sleepsNow();
        const double pageCpu = cpuAfter - cpuBefore - posted.posterCpuSeconds();
        const double playCpu = cpuAfter - playCpuBefore;
        const double seconds = wall.nsecsElapsed() / 1e9;
        const double playLoad = machineLoad();
        const Pictures after = picturesNow();
        const long rssPlaying = benchmem::residentKilobytes();
        const QSize tileSize = firstTileSize(*page);

        // Then the GUI thread's promptness while playing, with the watches on, beside that of an
        // empty Qt program watched the same way at the same time, on the same display.
        EmptyProgramWatch empty;
        const bool emptyWatching = empty.start();
        watch.start();
        posted.start();
        QEventLoop watched;
        QTimer::singleShot(kWatchSeconds * 1000, &watched, &QEventLoop::quit);
        watched.exec();
        watch.stop();
        const double postedWaitPlayMs = posted.stop();
        const double postedWaitEmptyMs = emptyWatching ? empty.finish() : -1;

        // The tiles stopped, with the GUI thread watched until the player's ports have closed.
        posted.start();
        facade->stopPreviewAllChannels(g_rig->device);
        [[maybe_unused]] const bool stopped = waitInEventLoop([&] { return !allPlaying(*page, 1); }, 30000);
        [[maybe_unused]] const bool portsClosed = waitInEventLoop([] { return openPorts() == 0; }, 30000);
        const double postedWaitCloseMs = posted.stop();
        page.reset();
        QTest::qWait(500);
        malloc_trim(0);
        const long rssAfter = benchmem::residentKilobytes();

        const double decoded = after.decoded - picturesBefore.decoded;
        const Floor floor = floorOf(stream, tileSize);
        const double sample = floor.perPicture();
        state.counters["us_anchor_one_step"] = floor.oneStep > 0 ? floor.oneStep * 1e6 : 0;
        state.counters["us_anchor_two_step"] = floor.twoStep > 0 ? floor.twoStep * 1e6 : 0;
        state.counters["x11"] = QGuiApplication::platformName() == QLatin1String("xcb") ? 1 : 0;
        state.counters["load"] = playLoad;
        const double anchor = sample > 0 ? sample * decoded : 0;
        const double measuredDecoded = after.decoded - measureBefore.decoded;
        state.counters["ratio"] = anchor > 0 ? pageCpu / anchor : 0;
        const double playAnchor = sample > 0 ? sample * measuredDecoded : 0;
        state.counters["ratio_play"] = playAnchor > 0 ? playCpu / playAnchor : 0;
        if (measuredDecoded > 0)
            g_pagePerPicture[{tiles, stream}] = playCpu / measuredDecoded;
        // The same streams decoded and scaled at their pace by as many threads as the page
        // decoded them with.
        const double pacedPerFrame = decodebench::decodeAndScalePacedCpuPerFrame(
            g_rig->media.Stream(stream), tiles, sleepsAfter.decodeThreads, kFrameRate, kPacedAnchorSeconds,
            tileSize.width(), tileSize.height());
        state.counters["ratio_play_paced"] =
            pacedPerFrame > 0 && measuredDecoded > 0 ? playCpu / (pacedPerFrame * measuredDecoded) : 0;
        state.counters["ratio_paced"] = pacedPerFrame > 0 && decoded > 0 ? pageCpu / (pacedPerFrame * decoded) : 0;
        state.counters["us_anchor_paced"] = pacedPerFrame > 0 ? pacedPerFrame * 1e6 : 0;
        state.counters["decode_threads"] = sleepsAfter.decodeThreads;
        state.counters["show_cpu_ms"] = showCpu * 1e3;
        // Wake-ups per picture decoded while playing, by thread.
        const auto perFrame = [&](double before, double after) {
            return measuredDecoded > 0 ? (after - before) / measuredDecoded : 0;
        };
        state.counters["wake_gui"] = perFrame(sleepsBefore.sleeps.gui, sleepsAfter.sleeps.gui);
        state.counters["wake_decode"] = perFrame(sleepsBefore.sleeps.decode, sleepsAfter.sleeps.decode);
        state.counters["wake_reader"] = perFrame(sleepsBefore.sleeps.reader, sleepsAfter.sleeps.reader);
        state.counters["wake_other"] = perFrame(sleepsBefore.sleeps.other, sleepsAfter.sleeps.other);
        // Processor microseconds per picture, by thread, beside the anchor's.
        state.counters["us_gui"] = perFrame(sleepsBefore.cpu.gui, sleepsAfter.cpu.gui) * 1e6;
        state.counters["us_decode"] = perFrame(sleepsBefore.cpu.decode, sleepsAfter.cpu.decode) * 1e6;
        state.counters["us_reader"] = perFrame(sleepsBefore.cpu.reader, sleepsAfter.cpu.reader) * 1e6;
        state.counters["us_other"] = perFrame(sleepsBefore.cpu.other, sleepsAfter.cpu.other) * 1e6;
        state.counters["us_anchor"] = sample > 0 ? sample * 1e6 : 0;
        state.counters["page_cpu_s_per_s"] = pageCpu / seconds;
        state.counters["painted_per_decoded"] =
            measuredDecoded > 0 ? (after.painted - measureBefore.painted) / measuredDecoded : 0;
        state.counters["open_page_ms"] = openPageMs;
        state.counters["open_all_ms"] = openAllMs;
        state.counters["open_shown_ms"] = openShownMs;
        state.counters["gui_stall_open_ms"] = stallOpenMs;
        state.counters["gui_cpu_open_ms"] = guiCpuOpenMs;
        state.counters["gui_event_cpu_max_ms"] = eventCpuMaxMs;
        state.counters["gui_posted_wait_open_ms"] = postedWaitOpenMs;
        state.counters["gui_posted_wait_play_ms"] = postedWaitPlayMs;
        state.counters["gui_posted_wait_close_ms"] = postedWaitCloseMs;
        state.counters["gui_posted_wait_empty_ms"] = postedWaitEmptyMs;
        state.counters["gui_posted_wait_max_ms"] = std::max({postedWaitOpenMs, postedWaitPlayMs, postedWaitCloseMs});
        countPaintedOfSent(state, after.painted - measureBefore.painted, tiles, measuredSeconds);
        state.counters["gui_posted_wait_play_vs_empty"] =
            postedWaitEmptyMs > 0 ? postedWaitPlayMs / postedWaitEmptyMs : 0;
        state.counters["gui_late_p99_ms"] = watch.p99Ms();
        state.counters["gui_late_max_ms"] = watch.maxMs();
        state.counters["rss_per_tile_kb"] = static_cast<double>(rssPlaying - rssBefore) / tiles;
        state.counters["rss_page_kb"] = static_cast<double>(rssPage - rssBefore);
        state.counters["rss_tile_kb"] = static_cast<double>(rssPlaying - rssPage) / tiles;
        state.counters["rss_kept_kb"] = static_cast<double>(rssAfter - rssBefore);
        state.counters["tile_w"] = tileSize.width();
        state.counters["tile_h"] = tileSize.height();
        state.SetIterationTime(seconds);
    }
}

// Kilobytes the allocator has handed out and not got back.
size_t heapInUseKilobytes()
{
    const struct mallinfo2 info = mallinfo2();
    return (info.uordblks + info.hblkhd) / 1024;
}

// Kilobytes per step of the least-squares line through `samples`.
double slopePerStep(const std::vector<long>& samples)
{
    const double n = static_cast<double>(samples.size());
    if (n < 2)
        return 0;
    const double meanX = (n - 1) / 2;
    double meanY = 0;
    for (long sample : samples)
        meanY += static_cast<double>(sample) / n;
    double covariance = 0;
    double variance = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double dx = static_cast<double>(i) - meanX;
        covariance += dx * (static_cast<double>(samples[i]) - meanY);
        variance += dx * dx;
    }
    return covariance / variance;
}

// The simulator closes every client connection: true when it said so.
bool dropConnections()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, g_rig->controlPort);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write("drop\n");
    return socket.waitForBytesWritten(5000) && socket.waitForReadyRead(5000) && socket.readAll().startsWith("ok");
}

void BM_LivePageDrops(benchmark::State& state)
{
    const int drops = static_cast<int>(state.range(0));
    if (!g_rig) {
        state.SkipWithError("no rig");
        return;
    }
    CGlobalLogic* facade = CGlobalLogic::instance();
    for (auto _ : state) {
        malloc_trim(0);
        const long rssBefore = benchmem::residentKilobytes();
        const size_t heapBefore = heapInUseKilobytes();
        QElapsedTimer wall;
        wall.start();
        std::unique_ptr<CRealPlayWidget> page = showPage();
        if (!page) {
            state.SkipWithError("the page did not show");
            return;
        }
        chooseGrid(*page, kChannels);
        emit page->deviceTree()->playDevice(g_rig->device, 0);
        if (!QTest::qWaitFor([&] { return allPlaying(*page, kChannels); }, 60000)) {
            state.SkipWithError("the tiles did not all play");
            return;
        }
        long rssFirst = 0;
        long rssLast = 0;
        std::vector<long> rssLate;
        size_t heapFirst = 0;
        size_t heapLast = 0;
        for (int drop = 0; drop < drops; ++drop) {
            if (!dropConnections()) {
                state.SkipWithError("the simulator did not drop its connections");
                return;
            }
            // The tiles close when the loss is seen and reopen once the recorder is back; a
            // reopening too quick to be seen closed is no failure.
            [[maybe_unused]] const bool closed = QTest::qWaitFor([&] { return !allPlaying(*page, kChannels); }, 20000);
            if (!QTest::qWaitFor([&] { return allPlaying(*page, kChannels); }, 90000)) {
                state.SkipWithError("the tiles did not all play again");
                return;
            }
            QTest::qWait(2000); // pictures flowing in every tile
            rssLast = benchmem::residentKilobytes();
            heapLast = heapInUseKilobytes();
            if (drop == 0) {
                rssFirst = rssLast;
                heapFirst = heapLast;
            }
            if (drop >= drops / 2)
                rssLate.push_back(rssLast);
        }
        facade->stopPreviewAllChannels(g_rig->device);
        [[maybe_unused]] const bool stopped = QTest::qWaitFor([&] { return !allPlaying(*page, 1); }, 30000);
        page.reset();
        // The stops run on the library's threads: the ports close a little later.
        [[maybe_unused]] const bool closed = QTest::qWaitFor([] { return openPorts() == 0; }, 30000);
        const long rssAfter = benchmem::residentKilobytes();
        malloc_trim(0);
        const long rssTrimmed = benchmem::residentKilobytes();
        state.counters["ports_open_after_close"] = openPorts();
        state.counters["rss_per_tile_kb"] = static_cast<double>(rssFirst - rssBefore) / kChannels;
        state.counters["heap_growth_kb_per_drop"] =
            drops > 1 ? (static_cast<double>(heapLast) - static_cast<double>(heapFirst)) / (drops - 1) : 0;
        state.counters["rss_kept_trimmed_kb"] = static_cast<double>(rssTrimmed - rssBefore);
        state.counters["heap_kept_kb"] = static_cast<double>(heapInUseKilobytes()) - static_cast<double>(heapBefore);
        state.counters["rss_growth_kb_per_drop"] =
            drops > 1 ? static_cast<double>(rssLast - rssFirst) / (drops - 1) : 0;
        state.counters["rss_late_growth_kb_per_drop"] = slopePerStep(rssLate);
        state.counters["rss_kept_kb"] = static_cast<double>(rssAfter - rssBefore);
        state.SetIterationTime(wall.nsecsElapsed() / 1e9);
    }
}

double smallest(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}
double largest(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}

// One tile filling the page (a picture 1107 wide) and 4 tiles of main streams (352 x 288), 16
// of them, then 64 tiles of sub streams (176 x 144) as the tree's "OpenAll By Sub Stream" fills
// them, and 64 of main streams; five rounds each, with their least, median and largest.
BENCHMARK(BM_LivePage)
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({16, 0})
    ->Args({64, 1})
    ->Args({64, 0})
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", smallest)
    ->ComputeStatistics("max", largest)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
// How long the GStreamer peer plays before and while it is measured.
constexpr int kPeerWarmSeconds = 3;
constexpr int kPeerSeconds = 10;

// Why the GStreamer grid peer cannot play here; empty when it can.
QString gstMissing()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("gst-inspect-1.0")).isEmpty())
        return QStringLiteral("no gst-launch-1.0 (Debian package gstreamer1.0-tools)");
    const struct {
        const char* element;
        const char* package;
    } needed[] = {{"h264parse", "gstreamer1.0-plugins-bad"},
                  {"avdec_h264", "gstreamer1.0-libav"},
                  {"videoscale", "gstreamer1.0-plugins-base"},
                  {"compositor", "gstreamer1.0-plugins-base"},
                  {"ximagesink", "gstreamer1.0-x"}};
    for (const auto& one : needed) {
        QProcess inspect;
        inspect.start(QStringLiteral("gst-inspect-1.0"), {QStringLiteral("--exists"), QLatin1String(one.element)});
        if (!inspect.waitForFinished(30000) || inspect.exitStatus() != QProcess::NormalExit || inspect.exitCode() != 0)
            return QStringLiteral("no GStreamer element %1 (Debian package %2)")
                .arg(QLatin1String(one.element), QLatin1String(one.package));
    }
    return QString();
}

// Processor seconds process `pid` has used, all its threads; -1 when it cannot be read.
double processCpuSecondsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // After the command name (in brackets, spaces allowed): the state, then utime and stime as
    // the 12th and 13th fields.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The simulator's stream `stream` as an H.264 byte stream long enough for the peer's play.
QString peerStreamFile(int stream)
{
    const QString path = g_rig->home.filePath(QStringLiteral("peer-stream-%1.h264").arg(stream));
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    const CSimMedia::Loop& loop = g_rig->media.Stream(stream);
    const size_t frames = static_cast<size_t>(kPeerWarmSeconds + kPeerSeconds + 10) * kFrameRate;
    for (size_t i = 0; i < frames && !loop.frames.empty(); ++i) {
        const auto& payload = loop.frames[i % loop.frames.size()].payload;
        file.write(reinterpret_cast<const char*>(payload.data()), static_cast<qint64>(payload.size()));
    }
    return file.error() == QFileDevice::NoError ? path : QString();
}

// The peer: a GStreamer grid of the same layout playing the same stream into one window.
void BM_GstGridPeer(benchmark::State& state)
{
    const int tiles = static_cast<int>(state.range(0));
    const int stream = static_cast<int>(state.range(1));
    if (!g_rig) {
        state.SkipWithError("no rig");
        return;
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("the GStreamer grid peer draws on X11 only: run with --x11=:N");
        return;
    }
    static const QString missing = gstMissing();
    if (!missing.isEmpty()) {
        state.SkipWithError(qPrintable(QStringLiteral("GStreamer grid peer skipped: ") + missing));
        return;
    }
    const QString file = peerStreamFile(stream);
    if (file.isEmpty()) {
        state.SkipWithError("the peer's stream file could not be written");
        return;
    }
    // The grid of the page: n x n cells of a 1600 x 900 window, a lone tile as large as the page's.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(tiles))));
    const QSize window = tiles == 1 ? kLargeTile : QSize(1600, 900);
    const QSize cell(window.width() / side, window.height() / side);
    QStringList pipeline{QStringLiteral("-q"), QStringLiteral("compositor"), QStringLiteral("name=grid")};
    for (int i = 0; i < tiles; ++i) {
        pipeline << QStringLiteral("sink_%1::xpos=%2").arg(i).arg(i % side * cell.width())
                 << QStringLiteral("sink_%1::ypos=%2").arg(i).arg(i / side * cell.height());
    }
    pipeline << QStringLiteral("!")
             << QStringLiteral("video/x-raw,width=%1,height=%2,framerate=%3/1")
                    .arg(window.width())
                    .arg(window.height())
                    .arg(kFrameRate)
             << QStringLiteral("!") << QStringLiteral("ximagesink");
    for (int i = 0; i < tiles; ++i) {
        pipeline << QStringLiteral("filesrc") << QStringLiteral("location=") + file << QStringLiteral("!")
                 << QStringLiteral("video/x-h264,stream-format=byte-stream,framerate=%1/1").arg(kFrameRate)
                 << QStringLiteral("!") << QStringLiteral("h264parse") << QStringLiteral("!")
                 << QStringLiteral("avdec_h264") << QStringLiteral("max-threads=1") << QStringLiteral("!")
                 << QStringLiteral("videoscale") << QStringLiteral("!")
                 << QStringLiteral("video/x-raw,width=%1,height=%2").arg(cell.width()).arg(cell.height())
                 << QStringLiteral("!") << QStringLiteral("grid.");
    }
    for (auto _ : state) {
        QProcess peer;
        peer.setProcessChannelMode(QProcess::MergedChannels);
        peer.start(QStringLiteral("gst-launch-1.0"), pipeline);
        if (!peer.waitForStarted(10000)) {
            state.SkipWithError("gst-launch-1.0 did not start");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(kPeerWarmSeconds));
        const double cpuBefore = processCpuSecondsOf(peer.processId());
        QElapsedTimer wall;
        wall.start();
        std::this_thread::sleep_for(std::chrono::seconds(kPeerSeconds));
        const double cpuAfter = processCpuSecondsOf(peer.processId());
        const double seconds = wall.nsecsElapsed() / 1e9;
        const double load = machineLoad();
        const bool playedThrough = peer.state() == QProcess::Running && cpuBefore >= 0 && cpuAfter >= 0;
        peer.kill();
        peer.waitForFinished(10000);
        if (!playedThrough) {
            state.SkipWithError(qPrintable(QStringLiteral("gst-launch-1.0 ended early: ")
                                           + QString::fromLocal8Bit(peer.readAll()).left(300)));
            return;
        }
        // Paced by its sink's clock: every tile's pictures at the stream's rate.
        const double pictures = static_cast<double>(tiles) * kFrameRate * seconds;
        const double perPicture = (cpuAfter - cpuBefore) / pictures;
        const double floor = floorOf(stream, cell).perPicture();
        const double paced = decodebench::decodeAndScalePacedCpuPerFrame(
            g_rig->media.Stream(stream), tiles, tiles, kFrameRate, kPacedAnchorSeconds, cell.width(), cell.height());
        const auto page = g_pagePerPicture.find({tiles, stream});
        state.counters["ratio_play"] = floor > 0 ? perPicture / floor : 0;
        state.counters["ratio_play_paced"] = paced > 0 ? perPicture / paced : 0;
        state.counters["us_per_picture"] = perPicture * 1e6;
        state.counters["us_anchor"] = floor > 0 ? floor * 1e6 : 0;
        state.counters["vs_page"] = page != g_pagePerPicture.end() && page->second > 0 ? perPicture / page->second : 0;
        state.counters["load"] = load;
        state.counters["tile_w"] = cell.width();
        state.counters["tile_h"] = cell.height();
        state.SetIterationTime(seconds);
    }
}

BENCHMARK(BM_GstGridPeer)
    ->Args({1, 0})
    ->Args({4, 0})
    ->Args({16, 0})
    ->Args({64, 1})
    ->Args({64, 0})
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", smallest)
    ->ComputeStatistics("max", largest)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_LivePageDrops)->Arg(20)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// An X server of the benchmark's own with a window manager, for --x11=:N; both end with it.
class OwnX11Desktop
{
public:
    ~OwnX11Desktop()
    {
        for (QProcess* process : {&m_manager, &m_server}) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }
    bool start(const QString& display)
    {
        const QString number = display.mid(1);
        m_server.start(QStringLiteral("Xvfb"),
                       {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1920x1080x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + number;
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(socket) && waited.elapsed() < 20000 && m_server.state() != QProcess::NotRunning)
            QThread::msleep(50);
        if (!QFile::exists(socket))
            return false;
        qputenv("DISPLAY", display.toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
        m_manager.start(QStringLiteral("openbox"), {});
        QThread::msleep(1000); // the window manager takes the screen before the first window
        return m_manager.state() != QProcess::NotRunning;
    }

private:
    QProcess m_server;
    QProcess m_manager;
};

// The empty Qt program the page's waits are set beside: one plain window shown, its posted calls
// watched for `ms` milliseconds of a sleeping event loop.
int runEmptyProgram(int argc, char** argv, int ms)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(320, 240);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    PostedCallWatch posted;
    posted.start();
    std::printf("watching\n");
    std::fflush(stdout);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    std::printf("longest_ms=%f\n", posted.stop());
    std::fflush(stdout);
    return 0;
}

// Takes `flag` out of the arguments before the benchmark library reads them; true when given.
bool takeFlag(int& argc, char** argv, const char* flag)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) != 0)
            continue;
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // --x11=:N, taken out of the arguments before the benchmark library reads them.
    QString display;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--x11=", 6) != 0)
            continue;
        display = QString::fromLocal8Bit(argv[i] + 6);
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        break;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--empty-program=", 16) == 0)
            return runEmptyProgram(argc, argv, std::atoi(argv[i] + 16));
        if (std::strcmp(argv[i], "--busy") == 0)
            runBusy();
    }
    const bool withLoad = takeFlag(argc, argv, "--load");
    OwnX11Desktop desktop;
    if (!display.isEmpty() && !desktop.start(display)) {
        std::fprintf(stderr, "set-up failed: no X server on %s\n", qPrintable(display));
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    g_app = &app;
    // The rounds of the layouts and the peer interleaved unless asked otherwise.
    std::vector<char*> arguments(argv, argv + argc);
    static char interleaved[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(arguments.begin(), arguments.end(), [](const char* argument) {
            return std::strncmp(argument, "--benchmark_enable_random_interleaving", 38) == 0;
        }))
        arguments.insert(arguments.begin() + 1, interleaved);
    int benchmarkArgc = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&benchmarkArgc, arguments.data());
    auto rig = std::make_unique<Rig>();
    if (!rig->start()) {
        std::fprintf(stderr, "set-up failed: %s\n", qPrintable(rig->error));
        return 1;
    }
    g_rig = rig.get();
    BackgroundLoad load;
    if (withLoad) {
        if (!load.start()) {
            std::fprintf(stderr, "set-up failed: the background load did not start\n");
            return 1;
        }
        g_load = &load;
    }
    playOnceBeforehand();
    benchmark::RunSpecifiedBenchmarks();
    g_rig = nullptr;
    g_load = nullptr;
    rig.reset();
    benchmark::Shutdown();
    return 0;
}
