// A small status widget of the live-view windows: once a second, the processor load of this
// process, the load of the whole machine and the memory this process uses. It reads Linux's
// /proc (self/stat, stat, self/status): the process measured is always this one, never another
// process that happens to carry the same name.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <cstdint>

class QLabel;
class QTimer;

class CSystemState : public QWidget
{
    Q_OBJECT
public:
    // `procRoot` is the folder that holds the process information (tests use a fake one).
    explicit CSystemState(QWidget* parent = nullptr, const QString& procRoot = QStringLiteral("/proc"));

    // Machine time counters of /proc/stat's "cpu" line, in clock ticks.
    struct MachineTimes {
        uint64_t idle = 0;  // idle and waiting for I/O
        uint64_t total = 0; // every state
    };
    static bool parseProcessTicks(const QByteArray& selfStat, uint64_t* ticks); // user + system
    static bool parseMachineTimes(const QByteArray& stat, MachineTimes* times);
    static int parseProcessorCount(const QByteArray& stat);                  // "cpuN" lines; 0 when none
    static bool parseResidentKb(const QByteArray& selfStatus, uint64_t* kb); // VmRSS
    // Load in percent; -1 when it cannot be computed (no time passed, counters unchanged).
    static int processLoad(uint64_t cpuMs, int64_t elapsedMs, int processors);
    static int machineLoad(const MachineTimes& before, const MachineTimes& now);

    // Reads the counters and sets the three value texts, `elapsedMs` after the last refresh.
    void refresh(int64_t elapsedMs);

    QString processText() const;
    QString machineText() const;
    QString memoryText() const;

protected:
    // Reads only while shown: the widget of a live-view page nobody looks at costs nothing.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QByteArray readProc(const QString& relative) const;

    const QString m_procRoot;
    QLabel* m_process = nullptr;
    QLabel* m_machine = nullptr;
    QLabel* m_memory = nullptr;
    QElapsedTimer m_clock;
    QTimer* m_timer = nullptr;
    uint64_t m_processMs = 0;
    MachineTimes m_machineTimes;
};
