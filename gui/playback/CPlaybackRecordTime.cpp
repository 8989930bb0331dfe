/*
 * Files recordings into one row per channel, draws them as bars in the time panel and turns panel
 * clicks and playback commands into play requests or calls on the playback logic. Search results
 * enter through onRecordSearched, where m_rowOfKey finds the row and m_rows keeps its records by
 * begin time. A click returns from the panel to onSeekTime, which emits playRecords with the
 * records that end after the clicked time. m_lastRow is the last row a search has opened, and
 * m_syncPlay decides between one row and all rows up to it. onClearRecordList resets the rows, so
 * a new search has to follow it, not precede it.
 */
#include "playback/CPlaybackRecordTime.h"

#include "playback/CTimePanel.h"
#include "playback/PlaybackCommon.h"
#include "ground/IPlaybackLogic.h"
#include "widgets/FancyMessageBox.h"

#include <QGridLayout>

using namespace PlaybackCommon;

CPlaybackRecordTime::CPlaybackRecordTime(IPlaybackLogic* logic, int windowBase, QWidget* parent)
    : CPlaybackRecordBase(logic, windowBase, parent), m_panel(new CTimePanel)
{
    m_panel->setObjectName(QStringLiteral("TimePanel"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The panel was created without a parent; adding it to the layout makes this widget its parent
    // and owner.
    layout->addWidget(m_panel);
    connect(m_panel, &CTimePanel::currentTimeChanged, this, &CPlaybackRecordTime::onSeekTime);
    connect(m_panel, &CTimePanel::currentRowChanged, this, &CPlaybackRecordTime::currentItemChanged);
}

QString CPlaybackRecordTime::beginKey(const QDateTime& begin)
{
    // The fixed-width fields, largest unit first, make text order equal time order, so the QMap of
    // a row is sorted by begin time: 090000 comes before 101500 on the same day. Two records of a
    // row that begin in the same second share a key, and the later one replaces the earlier.
    return begin.toString(QStringLiteral("yyyyMMddhhmmss"));
}

QList<Pelk_RecordInfo> CPlaybackRecordTime::rowRecords(int row) const
{
    if (row < 0 || row >= kRows)
        return {};
    return m_rows[static_cast<size_t>(row)].values();
}

void CPlaybackRecordTime::showRecord(int row, const Pelk_RecordInfo& record, const QDateTime& begin,
                                     const QDateTime& end)
{
    // Adds at most one row, so `row` must not exceed the panel's row count. Searches open rows one
    // by one, and onPlayRecordsDirect adds the rows it needs beforehand.
    if (row >= m_panel->rowCount())
        m_panel->addRow();
    // Channels count from 0 in the record and from 1 on screen, so channel 0 is labelled "-1"
    // after the device name.
    m_panel->setRowText(row, QStringLiteral("%1-%2").arg(deviceName(logic(), record.deviceId)).arg(record.channel + 1));
    m_panel->addTime(row, begin, end, recordTypeColour(record.recordType));
}

void CPlaybackRecordTime::onRecordSearched(long, long, Pelk_RecordInfo record, int result)
{
    const QDateTime begin = localTime(record.beginTime);
    QDateTime end = localTime(record.endTime);
    // A bar stays within the day its record begins: 23:50 to 00:10 is drawn as ending at 23:59:59.
    // Only the drawn end is cut; the stored record keeps its own end time.
    if (end.date().day() != begin.date().day())
        end = QDateTime(begin.date(), QTime(23, 59, 59));
    if (result < 0)
        return;

    const QString key = channelKey(record.deviceId, record.channel);
    auto found = m_rowOfKey.constFind(key);
    int row = 0;
    if (found != m_rowOfKey.constEnd()) {
        row = *found;
    } else {
        // A channel seen before reuses its row, a new one opens the next. With nine rows open
        // m_lastRow is 8, and results of a tenth channel are dropped.
        if (m_lastRow >= kRows - 1)
            return;
        row = ++m_lastRow;
        m_keys.append(key);
        m_rowOfKey.insert(key, row);
    }
    m_rows[static_cast<size_t>(row)].insert(beginKey(begin), record);
    // The first result after a clear fixes the date of the axis; later ones leave it alone.
    if (!m_axisDate.isValid()) {
        m_axisDate = begin.date();
        m_panel->setDate(m_axisDate);
    }
    showRecord(row, record, begin, end);
    // The earliest begin is taken over all rows, so a row can be given a time before its own first
    // record: with row 0 starting at 08:00 and row 1 at 09:00, row 1 gets 08:00.
    if (!m_earliestBegin.isValid() || begin < m_earliestBegin)
        m_earliestBegin = begin;
    m_panel->setCurrentTime(row, m_earliestBegin);
}

void CPlaybackRecordTime::onClearRecordList()
{
    for (auto& rowMap : m_rows)
        rowMap.clear();
    m_panel->clear();
    m_keys.clear();
    m_rowOfKey.clear();
    m_earliestBegin = QDateTime();
    m_axisDate = QDate();
    // Back at -1, the next channel found opens row 0 again.
    m_lastRow = -1;
}

void CPlaybackRecordTime::onPlayRecordsDirect(int row, QList<Pelk_RecordInfo> records)
{
    if (records.isEmpty() || row < 0 || row >= kRows)
        return;
    // A row the panel does not have yet gets rows up to it, so only that row is emptied and
    // the file shows in the row of its own window.
    while (m_panel->rowCount() <= row)
        m_panel->addRow();
    m_rows[static_cast<size_t>(row)].clear();
    m_panel->clear(row);
    m_earliestBegin = QDateTime();
    m_axisDate = QDate();

    // Just the first record of the list is shown; the others are ignored.
    const Pelk_RecordInfo& record = records.first();
    const QString key = channelKey(record.deviceId, record.channel);
    // Removed before it is appended, so the key stands in the list once, at the end.
    m_keys.removeAll(key);
    m_keys.append(key);
    // Drops the channel that held this row, so that its later results cannot land among the
    // records of the new one.
    for (auto it = m_rowOfKey.begin(); it != m_rowOfKey.end();) {
        if (it.value() == row)
            it = m_rowOfKey.erase(it);
        else
            ++it;
    }
    m_rowOfKey.insert(key, row);

    const QDateTime begin = localTime(record.beginTime);
    const QDateTime end = localTime(record.endTime);
    m_rows[static_cast<size_t>(row)].insert(beginKey(begin), record);
    m_axisDate = begin.date();
    m_panel->setDate(m_axisDate);
    showRecord(row, record, begin, end);
    m_earliestBegin = begin;
    m_panel->setCurrentTime(row, begin);
}

void CPlaybackRecordTime::onSeekTime(int row, QDateTime time)
{
    if (!time.isValid())
        return;
    QList<int> rows;
    // With Sync Play on, the clicked row does not matter: the time applies to every row up to
    // m_lastRow.
    if (m_syncPlay) {
        for (int r = 0; r <= m_lastRow; ++r)
            rows.append(r);
    } else if (row >= 0 && row <= m_lastRow) {
        rows.append(row);
    }
    for (int r : std::as_const(rows)) {
        const auto& rowMap = m_rows[static_cast<size_t>(r)];
        // The map is sorted by begin, so its first record is the earliest. A row that starts after
        // the clicked time is left out.
        if (rowMap.isEmpty() || time < localTime(rowMap.first().beginTime))
            continue;
        QList<Pelk_RecordInfo> later;
        for (const Pelk_RecordInfo& record : rowMap) {
            // Keeps the record covering the time and those after it. With records 08:00-09:00 and
            // 10:00-11:00, a click at 09:30 passes on just the second, still with 09:30 as start;
            // a click at 11:00 passes on nothing, because the end must be later.
            if (localTime(record.endTime) > time)
                later.append(record);
        }
        if (!later.isEmpty())
            emit playRecords(r, later, time);
    }
}

void CPlaybackRecordTime::onPlayRecord(int nIndex)
{
    // Plays rows from their beginning, which the invalid start time tells apart from a seek. Empty
    // rows are skipped silently here, while a single empty row brings up a message.
    if (m_syncPlay) {
        for (int r = 0; r <= m_lastRow; ++r) {
            if (!m_rows[static_cast<size_t>(r)].isEmpty())
                emit playRecords(r, m_rows[static_cast<size_t>(r)].values(), QDateTime());
        }
        return;
    }
    if (nIndex < 0 || nIndex > m_lastRow)
        return;
    if (m_rows[static_cast<size_t>(nIndex)].isEmpty()) {
        FancyMessageBox::showMessage(tr("This channel has not record!"));
        return;
    }
    emit playRecords(nIndex, m_rows[static_cast<size_t>(nIndex)].values(), QDateTime());
}

QList<int> CPlaybackRecordTime::targetRows(int index) const
{
    QList<int> rows;
    if (m_syncPlay) {
        for (int r = 0; r <= m_lastRow; ++r)
            rows.append(r);
    } else {
        // The index is passed on unchecked, so callers that need an opened row test the range
        // themselves.
        rows.append(index);
    }
    return rows;
}

void CPlaybackRecordTime::onPlayOrPause(int nIndex)
{
    IPlaybackLogic* facade = logic();
    for (int r : targetRows(nIndex))
        facade->pasuePlayback(windowBase() + r);
}

void CPlaybackRecordTime::StopPlayback(int nIndex)
{
    IPlaybackLogic* facade = logic();
    if (!m_syncPlay) {
        facade->stopPlayback(nIndex);
        return;
    }
    for (int r : targetRows(nIndex))
        facade->stopPlayback(windowBase() + r);
}

void CPlaybackRecordTime::onPreFrame(int) {}

void CPlaybackRecordTime::onNextFrame(int nIndex)
{
    IPlaybackLogic* facade = logic();
    if (!m_syncPlay) {
        facade->playbackNextFrame(nIndex);
        return;
    }
    for (int r : targetRows(nIndex))
        facade->playbackNextFrame(windowBase() + r);
}

void CPlaybackRecordTime::onPlaybackFasted(int nIndex)
{
    IPlaybackLogic* facade = logic();
    for (int r : targetRows(nIndex)) {
        // Rejects an unsynchronised index outside the opened rows; before any search m_lastRow is
        // -1 and nothing passes.
        if (r >= 0 && r <= m_lastRow)
            facade->fastPlayback(windowBase() + r);
    }
}

void CPlaybackRecordTime::onPlaybackSlowed(int nIndex)
{
    IPlaybackLogic* facade = logic();
    for (int r : targetRows(nIndex)) {
        if (r >= 0 && r <= m_lastRow)
            facade->slowPlayback(windowBase() + r);
    }
}

void CPlaybackRecordTime::onChangeCurrentItem(int index)
{
    m_panel->setCurrentRow(index);
}

void CPlaybackRecordTime::setItemCurrentTime(int row, QDateTime time)
{
    m_panel->setCurrentTime(row, time);
}

void CPlaybackRecordTime::onSynPlayStateChanged(int state)
{
    // Any nonzero state counts as on, so a Qt check state can be stored as it comes.
    m_syncPlay = state;
}

void CPlaybackRecordTime::onRecordTypeSearch(int) {}
