/*
 * Turns the growth of cumulative processor counters in /proc into percentages, and shows them with
 * the resident memory in labels. A load needs two samples, so the last process time and machine
 * counters are kept as baselines: showEvent takes them before starting the timer, and refresh
 * measures against them and then replaces them. The parsers write their output only when the whole
 * parse succeeded, so a failed read leaves the baselines as they were.
 */
#include "ground/CSystemState.h"

#include "ground/CAppPaths.h"
#include "ground/CAppVersionInfo.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QList>
#include <QPalette>
#include <QThread>
#include <QTimer>

#include <unistd.h>

namespace {

constexpr int kRefreshMs = 1000;
constexpr int kLabelHeight = 18;

QLabel* MakeLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setFixedHeight(kLabelHeight);
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, Qt::black);
        palette.setColor(group, QPalette::WindowText, Qt::black);
    }
    label->setPalette(palette);
    return label;
}

// sysconf gives -1 on failure; the fallback keeps the result above zero, since callers divide by
// it.
uint64_t TicksPerSecond()
{
    const long ticks = sysconf(_SC_CLK_TCK);
    return ticks > 0 ? static_cast<uint64_t>(ticks) : 100;
}

} // namespace

CSystemState::CSystemState(QWidget* parent, const QString& procRoot) : QWidget(parent), m_procRoot(procRoot)
{
    setFixedSize(210, 65);
    auto* layout = new QGridLayout(this);
    layout->setSpacing(0);
    const QString appName =
        CAppVersionInfo::readVersionFile(CAppPaths::programFile(QStringLiteral("version.txt"))).appName;
    m_process = MakeLabel(this, QString());
    m_machine = MakeLabel(this, QString());
    m_memory = MakeLabel(this, QString());
    layout->addWidget(MakeLabel(this, appName + QLatin1Char(' ') + tr("CPU State: ")), 0, 0);
    layout->addWidget(m_process, 0, 1);
    layout->addWidget(MakeLabel(this, tr("ALL CPU State: ")), 1, 0);
    layout->addWidget(m_machine, 1, 1);
    layout->addWidget(MakeLabel(this, tr("Memory State: ")), 2, 0);
    layout->addWidget(m_memory, 2, 1);

    // Gives machineLoad a baseline even when refresh is called before the widget was first shown.
    parseMachineTimes(readProc(QStringLiteral("stat")), &m_machineTimes);
    m_clock.start();
    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    // restart returns the time since the last start, so a timer that fires late is divided by the
    // real interval, not by kRefreshMs.
    connect(m_timer, &QTimer::timeout, this, [this] { refresh(m_clock.restart()); });
}

void CSystemState::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Another show event while the timer runs must not move the baselines in the middle of an
    // interval.
    if (m_timer->isActive())
        return;
    // The loads of the first second shown are measured from here, not from when it was hidden.
    uint64_t ticks = 0;
    if (parseProcessTicks(readProc(QStringLiteral("self/stat")), &ticks))
        m_processMs = ticks * 1000 / TicksPerSecond();
    parseMachineTimes(readProc(QStringLiteral("stat")), &m_machineTimes);
    m_clock.start();
    m_timer->start();
}

void CSystemState::hideEvent(QHideEvent* event)
{
    // An inactive timer is also what makes the next showEvent take new baselines.
    m_timer->stop();
    QWidget::hideEvent(event);
}

// An unreadable file gives an empty array, which the parsers reject and parseProcessorCount counts
// as 0.
QByteArray CSystemState::readProc(const QString& relative) const
{
    QFile file(m_procRoot + QLatin1Char('/') + relative);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // /proc files report size 0; the ones read here are a few kilobytes at most.
    return file.read(64 * 1024);
}

bool CSystemState::parseProcessTicks(const QByteArray& selfStat, uint64_t* ticks)
{
    // The command name in brackets may hold spaces and brackets: the fields follow the last ')'.
    const int close = selfStat.lastIndexOf(')');
    if (close < 0)
        return false;
    // simplified drops the blank after the bracket, which would otherwise become an empty first
    // entry and shift every index. Field n sits at index n - 3, so 14 and 15 are read from 11 and
    // 12.
    const QList<QByteArray> fields = selfStat.mid(close + 1).simplified().split(' ');
    // fields[0] is the state (field 3); utime and stime are fields 14 and 15.
    if (fields.size() < 13)
        return false;
    bool userOk = false;
    bool systemOk = false;
    const uint64_t user = fields[11].toULongLong(&userOk);
    const uint64_t system = fields[12].toULongLong(&systemOk);
    if (!userOk || !systemOk)
        return false;
    *ticks = user + system;
    return true;
}

bool CSystemState::parseMachineTimes(const QByteArray& stat, MachineTimes* times)
{
    for (const QByteArray& line : stat.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The exact comparison takes the line of totals and passes over "cpu0", "cpu1" and so on.
        if (fields.isEmpty() || fields[0] != "cpu")
            continue;
        // user nice system idle iowait irq softirq steal
        if (fields.size() < 5)
            return false;
        MachineTimes read;
        // Stops at steal: the guest times after it are already contained in user and nice and
        // would count twice.
        for (int i = 1; i < fields.size() && i <= 8; ++i) {
            bool ok = false;
            const uint64_t value = fields[i].toULongLong(&ok);
            if (!ok)
                return false;
            read.total += value;
            if (i == 4 || i == 5)
                read.idle += value;
        }
        *times = read;
        return true;
    }
    return false;
}

int CSystemState::parseProcessorCount(const QByteArray& stat)
{
    int count = 0;
    // The digit after "cpu" leaves out the line of totals.
    for (const QByteArray& line : stat.split('\n'))
        if (line.startsWith("cpu") && line.size() > 3 && line[3] >= '0' && line[3] <= '9')
            ++count;
    return count;
}

bool CSystemState::parseResidentKb(const QByteArray& selfStatus, uint64_t* kb)
{
    for (const QByteArray& line : selfStatus.split('\n')) {
        if (!line.startsWith("VmRSS:"))
            continue;
        const QList<QByteArray> fields = line.mid(6).simplified().split(' ');
        bool ok = false;
        // value(0) gives an empty array if the list has no entry, so the conversion fails instead
        // of reading out of range.
        const uint64_t value = fields.value(0).toULongLong(&ok);
        if (!ok)
            return false;
        *kb = value;
        return true;
    }
    return false;
}

int CSystemState::processLoad(uint64_t cpuMs, int64_t elapsedMs, int processors)
{
    if (elapsedMs <= 0 || processors <= 0)
        return -1;
    // 100 means all processors busy: 500 ms used in 1000 ms on 4 processors gives 50, then 12,
    // fractions dropped.
    const uint64_t load = cpuMs * 100 / static_cast<uint64_t>(elapsedMs) / static_cast<uint64_t>(processors);
    // More than all processors for the whole time is a measuring artefact.
    return load > 100 ? 0 : static_cast<int>(load);
}

int CSystemState::machineLoad(const MachineTimes& before, const MachineTimes& now)
{
    // An equal total would divide by zero below, and a counter that went back would wrap the
    // unsigned differences.
    if (now.total <= before.total || now.idle < before.idle)
        return -1;
    const uint64_t total = now.total - before.total;
    const uint64_t idle = now.idle - before.idle;
    if (idle > total)
        return -1;
    // If total grew by 400 ticks and idle by 300, the load is 25.
    return static_cast<int>((total - idle) * 100 / total);
}

void CSystemState::refresh(int64_t elapsedMs)
{
    const QByteArray stat = readProc(QStringLiteral("stat"));
    int processors = parseProcessorCount(stat);
    if (processors <= 0)
        processors = QThread::idealThreadCount();

    uint64_t ticks = 0;
    if (parseProcessTicks(readProc(QStringLiteral("self/stat")), &ticks)) {
        const uint64_t processMs = ticks * 1000 / TicksPerSecond();
        // Unsigned subtraction would wrap to a huge value if the time read were below the
        // baseline.
        const uint64_t used = processMs >= m_processMs ? processMs - m_processMs : 0;
        const int load = processLoad(used, elapsedMs, processors);
        // Moved on even when no load came out, so the next interval does not include this one.
        m_processMs = processMs;
        if (load >= 0)
            m_process->setText(QStringLiteral("   %1%").arg(load));
    }

    MachineTimes now;
    if (parseMachineTimes(stat, &now)) {
        const int load = machineLoad(m_machineTimes, now);
        m_machineTimes = now;
        if (load >= 0 && load <= 100)
            m_machine->setText(QStringLiteral("   %1%").arg(load));
    }

    uint64_t kb = 0;
    // VmRSS is in kB, so 20480 shows as 20MB, rounded down.
    if (parseResidentKb(readProc(QStringLiteral("self/status")), &kb))
        m_memory->setText(QStringLiteral("   %1MB").arg(kb >> 10));
    else
        m_memory->clear();
}

QString CSystemState::processText() const
{
    return m_process->text();
}
QString CSystemState::machineText() const
{
    return m_machine->text();
}
QString CSystemState::memoryText() const
{
    return m_memory->text();
}
