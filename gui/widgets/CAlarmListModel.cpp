/*
 * Turns alarm reports into rows of a standard item model and counts those not yet processed. A
 * report arrives through the notifier's signal and becomes the last row, and listeners are told
 * the new totals; marking and clearing rows adjust the same count. The count is kept by hand, so
 * it must change together with the flag in a row's status cell. That flag, not the cell's text,
 * decides whether a row is processed.
 */
#include "widgets/CAlarmListModel.h"

#include "widgets/ItemRoles.h"

#include "ground/AlarmKinds.h"
#include "ground/AlarmState.h"
#include "ground/CAppSettings.h"
#include "ground/CLogicSignals.h"
#include "ground/FieldText.h"
#include "ground/IDeviceListLogic.h"

#include <QStandardItemModel>

#include <optional>

namespace {

// Gives the word that follows the alarm type. The status is tested first, so an ending disk alarm
// reads "Stop" too.
QString alarmStateText(int type, int status)
{
    if (!AlarmState::starts(status))
        return CAlarmListModel::tr("Stop");
    const std::optional<Pelk_AlarmKind> kind = Pelk_AlarmKindOf(type);
    // The trailing space is part of the translation key: "Happen " and "Happen" are separate
    // entries, and trimming it would look up the other one.
    if (!kind)
        return CAlarmListModel::tr("Happen ");
    switch (*kind) {
    // A full or failing disk is a state, not an event: its type says it all ("Disk Full").
    case Pelk_AlarmKind::DiskFull:
    case Pelk_AlarmKind::DiskError:
        return QString();
    case Pelk_AlarmKind::Input:
        return CAlarmListModel::tr("Happen");
    case Pelk_AlarmKind::VideoLoss:
    case Pelk_AlarmKind::Motion:
    case Pelk_AlarmKind::VideoAnalysis:
    case Pelk_AlarmKind::CameraMasking:
        return CAlarmListModel::tr("Happen ");
    }
    // Reached only by a value outside the cases above. Without a default label the compiler can
    // warn about a kind left out.
    return CAlarmListModel::tr("Happen ");
}

void paintStatus(QStandardItem* item, bool processed)
{
    item->setForeground(QBrush(processed ? QColor(0x00, 0x00, 0x00) : QColor(0xFF, 0xFF, 0xFF)));
    item->setBackground(QBrush(processed ? QColor(0xDB, 0xDD, 0xE1) : QColor(0xFF, 0x00, 0x00)));
}

} // namespace

CAlarmListModel::CAlarmListModel(IDeviceListLogic* logic, QObject* parent)
    : QObject(parent), m_logic(logic), m_model(new QStandardItemModel(this))
{
    m_model->setHorizontalHeaderLabels(
        {tr("No."), tr("Processing Status"), tr("Alarm Type"), tr("Time"), tr("Device"), tr("Channel")});
    if (CLogicSignals* source = m_logic.notifier()) {
        // Registered by name so that the record can also pass through a queued connection.
        qRegisterMetaType<Pelk_LogInfo>("Pelk_LogInfo");
        connect(source, &CLogicSignals::alarmInfo, this, &CAlarmListModel::onAlarmInfo);
    }
}

void CAlarmListModel::onAlarmInfo(Pelk_LogInfo info)
{
    // At the limit the whole list goes, not just its oldest row: with a limit of 500, the 501st
    // report becomes row number 1.
    if (m_model->rowCount() >= CAppSettings::maxAlarmInfoNum())
        onClearList();
    const int n = m_model->rowCount();
    ++m_unprocessed;
    // Sent before the row is inserted, so a directly connected slot should use the arguments: the
    // model still has n rows.
    emit updateUnprocessedAlarmNum(n + 1, m_unprocessed);

    QStandardItem* status = ModelCells::readOnly(ModelCells::centred(tr("Unprocessed")));
    status->setData(false, ItemRole::Processed);
    paintStatus(status, false);
    const QString time = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", info.year, info.month, info.day, info.hour,
                                           info.minute, info.second);
    QString device;
    Pelk_DeviceInfo record;
    if (info.DeviceID > 0 && m_logic.readDevice(info.DeviceID, record))
        device = FieldText::read(record.Name);
    // This client's own disk alarm names its disk where a device's would name the device.
    else if (info.DeviceID == 0
             && (Pelk_AlarmKindOf(info.SubLogType) == Pelk_AlarmKind::DiskFull
                 || Pelk_AlarmKindOf(info.SubLogType) == Pelk_AlarmKind::DiskError))
        device = FieldText::read(info.Info);
    const QString state = alarmStateText(info.SubLogType, info.Status);
    const QString kind = AlarmKinds::listText(info.SubLogType);
    // Channels count from 0 in the report and from 1 in the list; a negative one leaves the cell
    // empty. The status must stay in column 1, where setAlarmStatus looks for it.
    m_model->insertRow(n,
                       {ModelCells::centred(QString::number(n + 1)), status,
                        ModelCells::centred(state.isEmpty() ? kind : QStringLiteral("%1 %2").arg(kind, state)),
                        ModelCells::centred(time), ModelCells::centred(device),
                        ModelCells::centred(info.ChannelID >= 0 ? QString::number(info.ChannelID + 1) : QString())});
}

// Emits nothing itself, so that marking the whole list ends in a single signal from the caller.
void CAlarmListModel::setAlarmStatus(int row, bool processed)
{
    QStandardItem* status = m_model->item(row, 1);
    if (!status)
        return;
    status->setText(processed ? tr("Processed") : tr("Unprocessed"));
    status->setTextAlignment(Qt::AlignCenter);
    // A row marked twice must be counted once, so an unchanged flag leaves the count alone.
    if (status->data(ItemRole::Processed).toBool() == processed)
        return;
    status->setData(processed, ItemRole::Processed);
    paintStatus(status, processed);
    m_unprocessed += processed ? -1 : 1;
}

void CAlarmListModel::onProcessSatusChanged(int row, bool processed)
{
    if (row == -1) {
        for (int each = 0; each < m_model->rowCount(); ++each)
            setAlarmStatus(each, processed);
    } else if (row >= 0 && row < m_model->rowCount()) {
        setAlarmStatus(row, processed);
    }
    emit updateUnprocessedAlarmNum(m_model->rowCount(), m_unprocessed);
}

void CAlarmListModel::onClearList()
{
    // Unlike QStandardItemModel::clear, removeRows keeps the header labels.
    m_model->removeRows(0, m_model->rowCount());
    m_unprocessed = 0;
    emit updateUnprocessedAlarmNum(0, 0);
}
