// The time view of the Playback window: the recordings of up to nine channels as bars on the
// time axis, one row per playback window (row r plays in window windowBase + r). A click on a
// bar plays that row from the clicked time; with Sync Play on, every operation acts on every row.
//
// Each channel owns the row its first result opened: results of several devices may arrive
// interleaved, and each must land in its own channel's row.
#pragma once

#include "playback/CPlaybackRecordBase.h"

#include "PelkClient.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>

#include <array>

class CTimePanel;

class CPlaybackRecordTime : public CPlaybackRecordBase
{
    Q_OBJECT
public:
    static constexpr int kRows = 9;

    CPlaybackRecordTime(IPlaybackLogic* logic, int windowBase, QWidget* parent = nullptr);

    CTimePanel* panel() const { return m_panel; }
    int lastRow() const { return m_lastRow; }
    // The recordings of a row in begin order.
    QList<Pelk_RecordInfo> rowRecords(int row) const;
    // "device-channel" of each channel shown, in the order their rows were last filled.
    const QStringList& channelKeys() const { return m_keys; }
    bool isSynchronised() const { return m_syncPlay != 0; }

signals:
    void playRecords(int row, QList<Pelk_RecordInfo> records, QDateTime start);
    void currentItemChanged(int row);

public slots:
    void onClearRecordList();
    void onRecordSearched(long device, long channel, Pelk_RecordInfo record, int result);
    void onSeekTime(int row, QDateTime time);
    void onChangeCurrentItem(int index);
    void setItemCurrentTime(int row, QDateTime time);
    void onPlayRecordsDirect(int row, QList<Pelk_RecordInfo> records);
    void onSynPlayStateChanged(int state);
    void onRecordTypeSearch(int type);

    void onPlayOrPause(int nIndex) override;
    void StopPlayback(int nIndex) override;
    void onPreFrame(int nIndex) override;
    void onNextFrame(int nIndex) override;
    void onPlayRecord(int nIndex) override;
    void onPlaybackFasted(int nIndex) override;
    void onPlaybackSlowed(int nIndex) override;

private:
    static QString beginKey(const QDateTime& begin);
    void showRecord(int row, const Pelk_RecordInfo& record, const QDateTime& begin, const QDateTime& end);
    // Rows the synchronised operations act on, or the one row of an unsynchronised one.
    QList<int> targetRows(int index) const;

    CTimePanel* m_panel = nullptr;
    std::array<QMap<QString, Pelk_RecordInfo>, kRows> m_rows;
    QStringList m_keys;
    QHash<QString, int> m_rowOfKey;
    QDate m_axisDate;
    int m_syncPlay = 0;
    int m_lastRow = -1;
    QDateTime m_earliestBegin;
};
