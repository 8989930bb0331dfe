/*
 * Shows a channel's record settings and puts the operator's edits back into the page's block. A
 * reply fills the widgets and the week schedule, then the guard, which keeps what each field
 * showed. Apply and OK run checkAndSave() and, if nothing is refused, storeAndSend(), which stores
 * the schedule and the edited fields before the base class takes over the save. onSaveConfig()
 * goes straight to storeAndSend(). Storing needs a loaded block, so a reply has to come before any
 * edit can be saved.
 */
#include "CRecordConfig.h"

#include "CWeekSchedule.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/framework/PageButtons.h"
#include "widgets/FancyMessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CRecordConfig::CRecordConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CRecordConfig"));
    // The buffer is set up before the widgets because the schedule below is handed block() and
    // blockSize() as they stand when it is made.
    setConfigBuffer<char>(cfg::IdRecord, nullptr, cfg::blockSize(cfg::IdRecord));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 20);
    layout->setSpacing(12);

    auto* storage = new QHBoxLayout;
    // Each row points at the member it fills, so one loop makes all three boxes. The object names
    // double as the guard's keys in onUpdateConfig() and storeAndSend(), so they must stay
    // distinct.
    const struct {
        QCheckBox** box;
        const char* name;
        const char* text;
    } boxes[] = {{&m_reduce, "checkBoxEnableReduce", QT_TR_NOOP("Redundancy")},
                 {&m_sd, "checkBoxEnableSD", QT_TR_NOOP("SD")},
                 {&m_usb, "checkBoxEnableUSB", QT_TR_NOOP("USB")}};
    for (const auto& b : boxes) {
        *b.box = new QCheckBox(tr(b.text), this);
        (*b.box)->setObjectName(QString::fromLatin1(b.name));
        storage->addWidget(*b.box);
    }
    storage->addStretch();
    layout->addLayout(storage);

    auto* lengths = new QGridLayout;
    const struct {
        QLineEdit** edit;
        const char* name;
        const char* label;
        const char* labelName;
        const char* unit;
        const char* unitName;
        int max;
    } edits[] = {{&m_recordLen, "lineEditRecordLen", QT_TR_NOOP("RecordLen"), "labelRecordLen", QT_TR_NOOP("Minute"),
                  "labelMinter", 120},
                 {&m_preRecord, "lineEditPreRecord", QT_TR_NOOP("PreRecord"), "labelPreRecord", QT_TR_NOOP("Second"),
                  "labelSecond", 30}};
    // The bound is the number of rows in edits and has to grow with it. The validator starts at 0
    // for both fields, so a typed record length of 0 is accepted here and refused only in
    // checkAndSave().
    for (int row = 0; row < 2; ++row) {
        const auto& e = edits[row];
        auto* label = new QLabel(tr(e.label), this);
        label->setObjectName(QString::fromLatin1(e.labelName));
        *e.edit = new QLineEdit(this);
        (*e.edit)->setObjectName(QString::fromLatin1(e.name));
        (*e.edit)->setMaximumWidth(80);
        (*e.edit)->setContextMenuPolicy(Qt::NoContextMenu);
        (*e.edit)->setValidator(new QIntValidator(0, e.max, *e.edit));
        auto* unit = new QLabel(tr(e.unit), this);
        unit->setObjectName(QString::fromLatin1(e.unitName));
        lengths->addWidget(label, row, 0);
        lengths->addWidget(*e.edit, row, 1);
        lengths->addWidget(unit, row, 2);
    }
    lengths->setColumnStretch(3, 1);
    layout->addLayout(lengths);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(15);
    // The schedule works on this page's own block at the three offsets given, so its sections and
    // the page's fields go out in one save.
    m_schedule = new CWeekSchedule(this, block(), blockSize(), grid, 0, CFG_OFFSET(Record, schedule),
                                   CFG_OFFSET(Record, triggers), CFG_OFFSET(Record, recordMode));
    grid->setColumnStretch(8, 1);
    layout->addWidget(m_schedule->modeRow());
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(
        pagebuttons::build(this, &CRecordConfig::onApply, &CRecordConfig::onOK, &CRecordConfig::returnToMainPanel));
}

void CRecordConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    // A reply that is not accepted leaves widgets and guard as they were, so edits in progress
    // survive it.
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    // What a later reply offers shows again: the page serves every device and channel.
    m_schedule->setAlarmOffered(fields.flag(CFG_OFFSET(Record, alarmOffered)));
    // A switch that is not offered is only hidden: it is still filled and remembered below, so a
    // save finds it unedited and leaves its flag in the block alone.
    m_sd->setVisible(fields.flag(CFG_OFFSET(Record, sdOffered)));
    m_usb->setVisible(fields.flag(CFG_OFFSET(Record, usbOffered)));
    m_schedule->load();
    m_reduce->setChecked(fields.flag(CFG_OFFSET(Record, redundancy)));
    m_sd->setChecked(fields.flag(CFG_OFFSET(Record, sdOn)));
    m_usb->setChecked(fields.flag(CFG_OFFSET(Record, usbOn)));
    m_recordLen->setText(QString::number(fields.int32(CFG_OFFSET(Record, recordMinutes))));
    m_preRecord->setText(QString::number(fields.int32(CFG_OFFSET(Record, preRecordSeconds))));
    // Refilled after the widgets, since it keeps what they now show; older entries belong to an
    // earlier reply. setText() does not enforce the validator, so a device value of 200 minutes
    // shows as "200", is remembered as "200" and counts as unedited.
    m_guard.clear();
    for (QCheckBox* box : {m_reduce, m_sd, m_usb})
        m_guard.remember(box->objectName(), box->isChecked());
    for (QLineEdit* edit : {m_recordLen, m_preRecord})
        m_guard.remember(edit->objectName(), edit->text());
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CRecordConfig::onSaveConfig()
{
    storeAndSend();
}

bool CRecordConfig::storeAndSend()
{
    // With no loaded block there is nothing to store into, so the base class alone handles the
    // save. The true answer means that no check refused, and lets onOK() close the page.
    if (!blockLoaded()) {
        CConfigPageBase::onSaveConfig();
        return true;
    }
    // Asked first: when the schedule refuses, none of the page's own flags or numbers has been
    // written to the block yet.
    if (!m_schedule->storeForSave())
        return false;
    CBlockFields fields(block(), blockSize());
    const struct {
        QCheckBox* box;
        int at;
    } flags[] = {{m_reduce, CFG_OFFSET(Record, redundancy)},
                 {m_sd, CFG_OFFSET(Record, sdOn)},
                 {m_usb, CFG_OFFSET(Record, usbOn)}};
    for (const auto& f : flags)
        if (m_guard.changed(f.box->objectName(), f.box->isChecked()))
            fields.setFlag(f.at, f.box->isChecked());
    const struct {
        QLineEdit* edit;
        int at;
    } numbers[] = {{m_recordLen, CFG_OFFSET(Record, recordMinutes)},
                   {m_preRecord, CFG_OFFSET(Record, preRecordSeconds)}};
    // Only edited fields are written. A length changed from "60" to "45" stores 45, while an
    // untouched pre-record time keeps the integer already in the block.
    for (const auto& n : numbers)
        if (m_guard.changed(n.edit->objectName(), n.edit->text()))
            fields.setInt32(n.at, n.edit->text().toInt());
    CConfigPageBase::onSaveConfig();
    return true;
}

bool CRecordConfig::checkAndSave()
{
    const QString length = m_recordLen->text();
    if (length.isEmpty()) {
        FancyMessageBox::showMessage(tr("record length can't empty"));
        return false;
    }
    // Neither this check nor the one above asks the guard, so both also apply to a length the
    // operator did not touch. "000" counts as zero too.
    if (length.toInt() == 0) {
        FancyMessageBox::showMessage(tr("record length can't equal zero"));
        return false;
    }
    // The validators let a number of as many digits as the top one through (999 for 120): an
    // edited value outside the field's range is refused by name. A device's own value goes back
    // as it came.
    const struct {
        QLineEdit* edit;
        const char* name;
        int min, max;
    } ranges[] = {{m_recordLen, QT_TR_NOOP("RecordLen"), 1, 120}, {m_preRecord, QT_TR_NOOP("PreRecord"), 0, 30}};
    // A pre-record time changed from "5" to "45" is above 30 and refused; changed to "0" it
    // passes, as only the record length starts at 1. The first refusal ends the loop, so the
    // operator gets one message at a time.
    for (const auto& r : ranges) {
        if (!m_guard.differs(r.edit->objectName(), r.edit->text()))
            continue;
        // An emptied field is no number: it was sent as 0 and reported a success.
        if (r.edit->text().trimmed().isEmpty()) {
            FancyMessageBox::showMessage(tr("%1 must not be empty").arg(tr(r.name)));
            return false;
        }
        const int value = r.edit->text().toInt();
        if (value < r.min || value > r.max) {
            FancyMessageBox::showMessage(tr("%1 must be a number from %2 to %3").arg(tr(r.name)).arg(r.min).arg(r.max));
            return false;
        }
    }
    // The block is first touched here, so a refusal above leaves it as it was.
    return storeAndSend();
}

// The answer is dropped because Apply keeps the page open either way, and a refused check has
// already shown its message.
void CRecordConfig::onApply()
{
    checkAndSave();
}

void CRecordConfig::onOK()
{
    // A refused save keeps the page open with the operator's edits.
    if (checkAndSave())
        emit returnToMainPanel();
}
