/*
 * Lets the operator pick categories of device settings and asks the device to restore those to
 * their defaults. A reply decides which of three categories are shown and clears the ticks; a save
 * asks for confirmation, writes one flag per category into the block and leaves the rest to the
 * base class. The All Default box and the category boxes drive each other: a click on it sets them
 * all, and each change of a category comes back through categoryChanged() to keep it in step.
 */
#include "CResumeDefaultConfig.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

CResumeDefaultConfig::CResumeDefaultConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CResumeDefaultConfig"));
    setConfigBuffer<char>(cfg::IdResumeDefault, nullptr, cfg::blockSize(cfg::IdResumeDefault));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 30);
    auto* label = new QLabel(tr("Please select the items you want to restore default!"), this);
    label->setObjectName(QStringLiteral("label"));
    layout->addWidget(label);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    m_all = new QCheckBox(tr("All Default"), this);
    m_all->setObjectName(QStringLiteral("checkBoxAllDefault"));
    grid->addWidget(m_all, 0, 0);
    // The rows may stand in any order, since each box is stored under its category. A new category
    // needs a row here: the array is sized by CategoryCount, so a missing one would be zero-filled
    // and leave null text and slot pointers.
    const struct {
        Category category;
        const char* name;
        const char* text;
        int row, column;
        void (CResumeDefaultConfig::*slot)(int);
    } boxes[CategoryCount] = {
        // clang-format off
        {General, "checkBoxGeneralConfig", QT_TR_NOOP("General Config"), 1, 0, &CResumeDefaultConfig::onStateChangedGeneralConfig},
        {Encode, "checkBoxEncodeConfig", QT_TR_NOOP("Encode Config"), 1, 1, &CResumeDefaultConfig::onStateChangedEncodeConfig},
        {Record, "checkBoxRecordConfig", QT_TR_NOOP("Record Config"), 2, 0, &CResumeDefaultConfig::onStateChangedRecordConfig},
        {Alarm, "checkBoxAlarmConfig", QT_TR_NOOP("Alarm Config"), 2, 1, &CResumeDefaultConfig::onStateChangedAlarmConfig},
        {NetCommon, "checkBoxNetCommonConfig", QT_TR_NOOP("Network Config"), 3, 0, &CResumeDefaultConfig::onStateChangedNetCommonConfig},
        {NetService, "checkBoxNetService", QT_TR_NOOP("Network Service"), 3, 1, &CResumeDefaultConfig::onStateChangedNetService},
        {Display, "checkBoxDisplayConfig", QT_TR_NOOP("Display Config"), 4, 0, &CResumeDefaultConfig::onStateChangedDisplayConfig},
        {UserManager, "checkBoxUserManager", QT_TR_NOOP("User Manager"), 4, 1, &CResumeDefaultConfig::onStateChangedUserManager},
        {Common, "checkBoxCommConfig", QT_TR_NOOP("Common Config"), 5, 0, &CResumeDefaultConfig::onStateChangedCommConfig},
        {CameraPara, "checkBoxCameraPara", QT_TR_NOOP("Camera Parameter"), 5, 1, &CResumeDefaultConfig::onStateChangedCameraPara},
        // clang-format on
    };
    for (const auto& b : boxes) {
        auto* box = new QCheckBox(tr(b.text), this);
        box->setObjectName(QString::fromLatin1(b.name));
        grid->addWidget(box, b.row, b.column);
        m_boxes[b.category] = box;
    }
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addStretch();
    // clicked comes only from the operator, not from setChecked(), so when categoryChanged() ticks
    // or unticks this box the change does not spread to the categories. The category boxes use
    // stateChanged, which also reports changes made by code.
    connect(m_all, &QCheckBox::clicked, this, &CResumeDefaultConfig::onStateChangedAllDefault);
    for (const auto& b : boxes)
        connect(m_boxes[b.category], &QCheckBox::stateChanged, this, b.slot);
}

void CResumeDefaultConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const CBlockFields f(block(), blockSize());
    // Three flags in a row: the first shows Common, the next CameraPara, the third Encode. The
    // other categories are shown whatever the reply says.
    const int offered = CFG_OFFSET(ResumeDefault, offered);
    m_boxes[Common]->setVisible(f.flag(offered));
    m_boxes[CameraPara]->setVisible(f.flag(offered + 1));
    m_boxes[Encode]->setVisible(f.flag(offered + 2));
    // Ticks made before this reply must not carry over to the device or state it describes, so
    // each load starts with nothing chosen.
    onStateChangedAllDefault(false);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CResumeDefaultConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // Defaults overwrite the device's settings for good: a chosen category is restored only once
    // the operator has said yes. Nothing chosen sends nothing: an empty restore changes nothing
    // on the device and would still be reported as a success.
    bool chosen = false;
    for (const QCheckBox* box : m_boxes)
        chosen = chosen || box->isChecked();
    if (!chosen) {
        FancyMessageBox::showMessage(tr("Please select the items you want to restore default!"));
        return;
    }
    // Only 0, the first button "Yes", goes on. The block is written after this point, so a
    // declined question leaves its restore flags unchanged.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                              tr("The chosen settings of the device will be restored to their defaults. Continue?"),
                              tr("Yes"), tr("No"))
        != 0)
        return;
    CBlockFields f(block(), blockSize());
    // The category's number is its place in the block: c = 3 goes to restore + 3. Reordering the
    // categories would therefore restore the wrong settings. Unticked ones are written as well,
    // which clears flags left by an earlier restore.
    for (int c = 0; c < CategoryCount; ++c)
        f.setFlag(CFG_OFFSET(ResumeDefault, restore) + c, m_boxes[c]->isChecked());
    CConfigPageBase::onSaveConfig();
}

// Each box that really changes calls categoryChanged() before the next is set. The loop uses its
// own copy of the wanted state, so what happens to All Default meanwhile cannot alter the boxes
// still to come.
void CResumeDefaultConfig::onStateChangedAllDefault(bool checked)
{
    for (QCheckBox* box : m_boxes)
        box->setChecked(checked);
}

// Brings All Default in line after one category changed: a single unticked box clears it, and it
// is ticked once the last missing box is. The blocker keeps these changes silent, so even a
// handler on its stateChanged would not turn one unticked category into all of them unticked.
void CResumeDefaultConfig::categoryChanged(int state)
{
    const QSignalBlocker blocker(m_all);
    if (state != Qt::Checked) {
        m_all->setChecked(false);
        return;
    }
    // With some boxes still unticked, All Default is left as it is. After a click on it the first
    // box arrives here while the others are still off; only the last one finds all ticked, and by
    // then setting it changes nothing.
    bool all = true;
    for (QCheckBox* box : m_boxes)
        all = all && box->isChecked();
    if (all)
        m_all->setChecked(true);
}

// This slot and the others like it pass on just the new state, not which category it was:
// categoryChanged() reads all the boxes again and needs no more.
void CResumeDefaultConfig::onStateChangedGeneralConfig(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedRecordConfig(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedNetCommonConfig(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedDisplayConfig(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedCommConfig(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedEncodeConfig(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedAlarmConfig(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedNetService(int state)
{
    categoryChanged(state);
}
void CResumeDefaultConfig::onStateChangedUserManager(int state)
{
    categoryChanged(state);
}
// Runs for changes made by code too: when a reply clears a ticked Camera Parameter box, the call
// from here unticks All Default, even if that reply has just hidden the box.
void CResumeDefaultConfig::onStateChangedCameraPara(int state)
{
    categoryChanged(state);
}
