/*
 * Edits the recording settings: space to keep free, file length, overwriting, alarm recording time
 * and the volumes to record on. Each show lists the volumes into m_disks and then fills the fields
 * and the table from CAppSettings and that list. The OK button checks the fields, compares the
 * reserve with the free space in m_disks, and only then writes everything back to CAppSettings.
 * The chosen volumes are kept as one text of root paths joined by commas.
 */
#include "recordplan/CRecordPlanDiskSetWidget.h"
#include "recordplan/NamedLabel.h"

#include "recordplan/CenteredTextItem.h"
#include "recordplan/CStorageVolumes.h"
#include "ground/CAppSettings.h"
#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <climits>

// Builds the controls only; their values come with the first show.
CRecordPlanDiskSetWidget::CRecordPlanDiskSetWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CRecordPlanDiskSetWidget"));
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_3"));
    outer->setSpacing(10);
    outer->setContentsMargins(20, 20, 20, 20);

    auto* settings = new QGridLayout;
    settings->setObjectName(QStringLiteral("gridLayout_2"));
    settings->setSpacing(6);
    settings->addWidget(namedLabel(tr("Disk Reserve Space:"), "labelDiskReserveSpace", this), 0, 0);
    m_lineEditDiskReserveSpace = new QLineEdit(this);
    m_lineEditDiskReserveSpace->setObjectName(QStringLiteral("lineEditDiskReserveSpace"));
    settings->addWidget(m_lineEditDiskReserveSpace, 0, 1);
    settings->addWidget(namedLabel(tr("GB"), "label", this), 0, 2);
    // Columns 3, 7 and 9 hold no widget. Their stretch shares out the spare width between the four
    // groups of settings.
    settings->setColumnStretch(3, 1);
    settings->addWidget(namedLabel(tr("File Packet Time:"), "labelPackageTime", this), 0, 4);
    m_lineEditPackageTime = new QLineEdit(this);
    m_lineEditPackageTime->setObjectName(QStringLiteral("lineEditPackageTime"));
    settings->addWidget(m_lineEditPackageTime, 0, 5);
    settings->addWidget(namedLabel(tr("Min"), "label_2", this), 0, 6);
    settings->setColumnStretch(7, 1);
    m_checkBoxOverwrite = new QCheckBox(tr("Overwrite"), this);
    m_checkBoxOverwrite->setObjectName(QStringLiteral("checkBoxOverwrite"));
    settings->addWidget(m_checkBoxOverwrite, 0, 8);
    settings->setColumnStretch(9, 1);
    settings->addWidget(namedLabel(tr("Alarm Record Time"), "labelAlarmRecordTime", this), 0, 10);
    m_lineEditAlarmRecordTime = new QLineEdit(this);
    m_lineEditAlarmRecordTime->setObjectName(QStringLiteral("lineEditAlarmRecordTime"));
    m_lineEditAlarmRecordTime->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_lineEditAlarmRecordTime->setMinimumWidth(25);
    m_lineEditAlarmRecordTime->setMaximumWidth(35);
    m_lineEditAlarmRecordTime->setFixedHeight(25);
    settings->addWidget(m_lineEditAlarmRecordTime, 0, 11);
    settings->addWidget(namedLabel(tr("s"), "labelTme", this), 0, 12);
    outer->addLayout(settings, 0, 0);

    m_model = new QStandardItemModel(0, ColumnCount, this);
    m_model->setHorizontalHeaderLabels({QString(), tr("Disk No."), tr("Total Capacity(GB)"), tr("Used Capacity(GB)"),
                                        tr("Remaining Capacity(GB)"), tr("Remaining Percentage(%)")});
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewDisk"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    const int widths[ColumnCount] = {30, 70, 180, 180, 180, 180};
    // Each column at least as wide as its heading in the language shown ("Festplatte Nr.").
    for (int column = 0; column < ColumnCount; ++column)
        m_table->setColumnWidth(column, qMax(widths[column], m_table->horizontalHeader()->sectionSizeHint(column)));
    m_table->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(m_table, 1, 0);

    auto* buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout"));
    buttons->setSpacing(6);
    buttons->setColumnStretch(0, 1);
    m_toolButtonOK = new QToolButton(this);
    m_toolButtonOK->setObjectName(QStringLiteral("toolButtonOK"));
    m_toolButtonOK->setText(tr("OK"));
    m_toolButtonOK->setFixedSize(75, 25);
    buttons->addWidget(m_toolButtonOK, 0, 1);
    buttons->setColumnStretch(2, 1);
    outer->addLayout(buttons, 2, 0);
    connect(m_toolButtonOK, &QToolButton::clicked, this, &CRecordPlanDiskSetWidget::onBtnSave);
}

// Volumes are listed first because fillPage() makes its rows from m_disks. Both run at every show,
// so free space is up to date and edits that were not saved are replaced by the stored settings.
void CRecordPlanDiskSetWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    testDrives();
    fillPage();
}

// Replaces the whole list. The sizes are kept in GiB, the unit of the reserve field they are
// compared with.
void CRecordPlanDiskSetWidget::testDrives()
{
    m_disks.clear();
    for (const CStorageVolume& volume : CStorageVolumes::list()) {
        Disk disk;
        disk.system = volume.system;
        disk.root = volume.root;
        disk.total = CStorageVolumes::gib(volume.totalBytes);
        disk.remaining = CStorageVolumes::gib(volume.freeBytes);
        // Worked out from bytes and held at 0 or above should more be reported free than the
        // total. As each figure is converted separately, used and remaining need not add up
        // exactly to the total.
        disk.used = CStorageVolumes::gib(std::max<qint64>(0, volume.totalBytes - volume.freeBytes));
        m_disks.append(disk);
    }
}

// Clears the rows first, since the page is filled again at every show.
void CRecordPlanDiskSetWidget::fillPage()
{
    m_model->removeRows(0, m_model->rowCount());
    m_lineEditDiskReserveSpace->setText(QStringLiteral("%1").arg(CAppSettings::getDiskReserveSpace()));
    m_lineEditPackageTime->setText(QStringLiteral("%1").arg(CAppSettings::getFilePacketTime()));
    m_checkBoxOverwrite->setChecked(CAppSettings::getOverWrite());
    m_lineEditAlarmRecordTime->setText(QStringLiteral("%1").arg(CAppSettings::getAlarmRecordDelayTime()));
    // Takes apart what onBtnSave() joined: "/mnt/a,/mnt/b" gives two roots, each compared as a
    // whole with a volume's root. A stored root that is not listed now gets no row, so the next
    // save leaves it out.
    const QStringList chosen = CAppSettings::getDiskNo().split(QLatin1Char(','));
    for (const Disk& disk : m_disks) {
        auto* check = new QStandardItem;
        check->setCheckable(true);
        check->setEditable(false);
        // The system volume is listed for its capacities but never chosen for recordings.
        check->setCheckState(!disk.system && chosen.contains(disk.root) ? Qt::Checked : Qt::Unchecked);
        check->setEnabled(!disk.system);
        // A volume under one GiB has a total of 0: its share is shown as 0.
        const qint64 percent = disk.total > 0 ? disk.remaining * 100 / disk.total : 0;
        // The percentage is a whole number rounded down: 50 of 200 GiB shows 25, 1 of 3 shows 33.
        // The root cell is more than display, as onBtnSave() reads the path back from it.
        m_model->appendRow({check, CenteredTextItem(disk.root), CenteredTextItem(QString::number(disk.total)),
                            CenteredTextItem(QString::number(disk.used)),
                            CenteredTextItem(QString::number(disk.remaining)),
                            CenteredTextItem(QString::number(percent))});
    }
}

// Accepts whole numbers from 0 to INT_MAX, with spaces around them ignored: " 15 " gives 15, while
// an empty text, "1.5" and 2147483648 are refused with a message. `*value` is written only on
// success. Reading into 64 bits first lets the range be checked before the cast to int.
bool CRecordPlanDiskSetWidget::readField(QLineEdit* field, const QString& name, int* value) const
{
    bool ok = false;
    const qulonglong number = field->text().trimmed().toULongLong(&ok);
    if (!ok || number > static_cast<qulonglong>(INT_MAX)) {
        FancyMessageBox::showMessage(tr("%1 must be a whole number of 0 or more").arg(name));
        return false;
    }
    *value = static_cast<int>(number);
    return true;
}

// All checks and the question come before the first setter, so a refused field or a "No" leaves
// every stored setting as it was. Reading stops at the first bad field, so one message appears at
// a time.
void CRecordPlanDiskSetWidget::onBtnSave()
{
    int reserve = 0;
    int packageTime = 0;
    int alarmTime = 0;
    // A text that is no number is refused with the field's name, instead of being stored as 0.
    if (!readField(m_lineEditDiskReserveSpace, tr("Disk Reserve Space"), &reserve)
        || !readField(m_lineEditPackageTime, tr("File Packet Time"), &packageTime)
        || !readField(m_lineEditAlarmRecordTime, tr("Alarm Record Time"), &alarmTime))
        return;
    // A disk counts as too small when its free space does not exceed the reserve. With a reserve
    // of 50, disks with 40 and 50 free both count and the question is asked; with 40 and 51 it is
    // not. The system volume is counted too, and an empty list also leads to the question, as 0
    // equals 0.
    int tooSmall = 0;
    for (const Disk& disk : m_disks)
        if (disk.remaining <= reserve)
            ++tooSmall;
    if (tooSmall == m_disks.size()
        && CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                 tr("The space is more than every disk space!Sure to Save?"), tr("Yes"), tr("No"))
            != 0)
        return;
    CAppSettings::setDiskReserveSpace(reserve);
    CAppSettings::setFilePacketTime(packageTime);
    CAppSettings::setOverWrite(m_checkBoxOverwrite->isChecked());
    CAppSettings::setAlarmRecordDelayTime(alarmTime);
    // Collects the ticked roots in table order. Disabled rows are passed over, which keeps the
    // system volume out of the stored choice.
    QStringList roots;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->item(row, CheckColumn)->checkState() == Qt::Checked
            && m_model->item(row, CheckColumn)->isEnabled())
            roots << m_model->item(row, RootColumn)->text();
    CAppSettings::setDiskNo(roots.join(QLatin1Char(',')));
}
