// The file view of the Playback window: one row per recorded file a search returns, playing the
// chosen file, downloading device files whole or by a span with progress in the row, and showing
// downloaded or local files in the file manager.
//
// Only one download runs at a time. Whether one runs follows the jobs themselves, not the rows:
// a new search empties the list while a download goes on, and that download's end must still
// free the list.
#pragma once

#include "playback/CPlaybackRecordBase.h"

#include "PelkClient.h"

#include <QByteArray>
#include <QHash>
#include <QModelIndex>
#include <QSet>
#include <QString>

class CDeviceTrees;
class QButtonGroup;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CPlaybackRecordList : public CPlaybackRecordBase
{
    Q_OBJECT
public:
    enum Column { ColDevice, ColChannel, ColType, ColBegin, ColEnd, ColLength, ColOperation, ColumnCount };

    // `devices` names the channels of the files found as the device tree does.
    CPlaybackRecordList(IPlaybackLogic* logic, const CDeviceTrees& devices, int windowBase, QWidget* parent = nullptr);

    QStandardItemModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }
    // The record type the coming search asks for (kept for the rows, not shown).
    int searchType() const { return m_searchType; }
    bool isBusy() const { return !m_fileJobs.isEmpty() || !m_timeJobs.isEmpty(); }
    // The row's file button ("Download" or "Go to File") and time button, or null.
    QToolButton* fileButton(int row) const;
    QToolButton* timeButton(int row) const;
    // The record a row stands for; a record read for playing carries at most 108 bytes of name.
    Pelk_RecordInfo recordOfRow(int row, bool forPlaying = false) const;

    // "%1Hours" and so on, a blank and the size; the file list's length column.
    static QString lengthText(qint64 seconds, qint64 kilobytes);
    // The stage icon of a time download at `pos` per mille, for a span requested out of the
    // record's span: "/icons/TimeDownload<n>.png" with n 1 to 16, or "/icons/flag.png" at 1000.
    static QString stageIcon(qint64 pos, qint64 requestedSpan, qint64 recordSpan);

signals:
    void playAlarmRecord(Pelk_RecordInfo record);
    void playRecords(QList<Pelk_RecordInfo> records);
    void playbackStoped(bool stopped);
    void playbackPaused(bool paused);
    // Declared and never emitted, no receiver.
    void emitSetPos(int wnd, int pos);

public slots:
    void onRecordSearched(long device, long channel, Pelk_RecordInfo record, int result);
    void onClearRecordList();
    void onIsDownloading(bool& downloading);
    void onDoubleClickedRow(const QModelIndex& index);
    void onRecordTypeSearch(int type);
    void onGetRecordSource(int source);
    void onOpenFile(int row);
    void onTimeDownloadBtnClicked(int row);
    void onUpdateDownloadFilesPos(long device, int channel, int job, QByteArray name, QByteArray path, long pos);
    void onUpdateDownloadFileState(long device, int channel, QByteArray name, int state);
    void onDownloadByTimePosChanged(long device, int channel, int job, QString written, QString name, long pos);
    void onDownloadByTimeState(long device, int channel, QString name, int state);

    void onPlayOrPause(int nIndex) override;
    void StopPlayback(int nIndex) override;
    void onPreFrame(int nIndex) override;
    void onNextFrame(int nIndex) override;
    void onPlayRecord(int nIndex) override;
    void onPlaybackFasted(int nIndex) override;
    void onPlaybackSlowed(int nIndex) override;

private:
    static QString jobKey(long device, int channel, const QString& name);
    int findRow(long device, int channel, const QString& name) const;
    QStandardItem* rowItem(int row) const;
    void setProgress(int row, int pos);
    void setButton(QToolButton* button, const QString& icon, const QString& tip);
    void addButton(int row, QButtonGroup* group, const QString& icon, const QString& tip, QWidget* holder);
    void startTimeDownload(int row);
    QString timeDownloadPath(const QString& written) const;
    void reveal(const QString& path);

    int m_searchType = 0;
    int m_recordSource = 0;
    QStandardItemModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    QButtonGroup* m_fileButtons = nullptr;
    QButtonGroup* m_timeButtons = nullptr;
    // Running jobs by device, channel and record file name.
    QSet<QString> m_fileJobs;
    QSet<QString> m_timeJobs;
    // Names looked up once per search: a search brings hundreds of files of each channel.
    QHash<long, QString> m_deviceNames;
    QHash<QString, QString> m_channelNames;
    qint64 m_recordSpan = 1000;
    qint64 m_requestedSpan = 1000;
    const CDeviceTrees& m_devices;
};
