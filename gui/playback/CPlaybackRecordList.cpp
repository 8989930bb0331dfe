/*
 * Fills a table with one row per found record and starts playback, whole-file downloads and
 * time-span downloads from it. onRecordSearched stores the record's fields in roles of the row's
 * first item, and recordOfRow rebuilds the record from them when a button or double click needs
 * it. Buttons carry their row number as group id, which holds because rows are appended at the end
 * and cleared together. Download reports come in through the notifier's signals and find their row
 * by device, channel and file name. The job sets use the same key and are kept when the list is
 * cleared, so a running download is still tracked.
 */
#include "playback/CPlaybackRecordList.h"

#include "playback/CDownloadByTimeDialog.h"
#include "playback/CDownloadByTimeFinishedDialog.h"
#include "PelkVendors.h"
#include "widgets/DesktopSeams.h"
#include "playback/PlaybackCommon.h"
#include "widgets/CItemProcessbarDelegate.h"
#include "ground/CLogicTexts.h"
#include "ground/CLogicSignals.h"
#include "ground/IPlaybackLogic.h"
#include "ground/CSkin.h"
#include "ground/FieldText.h"
#include "widgets/CItemOperationWidget.h"
#include "widgets/CMessageBox.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QLoggingCategory>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcDownload, "orvane.playback.download")

using namespace PlaybackCommon;

namespace {

constexpr int kRowHeight = 20;
// The position at which a download counts as complete.
constexpr int kFinished = 1000;
// A device file whose kind is this is not downloaded by file.
constexpr int kUndownloadableKind = 7;
// Paths are handed to the file manager only up to this many bytes.
constexpr int kMaxRevealBytes = 255;

// Icons read once: every row of a large search shows the same few.
QIcon rowIcon(const QString& name)
{
    // The key includes the skin path, so a change of skin reads its own icons instead of returning
    // those of the previous one.
    static QHash<QString, QIcon> icons;
    const QString path = getSkinPath() + name;
    auto found = icons.constFind(path);
    if (found == icons.constEnd())
        found = icons.insert(path, QIcon(path));
    return *found;
}

} // namespace

CPlaybackRecordList::CPlaybackRecordList(IPlaybackLogic* logic, const CDeviceTrees& devices, int windowBase,
                                         QWidget* parent)
    : CPlaybackRecordBase(logic, windowBase, parent)
    , m_model(new QStandardItemModel(this))
    , m_view(new QTableView(this))
    , m_fileButtons(new QButtonGroup(this))
    , m_timeButtons(new QButtonGroup(this))
    , m_devices(devices)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_view->setModel(m_model);
    m_model->setHorizontalHeaderLabels({tr("Device Name"), tr("Channel Name"), tr("Record Type"), tr("Begin Time"),
                                        tr("End Time"), tr("Record Length"), tr("Operation")});
    // The last width gives way to the stretched last section set below.
    const int widths[ColumnCount] = {120, 120, 120, 150, 150, 120, 25};
    for (int column = 0; column < ColumnCount; ++column)
        m_view->setColumnWidth(column, widths[column]);
    m_view->horizontalHeader()->setStretchLastSection(true);
    // The view does not take ownership of a column delegate, so the delegate gets the view as its
    // parent. setProgress writes the position to this column for it.
    m_view->setItemDelegateForColumn(ColLength, new CItemProcessbarDelegate(m_view));

    connect(m_view, &QTableView::doubleClicked, this, &CPlaybackRecordList::onDoubleClickedRow);
    connect(m_fileButtons, &QButtonGroup::idClicked, this, &CPlaybackRecordList::onOpenFile);
    connect(m_timeButtons, &QButtonGroup::idClicked, this, &CPlaybackRecordList::onTimeDownloadBtnClicked);
    // Without a facade the table is still built, but no download reports are connected.
    if (logic) {
        CLogicSignals* facade = logic->notifier();
        connect(facade, &CLogicSignals::updateDownloadFilesPos, this, &CPlaybackRecordList::onUpdateDownloadFilesPos);
        connect(facade, &CLogicSignals::downloadByTimePosChanged, this,
                &CPlaybackRecordList::onDownloadByTimePosChanged);
        connect(facade, &CLogicSignals::updateDownloadFileState, this, &CPlaybackRecordList::onUpdateDownloadFileState);
        connect(facade, &CLogicSignals::downloadByTimeState, this, &CPlaybackRecordList::onDownloadByTimeState);
    }
}

QString CPlaybackRecordList::lengthText(qint64 seconds, qint64 kilobytes)
{
    // Whole units are shown and the rest is dropped: 59 stays in seconds, 90 becomes 1 minute and
    // 5400 becomes 1 hour.
    QString duration = QStringLiteral("%1%2").arg(seconds).arg(tr("Seconds"));
    if (seconds >= 3600)
        duration = QStringLiteral("%1%2").arg(seconds / 3600).arg(tr("Hours"));
    else if (seconds >= 60)
        duration = QStringLiteral("%1%2").arg(seconds / 60).arg(tr("Minutes"));
    QString size;
    // The limits are exclusive, so 1024 is still shown as 1024KB while 1536 becomes 1.5MB and
    // 1572864 becomes 1.5GB. A size of 0 adds no text after the space.
    if (kilobytes > 1048576)
        size = QString::asprintf("%0.1fGB", static_cast<double>(kilobytes) / 1048576);
    else if (kilobytes > 1024)
        size = QString::asprintf("%0.1fMB", static_cast<double>(kilobytes) / 1024);
    else if (kilobytes != 0)
        size = QStringLiteral("%1KB").arg(kilobytes);
    return duration + QLatin1Char(' ') + size;
}

QString CPlaybackRecordList::stageIcon(qint64 pos, qint64 requestedSpan, qint64 recordSpan)
{
    if (pos >= kFinished)
        return QStringLiteral("/icons/flag.png");
    // A record without a span has no stages to divide: it shows the last one.
    if (recordSpan <= 0)
        return QStringLiteral("/icons/TimeDownload16.png");
    // Positions are measured against the whole record, so a part of it ends at b, not at 1000. For
    // 900 seconds out of 3600, b is 250; position 100 lies between 6 * 250 / 16 = 93 and 7 * 250 /
    // 16 = 109, which gives icon 7.
    const qint64 b = requestedSpan * kFinished / recordSpan;
    for (qint64 i = 0; i < 16; ++i) {
        // Both ends are inclusive and the first match wins, so position 93 in that example still
        // shows icon 6. A position beyond b matches no stage and gets the last icon.
        if (i * b / 16 <= pos && pos <= (i + 1) * b / 16)
            return QStringLiteral("/icons/TimeDownload%1.png").arg(i + 1);
    }
    return QStringLiteral("/icons/TimeDownload16.png");
}

QString CPlaybackRecordList::jobKey(long device, int channel, const QString& name)
{
    // The name comes last: the two parts before it are numbers, so a bar inside a name cannot make
    // two different jobs share a key.
    return QStringLiteral("%1|%2|%3").arg(device).arg(channel).arg(name);
}

QStandardItem* CPlaybackRecordList::rowItem(int row) const
{
    // The model returns null for a row that does not exist, which the slots use to detect a stale
    // row number.
    return m_model->item(row, ColDevice);
}

QToolButton* CPlaybackRecordList::fileButton(int row) const
{
    // Null when the row was given no button of this kind; setButton accepts that.
    return qobject_cast<QToolButton*>(m_fileButtons->button(row));
}

QToolButton* CPlaybackRecordList::timeButton(int row) const
{
    return qobject_cast<QToolButton*>(m_timeButtons->button(row));
}

// Returns the first match, or -1 when the record is no longer listed, as after the list was
// cleared during a download.
int CPlaybackRecordList::findRow(long device, int channel, const QString& name) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem* item = rowItem(row);
        if (item->data(ItemRole::RecordDevice).toLongLong() == device
            && item->data(ItemRole::RecordChannel).toInt() == channel
            && item->data(ItemRole::RecordFileName).toString() == name)
            return row;
    }
    return -1;
}

// Rebuilds the record from the roles written by onRecordSearched. For an unknown row the default
// record is returned. The name limit is 108 for playing; otherwise it is the field size less one,
// which leaves room for a terminator.
Pelk_RecordInfo CPlaybackRecordList::recordOfRow(int row, bool forPlaying) const
{
    Pelk_RecordInfo record;
    const QStandardItem* item = rowItem(row);
    if (!item)
        return record;
    record.deviceId = item->data(ItemRole::RecordDevice).toInt();
    record.channel = item->data(ItemRole::RecordChannel).toInt();
    record.recordType = item->data(ItemRole::RecordType).toInt();
    record.beginTime = item->data(ItemRole::RecordBegin).toLongLong();
    record.endTime = item->data(ItemRole::RecordEnd).toLongLong();
    record.fileSize = item->data(ItemRole::RecordFileSize).toInt();
    record.source = item->data(ItemRole::RecordSource).toInt();
    record.wndNo = item->data(ItemRole::RecordWindow).toInt();
    record.fileKind = item->data(ItemRole::RecordFileKind).toInt();
    const QString name = item->data(ItemRole::RecordFileName).toString();
    FieldText::copy(name, record.fileName, forPlaying ? 108 : sizeof record.fileName - 1);
    return record;
}

void CPlaybackRecordList::setButton(QToolButton* button, const QString& icon, const QString& tip)
{
    if (!button)
        return;
    button->setIcon(rowIcon(icon));
    button->setToolTip(tip);
}

void CPlaybackRecordList::addButton(int row, QButtonGroup* group, const QString& icon, const QString& tip,
                                    QWidget* holder)
{
    auto* button = new QToolButton(holder);
    button->setObjectName(QStringLiteral("EditDeviceButton"));
    button->setFixedSize(18, 18);
    button->setIconSize(QSize(18, 18));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setButton(button, icon, tip);
    // The row as id lets idClicked hand the row straight to the slot and lets fileButton and
    // timeButton find the button again.
    group->addButton(button, row);
    // The cast is unchecked, so the holder passed in must really be a CItemOperationWidget.
    static_cast<CItemOperationWidget*>(holder)->addOperationWidget(button, -1);
}

void CPlaybackRecordList::onRecordSearched(long device, long channel, Pelk_RecordInfo record, int result)
{
    // Each record arrives in its own call, so device names, and channel names below, are looked up
    // once and kept until the list is cleared.
    auto knownName = m_deviceNames.constFind(device);
    if (knownName == m_deviceNames.constEnd())
        knownName = m_deviceNames.insert(device, deviceName(logic(), static_cast<int>(device)));
    const QString name = *knownName;
    // A negative result carries no record: it ends in a message and adds no row. Channels count
    // from 0, so channel 0 is reported to the operator as 1.
    if (result < 0) {
        if (result == PELK_ERR_NOT_SUPPORTED)
            FancyMessageBox::showMessage(tr("Function does not support"));
        else if (result == -1)
            FancyMessageBox::showMessage(name + tr("channel:") + QString::number(channel + 1) + tr("no record file"));
        else
            FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
        return;
    }

    // Taken before the append, the row count is the index the new row will have; the buttons and
    // the index widget depend on it.
    const int row = m_model->rowCount();
    QList<QStandardItem*> items;
    const QDateTime begin = localTime(record.beginTime);
    const QDateTime end = localTime(record.endTime);
    const QString format = QStringLiteral("yyyy-MM-dd,hh:mm:ss");
    const QString channelKey = PlaybackCommon::channelKey(static_cast<int>(device), record.channel);
    auto knownChannel = m_channelNames.constFind(channelKey);
    if (knownChannel == m_channelNames.constEnd()) {
        const QString channelName = m_devices.channelName(static_cast<int>(device), record.channel);
        knownChannel = m_channelNames.insert(channelKey, channelName);
    }
    const QString channelName = *knownChannel;
    items << new QStandardItem(name) << new QStandardItem(channelName)
          << new QStandardItem(recordTypeText(record.recordType)) << new QStandardItem(begin.toString(format))
          << new QStandardItem(end.toString(format))
          << new QStandardItem(lengthText(record.endTime - record.beginTime, record.fileSize)) << new QStandardItem;
    for (int column = ColDevice; column <= ColEnd; ++column)
        items[column]->setTextAlignment(Qt::AlignCenter);
    items[ColLength]->setEditable(false);
    QStandardItem* first = items[ColDevice];
    first->setData(record.wndNo, ItemRole::RecordWindow);
    first->setData(record.deviceId, ItemRole::RecordDevice);
    first->setData(record.channel, ItemRole::RecordChannel);
    first->setData(record.recordType, ItemRole::RecordType);
    first->setData(static_cast<qlonglong>(record.beginTime), ItemRole::RecordBegin);
    first->setData(static_cast<qlonglong>(record.endTime), ItemRole::RecordEnd);
    first->setData(record.fileSize, ItemRole::RecordFileSize);
    first->setData(m_recordSource, ItemRole::RecordSource);
    first->setData(FieldText::read(record.fileName), ItemRole::RecordFileName);
    first->setData(record.fileKind, ItemRole::RecordFileKind);
    m_model->appendRow(items);

    auto* holder = new CItemOperationWidget;
    // A non-zero source gets a download button, and source 0 a button that shows the file, except
    // for type 2, which gets none.
    if (record.source != 0) {
        addButton(row, m_fileButtons, QStringLiteral("/icons/download.png"), tr("Download"), holder);
        Pelk_DeviceInfo info;
        // If the device lookup fails, the time download is still offered, and the short circuit
        // keeps the unfilled info from being read. A file size of 0 rules it out in either case.
        const bool spans = logic()->getDeviceInfo(record.deviceId, &info) < 1
            || Pelk_VendorCan(info.Vendor, PELK_CAN_DOWNLOAD_BY_TIME);
        if (record.fileSize != 0 && spans)
            addButton(row, m_timeButtons, QStringLiteral("/icons/TimeDownload.png"), tr("Time Download"), holder);
    } else if (record.recordType != 2) {
        addButton(row, m_fileButtons, QStringLiteral("/icons/flag.png"), tr("Go to File"), holder);
    }
    // The view takes ownership of the holder and its buttons. The row must already be in the
    // model, or the index would be invalid.
    m_view->setIndexWidget(m_model->index(row, ColOperation), holder);
}

void CPlaybackRecordList::onClearRecordList()
{
    // The ids are row numbers, and the next list starts again at 0, so an old button left in a
    // group could be found in place of a new one. buttons() returns a copy, which allows removal
    // inside the loop.
    for (QAbstractButton* button : m_fileButtons->buttons())
        m_fileButtons->removeButton(button);
    for (QAbstractButton* button : m_timeButtons->buttons())
        m_timeButtons->removeButton(button);
    m_model->removeRows(0, m_model->rowCount());
    m_deviceNames.clear();
    m_channelNames.clear();
}

void CPlaybackRecordList::onIsDownloading(bool& downloading)
{
    downloading = isBusy();
}

void CPlaybackRecordList::onDoubleClickedRow(const QModelIndex& index)
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return;
    const Pelk_RecordInfo record = recordOfRow(index.row(), true);
    if (record.recordType == 2)
        emit playAlarmRecord(record);
    else
        emit playRecords({record});
}

void CPlaybackRecordList::onRecordTypeSearch(int type)
{
    m_searchType = type;
}

void CPlaybackRecordList::onGetRecordSource(int source)
{
    // Every row added from now on stores this source instead of the record's own. onOpenFile
    // branches on it: 0 shows the file directly, other values go through the download.
    m_recordSource = source;
}

void CPlaybackRecordList::reveal(const QString& path)
{
    if (path.isEmpty())
        return;
    // The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each make 300
    // and are refused.
    if (path.toUtf8().size() > kMaxRevealBytes) {
        FancyMessageBox::showMessage(tr("Open file failed, the record file path was too long"));
        return;
    }
    // A file removed or moved since it was listed or downloaded would only open its folder
    // (or nothing), and a desktop without a file manager shows nothing at all: the operator
    // is told, with the path, instead of a click that seems to do nothing.
    if (!QFileInfo::exists(path)) {
        FancyMessageBox::showMessage(tr("The file %1 does not exist any more").arg(QDir::toNativeSeparators(path)));
        return;
    }
    const QString noFileManager =
        tr("No file manager could be opened, the file is %1").arg(QDir::toNativeSeparators(path));
    DesktopSeams::revealInFileManager(path, [noFileManager] { FancyMessageBox::showMessage(noFileManager); });
}

// One button does four things, depending on the row: show a file of source 0, show a finished
// download, cancel one with progress above 0, or start a new one.
void CPlaybackRecordList::onOpenFile(int row)
{
    const QStandardItem* item = rowItem(row);
    if (!item)
        return;
    const Pelk_RecordInfo record = recordOfRow(row);
    if (record.source == 0) {
        reveal(item->data(ItemRole::RecordFileName).toString());
        return;
    }
    if (record.fileKind == kUndownloadableKind)
        return;
    const int progress = item->data(ItemRole::DownloadProgress).toInt();
    if (progress >= kFinished) {
        reveal(item->data(ItemRole::DownloadPath).toString());
        return;
    }
    IPlaybackLogic* facade = logic();
    if (progress > 0) {
        const int answer =
            CMessageBox::question(this, tr("Prompt"), tr("Sure to cancel download?"), tr("Yes"), tr("No"), QString());
        // The handle is the one stored by the latest position report. The row is not reset here;
        // onUpdateDownloadFileState does that when state -2 comes in.
        if (answer == 0)
            facade->stopDownloadRecordFile(rowItem(row)->data(ItemRole::DownloadHandle).toInt());
        return;
    }
    if (isBusy()) {
        FancyMessageBox::showMessage(tr("the record is downloading, please wait a moment"));
        return;
    }
    if (facade->startDownloadRecordFile(record) <= 0)
        return;
    // State 1 opens the row to position reports; onUpdateDownloadFilesPos does not show progress
    // in any other state.
    m_model->item(row, ColDevice)->setData(1, ItemRole::FileDownloadState);
    setButton(fileButton(row), QStringLiteral("/icons/delete.png"), tr("Cancel Download"));
    m_fileJobs.insert(jobKey(record.deviceId, record.channel, item->data(ItemRole::RecordFileName).toString()));
}

void CPlaybackRecordList::setProgress(int row, int pos)
{
    // Stored twice: the length column is for its delegate, the device column is what onOpenFile
    // reads to choose its action.
    m_model->item(row, ColLength)->setData(pos, ItemRole::DownloadProgress);
    m_model->item(row, ColDevice)->setData(pos, ItemRole::DownloadProgress);
    m_view->viewport()->update();
}

void CPlaybackRecordList::onUpdateDownloadFilesPos(long device, int channel, int job, QByteArray name, QByteArray path,
                                                   long pos)
{
    const QString fileName = QString::fromUtf8(name);
    // The job is dropped before the row is looked up, so it also ends when the list was cleared
    // meanwhile.
    if (pos >= kFinished)
        m_fileJobs.remove(jobKey(device, channel, fileName));
    const int row = findRow(device, channel, fileName);
    if (row < 0)
        return;
    QStandardItem* item = rowItem(row);
    item->setData(QString::fromUtf8(path), ItemRole::DownloadPath);
    item->setData(job, ItemRole::DownloadHandle);
    // After a failed or stopped download the state is -1, so a late report cannot bring the
    // progress bar back.
    if (item->data(ItemRole::FileDownloadState).toInt() != 1)
        return;
    // Clamping before the cast keeps the value within int: 1200 becomes 1000 and -5000 becomes
    // -1000.
    setProgress(row, static_cast<int>(std::clamp<long>(pos, -kFinished, kFinished)));
    if (pos > 999) {
        // State 0 protects the finished row: a later state -2 leaves its progress and flag icon
        // alone.
        item->setData(0, ItemRole::FileDownloadState);
        setButton(fileButton(row), QStringLiteral("/icons/flag.png"), tr("Go to File"));
    }
}

void CPlaybackRecordList::onUpdateDownloadFileState(long device, int channel, QByteArray name, int state)
{
    const QString fileName = QString::fromUtf8(name);
    qCDebug(lcDownload) << "download of" << fileName << "from device" << device << "channel" << channel << "state"
                        << state;
    // Just these two states end a job here; others are logged and ignored.
    if (state != -1 && state != -2)
        return;
    m_fileJobs.remove(jobKey(device, channel, fileName));
    // State -1 is handled at the first matching row. State -2 goes on through further rows with
    // the same key until one is in state 0.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem* item = rowItem(row);
        if (item->data(ItemRole::RecordDevice).toLongLong() != device
            || item->data(ItemRole::RecordChannel).toInt() != channel
            || item->data(ItemRole::RecordFileName).toString() != fileName)
            continue;
        if (state == -1) {
            item->setData(-1, ItemRole::FileDownloadState);
            setButton(fileButton(row), QStringLiteral("/icons/download.png"), tr("Download"));
            FancyMessageBox::showMessage(tr("The current channel is being downloaded, please waiting!"));
            return;
        }
        if (item->data(ItemRole::FileDownloadState).toInt() == 0)
            return;
        item->setData(-1, ItemRole::FileDownloadState);
        setProgress(row, 0);
        setButton(fileButton(row), QStringLiteral("/icons/download.png"), tr("Download"));
    }
}

void CPlaybackRecordList::onTimeDownloadBtnClicked(int row)
{
    const QStandardItem* item = rowItem(row);
    if (!item)
        return;
    // The state is 0 when idle, 1 while running and 2 when finished with a file to show.
    const int state = item->data(ItemRole::TimeDownloadState).toInt();
    if (state == 1) {
        FancyMessageBox::showMessage(tr("the record is downloading, please wait a moment"));
        return;
    }
    if (state == 2) {
        CDownloadByTimeFinishedDialog finished(this);
        finished.exec();
        if (finished.choice() == CDownloadByTimeFinishedDialog::OpenFilePath)
            reveal(timeDownloadPath(item->data(ItemRole::TimeDownloadFile).toString()));
        // Only the choice to continue goes on to a new download; closing the dialog without a
        // button leaves None and ends here too.
        if (finished.choice() != CDownloadByTimeFinishedDialog::ContinueDownload)
            return;
    }
    if (isBusy()) {
        FancyMessageBox::showMessage(tr("the record is downloading, please wait a moment"));
        return;
    }
    startTimeDownload(row);
}

void CPlaybackRecordList::startTimeDownload(int row)
{
    // The record is a copy, so the dialog does not depend on the row staying in the list.
    const Pelk_RecordInfo record = recordOfRow(row);
    m_recordSpan = record.endTime - record.beginTime;
    CDownloadByTimeDialog dialog(record, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The row may have gone while the dialog ran (a search result cleared the list).
    QStandardItem* item = rowItem(row);
    if (!item)
        return;
    const QString fileName = item->data(ItemRole::RecordFileName).toString();
    const Pelk_DownloadByTimeInfo request =
        CDownloadByTimeDialog::buildRequest(record, fileName, dialog.beginTime(), dialog.endTime());
    item->setData(1, ItemRole::TimeDownloadState);
    // This span and m_recordSpan are held once for the whole list, not per row, and stageIcon
    // divides its stages by them. From 10:00 to 10:15 the span is 900 seconds.
    m_requestedSpan = dialog.endTime().toSecsSinceEpoch() - dialog.beginTime().toSecsSinceEpoch();
    const int result = logic()->downloadByTime(request);
    // A result of 0 or less means nothing was started, so the running mark is taken back and no
    // job is recorded.
    if (result <= 0) {
        item->setData(0, ItemRole::TimeDownloadState);
        FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
        return;
    }
    m_timeJobs.insert(jobKey(record.deviceId, record.channel, fileName));
}

QString CPlaybackRecordList::timeDownloadPath(const QString& written) const
{
    // The library reports the written file by its path or by its name in the download folder.
    const QFileInfo info(written);
    if (info.isAbsolute())
        return QDir::cleanPath(written);
    // Only the file name of a relative path is used: "sub/a.mp4" with download folder "/rec" gives
    // "/rec/a.mp4".
    return QDir::cleanPath(logic()->getDownloadPath() + QLatin1Char('/') + info.fileName());
}

void CPlaybackRecordList::onDownloadByTimePosChanged(long device, int channel, int, QString written, QString name,
                                                     long pos)
{
    // Reports before the first real progress change neither the state nor the icon.
    if (pos <= 0)
        return;
    if (pos >= kFinished)
        m_timeJobs.remove(jobKey(device, channel, name));
    const int row = findRow(device, channel, name);
    if (row < 0)
        return;
    QStandardItem* item = rowItem(row);
    if (pos < kFinished) {
        item->setData(1, ItemRole::TimeDownloadState);
    } else {
        // The written file is kept with state 2 because the finished dialog's first choice reads
        // it to show the file.
        item->setData(written, ItemRole::TimeDownloadFile);
        item->setData(2, ItemRole::TimeDownloadState);
    }
    if (QToolButton* button = timeButton(row))
        button->setIcon(rowIcon(stageIcon(pos, m_requestedSpan, m_recordSpan)));
}

void CPlaybackRecordList::onDownloadByTimeState(long device, int channel, QString name, int state)
{
    const int row = findRow(device, channel, name);
    // A finished row ignores later states; its job was already removed by the final position
    // report.
    if (row >= 0 && rowItem(row)->data(ItemRole::TimeDownloadState).toInt() == 2)
        return;
    // Removed even when no row is found, or a cleared list would leave the job recorded.
    if (state == -1 || state == -2)
        m_timeJobs.remove(jobKey(device, channel, name));
    if (row < 0)
        return;
    // Any state reported for an unfinished row clears the running mark; the next position from 1
    // to 999 sets it again.
    rowItem(row)->setData(0, ItemRole::TimeDownloadState);
    if (state == -1) {
        setButton(timeButton(row), QStringLiteral("/icons/TimeDownload.png"), tr("Download"));
        FancyMessageBox::showMessage(tr("The current channel is being downloaded, please waiting!"));
    } else if (state == -2) {
        // Ended before its end: the stage icon of the part done would read as a download running.
        setButton(timeButton(row), QStringLiteral("/icons/TimeDownload.png"), tr("Time Download"));
    }
}

// The window index is not used; the selected row decides what is played.
void CPlaybackRecordList::onPlayRecord(int)
{
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select a record file!"));
        emit playbackStoped(true);
        emit playbackPaused(true);
        return;
    }
    emit playRecords({recordOfRow(selected.first().row(), true)});
}

void CPlaybackRecordList::onPlayOrPause(int nIndex)
{
    // The facade expects a window number: with base 100, index 2 becomes 102. Speed changes below
    // convert the same way, while stop and next frame already receive the number.
    logic()->pasuePlayback(nIndex + windowBase());
}
void CPlaybackRecordList::StopPlayback(int nIndex)
{
    logic()->stopPlayback(nIndex);
}
// Stepping back a frame does nothing in this view.
void CPlaybackRecordList::onPreFrame(int) {}
void CPlaybackRecordList::onNextFrame(int nIndex)
{
    logic()->playbackNextFrame(nIndex);
}
void CPlaybackRecordList::onPlaybackFasted(int nIndex)
{
    logic()->fastPlayback(nIndex + windowBase());
}
void CPlaybackRecordList::onPlaybackSlowed(int nIndex)
{
    logic()->slowPlayback(nIndex + windowBase());
}
