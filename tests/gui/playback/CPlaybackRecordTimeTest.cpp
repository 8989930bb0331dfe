// The time view: each channel's results land in the row its first result opened, whatever
// order they arrive in; a tenth channel is dropped; clicks on a bar play the row's later
// recordings, with Sync Play every row's.
#include "../ground/FacadeTestSupport.h"
#include "PlaybackTestSupport.h"

#include "playback/CPlaybackRecordTime.h"
#include "playback/CTimePanel.h"
#include "playback/CTimePanelItem.h"

#include <QSignalSpy>

namespace {

// Feeds search results into the time view and reads them back from three places: the records of a
// row, the bars and labels of the panel, and the playRecords signal with row, records and start
// time. Rows are opened by device and channel in order of arrival, nine at most, and clearing the
// list frees them. Seeking and playing work on the rows filled before, so each test feeds its
// records first.
[[maybe_unused]] const auto* const g_playbackRecordTimeEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

const QDate kDay(2026, 3, 14);
QDateTime at(int h, int m = 0, int s = 0)
{
    return QDateTime(kDay, QTime(h, m, s));
}

class RecordTime : public ::testing::Test
{
protected:
    // Device and channel are left at 0 in the call and set just in the record, so the rows must be
    // chosen by what the record says.
    void feed(int device, int channel, int h1, int h2, const char* name = "f")
    {
        m_view.onRecordSearched(0, 0, deviceRecord(device, channel, at(h1), at(h2), name), 0);
    }
    CPlaybackRecordTime m_view{CGlobalLogic::instance(), 256};
};

TEST_F(RecordTime, InterleavedResultsOfTwoDevicesLandInTheirOwnRows)
{
    feed(7, 0, 1, 2);
    feed(9, 3, 5, 6);
    feed(7, 0, 3, 4);
    feed(9, 3, 8, 9);
    feed(7, 0, 0, 1);
    ASSERT_EQ(m_view.lastRow(), 1);
    const QList<Pelk_RecordInfo> first = m_view.rowRecords(0);
    const QList<Pelk_RecordInfo> second = m_view.rowRecords(1);
    ASSERT_EQ(first.size(), 3);
    ASSERT_EQ(second.size(), 2);
    for (const Pelk_RecordInfo& record : first)
        EXPECT_EQ(record.deviceId, 7);
    for (const Pelk_RecordInfo& record : second)
        EXPECT_EQ(record.deviceId, 9);
    // In begin order, whatever order they came in.
    EXPECT_EQ(first[0].beginTime, at(0).toSecsSinceEpoch());
    EXPECT_EQ(first[2].beginTime, at(3).toSecsSinceEpoch());
    EXPECT_EQ(m_view.panel()->bar(1)->records().size(), 2);
    // The label counts from one on both sides: row 1 gives (2) and channel 3 gives -4.
    EXPECT_EQ(m_view.panel()->rowLabel(1), QStringLiteral("(2) -4"));
}

TEST_F(RecordTime, NineChannelsFillTheRowsAndATenthIsDropped)
{
    for (int channel = 0; channel < 10; ++channel)
        feed(1, channel, 1, 2);
    // Channel 8 already owns the last row and gains a second record; channel 9 never got one, so
    // its result is dropped again.
    feed(1, 8, 3, 4);
    feed(1, 9, 3, 4);
    EXPECT_EQ(m_view.lastRow(), 8);
    EXPECT_EQ(m_view.panel()->rowCount(), 9);
    EXPECT_EQ(m_view.rowRecords(8).size(), 2);
    EXPECT_EQ(m_view.panel()->rowLabel(8), QStringLiteral("(9) -9"));
    m_view.onClearRecordList();
    EXPECT_EQ(m_view.lastRow(), -1);
    EXPECT_EQ(m_view.panel()->rowLabel(0), QStringLiteral("(1)"));
}

TEST_F(RecordTime, SameBeginSecondKeepsTheLaterAndMidnightCutsTheBar)
{
    // The second result begins in the same second and replaces the first in the row. The third
    // runs from 23:30 to 00:30 of the next day, and the failed one adds nothing.
    m_view.onRecordSearched(0, 0, deviceRecord(1, 0, at(1), at(2), "old"), 0);
    m_view.onRecordSearched(0, 0, deviceRecord(1, 0, at(1), at(3), "new"), 0);
    m_view.onRecordSearched(0, 0, deviceRecord(1, 0, at(23, 30), at(23, 30).addSecs(3600), "late"), 0);
    m_view.onRecordSearched(0, 0, deviceRecord(1, 0, at(5), at(6), "failed"), -1);
    const QList<Pelk_RecordInfo> row = m_view.rowRecords(0);
    ASSERT_EQ(row.size(), 2);
    EXPECT_STREQ(row[0].fileName, "new");
    const QList<TimeSegment>& bars = m_view.panel()->bar(0)->records();
    // The row holds two records but the panel three bars, because the replaced recording's bar
    // stays drawn.
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(bars[2].end, at(23, 59, 59));
}

TEST_F(RecordTime, ClickedTimePlaysTheLaterRecordingsOfTheRow)
{
    feed(1, 0, 2, 3);
    feed(1, 0, 5, 6);
    feed(2, 0, 4, 7);
    QSignalSpy plays(&m_view, &CPlaybackRecordTime::playRecords);
    m_view.onSeekTime(0, at(1));
    EXPECT_TRUE(plays.isEmpty()) << "before the row's first recording";
    // 04:00 falls into the gap of row 0: the recording from 02:00 is left out, the one from 05:00
    // is played, and the clicked time goes along as the start.
    m_view.onSeekTime(0, at(4));
    ASSERT_EQ(plays.size(), 1);
    EXPECT_EQ(plays[0][0].toInt(), 0);
    const auto played = plays[0][1].value<QList<Pelk_RecordInfo>>();
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(played[0].beginTime, at(5).toSecsSinceEpoch());
    EXPECT_EQ(plays[0][2].toDateTime(), at(4));

    plays.clear();
    m_view.onSynPlayStateChanged(2);
    // Sync Play is on now, so a click on row 1 plays row 0 as well, in row order.
    m_view.onSeekTime(1, at(4, 30));
    ASSERT_EQ(plays.size(), 2);
    EXPECT_EQ(plays[0][0].toInt(), 0);
    EXPECT_EQ(plays[1][0].toInt(), 1);
}

TEST_F(RecordTime, PlayStartsTheRowOrEveryRowWithSyncPlay)
{
    feed(1, 0, 2, 3);
    feed(1, 0, 4, 5);
    feed(1, 1, 2, 3);
    QSignalSpy plays(&m_view, &CPlaybackRecordTime::playRecords);
    m_view.onPlayRecord(0);
    // Row 5 holds no records, so this call must not emit anything.
    m_view.onPlayRecord(5);
    ASSERT_EQ(plays.size(), 1);
    EXPECT_EQ(plays[0][1].value<QList<Pelk_RecordInfo>>().size(), 2);
    EXPECT_FALSE(plays[0][2].toDateTime().isValid()) << "from the beginning";
    plays.clear();
    m_view.onSynPlayStateChanged(2);
    // With Sync Play the row number no longer matters: even the empty row 5 starts both filled
    // rows.
    m_view.onPlayRecord(5);
    ASSERT_EQ(plays.size(), 2);
    EXPECT_EQ(plays[1][0].toInt(), 1);
    m_view.onPlayRecordsDirect(1, {});
    EXPECT_EQ(m_view.rowRecords(1).size(), 1) << "an empty list changes nothing";
}

TEST_F(RecordTime, AFilePlayedBeyondThePanelGetsItsOwnRowAndClearsNoOther)
{
    feed(1, 0, 2, 3);
    // Row 6 lies behind the rows in use, so the panel grows to 6 + 1 = 7 rows.
    m_view.onPlayRecordsDirect(6, {deviceRecord(3, 2, at(8), at(9))});
    EXPECT_EQ(m_view.panel()->rowCount(), 7);
    EXPECT_EQ(m_view.panel()->bar(0)->records().size(), 1) << "row 0 kept";
    EXPECT_EQ(m_view.panel()->bar(6)->records().size(), 1);
    EXPECT_EQ(m_view.panel()->rowLabel(6), QStringLiteral("(7) -3"));
    EXPECT_EQ(m_view.rowRecords(6).size(), 1);
    // Rows end at index 8, so a file for row 9 is ignored and the panel keeps its size.
    m_view.onPlayRecordsDirect(9, {deviceRecord(3, 2, at(8), at(9))});
    EXPECT_EQ(m_view.panel()->rowCount(), 7);
}

} // namespace
