// The program's start as the operator waits for it, offscreen, with 0 and 1000 stored devices:
// from the start of the run to the login dialog on screen, and from Return in the login dialog
// to the main window showing the home page, and to its first paint; the resident memory once the
// home page is shown.
// Then the program left alone on the home page: the share of a core it takes while its 1000
// offline devices are retried, and how often its threads wake, beside the same wait without
// devices; once as it is, once with a probe that posts an empty call to the GUI thread every
// 20 ms (as a latency probe would), which shows what each wake of the GUI thread costs.
//
// Every start runs in a network namespace of its own with only the loopback interface up, when
// this user may make one: nothing outside answers or delays a try, every try of the stored
// devices is refused at once, and the runs do not depend on what else the machine's network
// carries. The counter own_network says whether they did.
//
// The client library starts once per process, so every start runs in a child process (this
// program with --child), which reports its times on its standard output.
#include "shell/CHomeWidget.h"
#include "shell/CLoginDlg.h"
#include "shell/COrvaneMainWidget.h"
#include "shell/COrvaneStartup.h"

#include "PelkClient.h"
#include "../../common/ResidentMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPointer>
#include <QProcessEnvironment>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kChildBudgetMs = 300000;
constexpr int kDevicePort = 61000;

// ---- child: store the devices ---------------------------------------------------------------

std::atomic<bool> g_loaded{false};

void OnEvent(int type, int kind, int, int, int, intptr_t, intptr_t, int, void*)
{
    if (type == 3 && kind == 21)
        g_loaded.store(true);
}

// Stores `count` devices for the administrator on loopback addresses, at a port above the
// system's range of passing ports where nobody listens: the library's connection attempts are
// refused at once.
int PrepareDevices(int& argc, char** argv, int count)
{
    QCoreApplication app(argc, argv);
    Pelk_Client_Init(0, &OnEvent, nullptr, 0);
    if (Pelk_Client_UserLogin("admin", "tovek", 0, nullptr) != 1)
        return 1;
    for (int waited = 0; !g_loaded.load() && waited < 600; ++waited)
        QThread::msleep(50);
    int stored = 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = "Camera " + std::to_string(i + 1);
        // One address a device: the store holds one device per address.
        const std::string address = "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250);
        if (Pelk_Client_AddDeviceByIP(address.c_str(), kDevicePort, "admin", "admin", 0, name.c_str(), 0) > 0)
            ++stored;
    }
    Pelk_Client_UnInit();
    std::printf("stored %d\n", stored);
    return stored == count ? 0 : 1;
}

// ---- child: one start -------------------------------------------------------------------------

// Processor time of this whole process (every thread), in nanoseconds.
qint64 ProcessCpuNs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ns = [](const timeval& t) { return qint64{t.tv_sec} * 1000000000 + qint64{t.tv_usec} * 1000; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// The times the threads of this process went to sleep so far (voluntary context switches, as
// the kernel counts them): each one is a wake-up to come, what an idle program pays most for.
// The process's own count keeps those of threads that have ended; a sum over the threads alive
// at each look lost them, and a worker that ended within the span (the link check's) made the
// count small or even negative.
long long ProcessSleeps()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// Notes the moment each window of the start is shown and drives the login as an operator.
// With an idle span, it then leaves the home page alone: `idleSkipMs` to settle, then the
// processor time of `idleMeasureMs` is taken.
class CStartWatcher : public QObject
{
public:
    CStartWatcher(QElapsedTimer& clock, int idleSkipMs, int idleMeasureMs, bool probe)
        : m_clock(clock), m_idleSkipMs(idleSkipMs), m_idleMeasureMs(idleMeasureMs), m_probe(probe)
    {
    }
    ~CStartWatcher() override
    {
        m_probing.store(false);
        if (m_prober.joinable())
            m_prober.join();
    }

    qint64 loginShownNs = -1;
    qint64 returnNs = -1;
    qint64 homeShownNs = -1;
    qint64 homePaintedNs = -1;
    long residentKb = -1;
    double idleCpuPercent = -1;
    double idleWakeupsPerSecond = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // The home page's first paint: what the operator sees, not only a window mapped.
            if (homeShownNs >= 0 && homePaintedNs < 0 && m_window && watched == m_window->homeWidget()) {
                homePaintedNs = m_clock.nsecsElapsed();
                if (m_idleMeasureMs <= 0)
                    QTimer::singleShot(0, m_window, [this] { finish(); });
            }
            return false;
        }
        if (event->type() != QEvent::Show)
            return false;
        if (auto* login = qobject_cast<CLoginDlg*>(watched); login && loginShownNs < 0) {
            loginShownNs = m_clock.nsecsElapsed();
            QTimer::singleShot(0, login, [this, login] { typePassword(login); });
        } else if (auto* window = qobject_cast<COrvaneMainWidget*>(watched); window && homeShownNs < 0) {
            if (window->pageStack()->currentWidget() == window->homeWidget()) {
                homeShownNs = m_clock.nsecsElapsed();
                m_window = window;
                if (m_idleMeasureMs > 0)
                    QTimer::singleShot(m_idleSkipMs, window, [this, window] { startIdle(window); });
            }
        }
        return false;
    }

private:
    void typePassword(CLoginDlg* login)
    {
        auto* password = login->findChild<QLineEdit*>(QStringLiteral("Password"));
        QTest::keyClicks(password, QStringLiteral("tovek"));
        returnNs = m_clock.nsecsElapsed();
        QTest::keyClick(password, Qt::Key_Return);
    }
    void startIdle(QObject* window)
    {
        if (m_probe) {
            m_probing.store(true);
            m_prober = std::thread([this] {
                while (m_probing.load()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    QMetaObject::invokeMethod(
                        qApp, [] {}, Qt::QueuedConnection);
                }
            });
        }
        const qint64 cpuStart = ProcessCpuNs();
        const long long sleepsStart = ProcessSleeps();
        const qint64 wallStart = m_clock.nsecsElapsed();
        QTimer::singleShot(m_idleMeasureMs, window, [this, cpuStart, sleepsStart, wallStart] {
            const double wallNs = static_cast<double>(m_clock.nsecsElapsed() - wallStart);
            idleCpuPercent = 100.0 * static_cast<double>(ProcessCpuNs() - cpuStart) / wallNs;
            idleWakeupsPerSecond = static_cast<double>(ProcessSleeps() - sleepsStart) * 1e9 / wallNs;
            finish();
        });
    }
    void finish()
    {
        residentKb = benchmem::residentKilobytes();
        QApplication::closeAllWindows();
    }

    QElapsedTimer& m_clock;
    QPointer<COrvaneMainWidget> m_window;
    int m_idleSkipMs = 0;
    int m_idleMeasureMs = 0;
    bool m_probe = false;
    std::atomic<bool> m_probing{false};
    std::thread m_prober;
};

int RunOnce(int& argc, char** argv, int idleSkipMs, int idleMeasureMs, bool probe)
{
    QApplication app(argc, argv);
    QElapsedTimer clock;
    CStartWatcher watcher(clock, idleSkipMs, idleMeasureMs, probe);
    app.installEventFilter(&watcher);
    QTimer::singleShot(kChildBudgetMs, &app, [] {
        QApplication::closeAllWindows();
        QApplication::exit(0);
    });
    clock.start();
    // The program starts without the bench's own options, as an operator starts it.
    int programArgc = 1;
    COrvaneStartup::run(programArgc, argv);
    app.removeEventFilter(&watcher);
    if (watcher.loginShownNs < 0 || watcher.homeShownNs < 0 || watcher.homePaintedNs < 0)
        return 1;
    std::printf("login-dialog-ns %lld\nhome-ns %lld\nhome-painted-ns %lld\nrss-kb %ld\n",
                static_cast<long long>(watcher.loginShownNs),
                static_cast<long long>(watcher.homeShownNs - watcher.returnNs),
                static_cast<long long>(watcher.homePaintedNs - watcher.returnNs), watcher.residentKb);
    // The span on the monotonic clock, so that a profile of this run can be cut to it.
    std::printf("return-mono-ns %lld\n",
                static_cast<long long>(clock.msecsSinceReference() * 1000000 + watcher.returnNs));
    if (idleMeasureMs > 0) {
        if (watcher.idleCpuPercent < 0)
            return 1;
        std::printf("idle-cpu-pct %f\n", watcher.idleCpuPercent);
        std::printf("idle-wakeups-per-s %f\n", watcher.idleWakeupsPerSecond);
    }
    return 0;
}

// ---- parent: the benchmark ----------------------------------------------------------------------

QString SelfPath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

// A network namespace of its own with the loopback interface up, when this user may make one.
bool OwnNetworkPossible()
{
    static const bool possible = [] {
        QProcess probe;
        probe.start(QStringLiteral("unshare"),
                    {QStringLiteral("--net"), QStringLiteral("--"), QStringLiteral("ip"), QStringLiteral("link"),
                     QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")});
        return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }();
    return possible;
}

bool RunChild(const QString& home, const QStringList& arguments, std::map<std::string, double>* values)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVANE_HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    const QStringList own = QStringList{SelfPath(), QStringLiteral("--child")} + arguments;
    if (OwnNetworkPossible())
        child.start(QStringLiteral("unshare"),
                    QStringList{QStringLiteral("--net"), QStringLiteral("--"), QStringLiteral("sh"),
                                QStringLiteral("-c"), QStringLiteral("ip link set lo up && exec \"$0\" \"$@\"")}
                        + own);
    else
        child.start(own.front(), own.mid(1));
    if (!child.waitForFinished(kChildBudgetMs) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    if (values) {
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                (*values)[parts[0].toStdString()] = parts[1].toDouble();
        }
    }
    return true;
}

void BM_StartAndLogin(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    QTemporaryDir home;
    if (!home.isValid() || !RunChild(home.path(), {QStringLiteral("prepare"), QString::number(devices)}, nullptr)) {
        state.SkipWithError("the devices could not be stored");
        return;
    }
    double loginDialogMs = 0;
    double homeMs = 0;
    double paintedMs = 0;
    double residentMb = 0;
    for (auto _ : state) {
        std::map<std::string, double> values;
        if (!RunChild(home.path(), {QStringLiteral("run")}, &values)) {
            state.SkipWithError("the start did not reach the home page");
            return;
        }
        loginDialogMs += values["login-dialog-ns"] / 1e6;
        homeMs += values["home-ns"] / 1e6;
        paintedMs += values["home-painted-ns"] / 1e6;
        residentMb = values["rss-kb"] / 1024.0;
        // The operator's wait: the login dialog, then the home page.
        state.SetIterationTime((values["login-dialog-ns"] + values["home-ns"]) / 1e9);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["login_dialog_ms"] = loginDialogMs / runs;
    state.counters["login_to_home_ms"] = homeMs / runs;
    state.counters["login_to_home_painted_ms"] = paintedMs / runs;
    state.counters["rss_after_login_mb"] = residentMb;
}
BENCHMARK(BM_StartAndLogin)->Arg(0)->Arg(1000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void AddSpread(benchmark::State& state, const std::string& name, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    state.counters[name + "_min"] = values.front();
    state.counters[name + "_median"] = values[values.size() / 2];
    state.counters[name + "_max"] = values.back();
}

// Rounds of two starts side by side, one with the 1000 stored offline devices and one without
// (its own anchor, measured in the same run): the time from Return in the login dialog to the
// home page as a ratio of the empty start's, and the processor share and wake-ups per second of
// the idle home page after `range(0)` seconds for `range(1)` seconds (0 skips the idle part),
// with the 20 ms probe when `range(2)` is 1.
void BM_ManyDevicesBesideNone(benchmark::State& state)
{
    const int idleSkipMs = static_cast<int>(state.range(0)) * 1000;
    const int idleMeasureMs = static_cast<int>(state.range(1)) * 1000;
    const bool probe = state.range(2) != 0;
    QTemporaryDir emptyHome;
    QTemporaryDir fullHome;
    if (!emptyHome.isValid() || !fullHome.isValid()
        || !RunChild(emptyHome.path(), {QStringLiteral("prepare"), QStringLiteral("0")}, nullptr)
        || !RunChild(fullHome.path(), {QStringLiteral("prepare"), QStringLiteral("1000")}, nullptr)) {
        state.SkipWithError("the devices could not be stored");
        return;
    }
    const QStringList run{QStringLiteral("run"), QString::number(idleSkipMs), QString::number(idleMeasureMs),
                          QString::number(probe ? 1 : 0)};
    std::vector<double> homeRatio;
    std::vector<double> paintedRatio;
    std::vector<double> idleEmpty;
    std::vector<double> idleFull;
    std::vector<double> wakeupsEmpty;
    std::vector<double> wakeupsFull;
    for (auto _ : state) {
        std::map<std::string, double> empty;
        std::map<std::string, double> full;
        if (!RunChild(emptyHome.path(), run, &empty) || !RunChild(fullHome.path(), run, &full)) {
            state.SkipWithError("the start did not reach the home page");
            return;
        }
        homeRatio.push_back(full["home-ns"] / empty["home-ns"]);
        paintedRatio.push_back(full["home-painted-ns"] / empty["home-painted-ns"]);
        if (idleMeasureMs > 0) {
            idleEmpty.push_back(empty["idle-cpu-pct"]);
            idleFull.push_back(full["idle-cpu-pct"]);
            wakeupsEmpty.push_back(empty["idle-wakeups-per-s"]);
            wakeupsFull.push_back(full["idle-wakeups-per-s"]);
        }
        state.SetIterationTime(full["home-ns"] / 1e9);
    }
    state.counters["own_network"] = OwnNetworkPossible() ? 1 : 0;
    AddSpread(state, "home_ratio_1000_vs_0", homeRatio);
    AddSpread(state, "painted_ratio_1000_vs_0", paintedRatio);
    if (idleMeasureMs > 0) {
        AddSpread(state, "idle_cpu_pct_0", idleEmpty);
        AddSpread(state, "idle_cpu_pct_1000", idleFull);
        AddSpread(state, "idle_wakeups_per_s_0", wakeupsEmpty);
        AddSpread(state, "idle_wakeups_per_s_1000", wakeupsFull);
    }
}
// Login to home page alone; the first minute idle; the minute after it, with and without the
// probe; the steady idle once the first retries are over.
BENCHMARK(BM_ManyDevicesBesideNone)
    ->Args({0, 0, 0})
    ->Args({5, 30, 0})
    ->Args({60, 60, 0})
    ->Args({60, 60, 1})
    ->Args({150, 30, 0})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        if (std::strcmp(argv[2], "prepare") == 0 && argc >= 4)
            return PrepareDevices(argc, argv, std::atoi(argv[3]));
        if (std::strcmp(argv[2], "run") == 0)
            return RunOnce(argc, argv, argc >= 5 ? std::atoi(argv[3]) : 0, argc >= 5 ? std::atoi(argv[4]) : 0,
                           argc >= 6 && std::atoi(argv[5]) != 0);
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
