// The status widget on fake /proc text, and on this process's own.
#include "ground/CSystemState.h"
#include "WriteText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// /proc/self/stat with `ticks` of user time and none of system time; the command name holds
// spaces and brackets, as a process may name itself.
QByteArray SelfStat(long ticks)
{
    return "4242 (my (odd) name) S 1 4242 4242 0 -1 4194304 100 0 0 0 "
        + QByteArray::number(static_cast<qlonglong>(ticks)) + " 0 0 0 20 0 4 0 100 1000000 300\n";
}

QByteArray Stat(int busy, int idle)
{
    return "cpu  " + QByteArray::number(busy) + " 0 0 " + QByteArray::number(idle)
        + " 0 0 0 0 0 0\ncpu0 1 0 0 1 0 0 0 0 0 0\ncpu1 1 0 0 1 0 0 0 0 0 0\nintr 1\n";
}

class SystemState : public ::testing::Test
{
protected:
    void Write(long processTicks, int busy, int idle, const QByteArray& status)
    {
        WriteText(m_proc.filePath("self/stat"), SelfStat(processTicks));
        WriteText(m_proc.filePath("stat"), Stat(busy, idle));
        WriteText(m_proc.filePath("self/status"), status);
    }
    static long TicksPerSecond() { return sysconf(_SC_CLK_TCK); }

    QTemporaryDir m_proc;
};

} // namespace

TEST_F(SystemState, ShowsLoadsAndMemoryOfTheFakeProcess)
{
    Write(0, 1000, 3000, "Name:\tx\nVmRSS:\t  153600 kB\n");
    CSystemState widget(nullptr, m_proc.path());
    EXPECT_EQ(widget.size(), QSize(210, 65));

    // Two processors; a second of CPU time in two seconds is 25 % of the machine.
    Write(TicksPerSecond(), 1300, 3100, "VmRSS:\t153600 kB\n");
    widget.refresh(2000);
    EXPECT_EQ(widget.processText(), "   25%");
    EXPECT_EQ(widget.machineText(), "   75%");
    EXPECT_EQ(widget.memoryText(), "   150MB");

    // No time passed and the machine counters did not move: nothing divides by zero, the texts stay.
    widget.refresh(0);
    EXPECT_EQ(widget.processText(), "   25%");
    EXPECT_EQ(widget.machineText(), "   75%");

    // More than every processor for the whole time shows 0; memory without VmRSS is empty.
    Write(TicksPerSecond() * 20, 1400, 3200, "Name:\tx\n");
    widget.refresh(1000);
    EXPECT_EQ(widget.processText(), "   0%");
    EXPECT_EQ(widget.machineText(), "   50%");
    EXPECT_EQ(widget.memoryText(), "");
}

TEST_F(SystemState, MalformedTextLeavesTheRowsAlone)
{
    CSystemState widget(nullptr, m_proc.path()); // nothing there at all
    widget.refresh(1000);
    EXPECT_EQ(widget.processText(), "");
    EXPECT_EQ(widget.machineText(), "");
    EXPECT_EQ(widget.memoryText(), "");

    uint64_t ticks = 0;
    EXPECT_FALSE(CSystemState::parseProcessTicks("no brackets 1 2 3", &ticks));
    EXPECT_FALSE(CSystemState::parseProcessTicks("1 (x) S 1 2", &ticks));
    EXPECT_TRUE(CSystemState::parseProcessTicks(SelfStat(7), &ticks));
    EXPECT_EQ(ticks, 7u);
    CSystemState::MachineTimes times;
    EXPECT_FALSE(CSystemState::parseMachineTimes("cpu x y z w\n", &times));
    EXPECT_FALSE(CSystemState::parseMachineTimes("", &times));
    uint64_t kb = 0;
    EXPECT_FALSE(CSystemState::parseResidentKb("VmRSS: lots\n", &kb));
    EXPECT_EQ(CSystemState::processLoad(100, 0, 4), -1);
    EXPECT_EQ(CSystemState::processLoad(100, 100, 0), -1);
    EXPECT_EQ(CSystemState::machineLoad({10, 100}, {10, 100}), -1);
    EXPECT_EQ(CSystemState::machineLoad({10, 100}, {5, 100}), -1);
}

TEST_F(SystemState, MeasuresThisProcess)
{
    CSystemState widget;
    widget.refresh(1000);
    EXPECT_TRUE(widget.memoryText().endsWith("MB"));
    EXPECT_TRUE(widget.processText().endsWith("%"));
}

// A hidden widget (its live-view page not shown) reads nothing; shown, it reads once a second.
TEST_F(SystemState, RefreshesOnlyWhileShown)
{
    QWidget page;
    auto* widget = new CSystemState(&page, m_proc.path());
    auto* clock = widget->findChild<QTimer*>();
    ASSERT_NE(clock, nullptr);
    EXPECT_FALSE(clock->isActive());
    page.show();
    EXPECT_TRUE(clock->isActive());
    EXPECT_EQ(clock->interval(), 1000);
    page.hide();
    EXPECT_FALSE(clock->isActive());
    page.show();
    EXPECT_TRUE(clock->isActive());
}
