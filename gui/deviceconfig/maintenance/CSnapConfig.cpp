/*
 * Shows and edits a channel's snapshot settings: the number of pictures taken before an event, and
 * the weekly schedule. A load fills the widgets from the page's block and remembers the count
 * shown; a save writes the schedule and, if edited, the count into that block and sends it. Apply,
 * OK and the container's save share storeAndSend(), and only OK acts on its answer.
 */
#include "CSnapConfig.h"

#include "CWeekSchedule.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/framework/PageButtons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CSnapConfig::CSnapConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CSnapConfig"));
    // The buffer comes first: the schedule below is built on block() and blockSize().
    setConfigBuffer<char>(cfg::IdSnapshot, nullptr, cfg::blockSize(cfg::IdSnapshot));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 20);
    layout->setSpacing(12);

    auto* pre = new QHBoxLayout;
    auto* label = new QLabel(tr("Pre Snap"), this);
    label->setObjectName(QStringLiteral("labelPreRecord"));
    m_prePictures = new QLineEdit(this);
    m_prePictures->setObjectName(QStringLiteral("lineEditPreRecord"));
    m_prePictures->setMaximumWidth(80);
    m_prePictures->setContextMenuPolicy(Qt::NoContextMenu);
    m_prePictures->setValidator(new QIntValidator(1, 3, m_prePictures));
    auto* unit = new QLabel(tr("Pictures"), this);
    unit->setObjectName(QStringLiteral("labelSeconds"));
    pre->addWidget(label);
    pre->addWidget(m_prePictures);
    pre->addWidget(unit);
    pre->addStretch();
    layout->addLayout(pre);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(15);
    m_schedule = new CWeekSchedule(this, block(), blockSize(), grid, 0, CFG_OFFSET(Snapshot, schedule),
                                   CFG_OFFSET(Snapshot, triggers), CFG_OFFSET(Snapshot, snapshotMode));
    grid->setColumnStretch(8, 1);
    layout->addWidget(m_schedule->modeRow());
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(
        pagebuttons::build(this, &CSnapConfig::onApply, &CSnapConfig::onOK, &CSnapConfig::returnToMainPanel));
    // textChanged, unlike textEdited, also fires for setText(), so a count loaded from the device
    // passes the range rule too; the validator does not check setText().
    connect(m_prePictures, &QLineEdit::textChanged, this, &CSnapConfig::onPrePictureChanged);
}

// Forces the count into 1 to 3: 7 becomes 3, while 0, a negative number or an emptied field
// becomes 1. The setText() runs this slot once more, now with a valid value, and it returns early.
void CSnapConfig::onPrePictureChanged(const QString& text)
{
    bool number = false;
    const int value = text.toInt(&number);
    if (number && value >= 1 && value <= 3)
        return;
    m_prePictures->setText(number && value > 3 ? QStringLiteral("3") : QStringLiteral("1"));
}

void CSnapConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    m_schedule->load();
    m_prePictures->setText(QString::number(fields.int32(CFG_OFFSET(Snapshot, preSnapshots))));
    m_guard.clear();
    // What the range rule made of the device's count: only an edit of it is sent.
    m_guard.remember(m_prePictures->objectName(), m_prePictures->text());
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CSnapConfig::onSaveConfig()
{
    storeAndSend();
}

bool CSnapConfig::storeAndSend()
{
    // With nothing loaded there is nothing to store; the base class handles the save, and OK may
    // close the page.
    if (!blockLoaded()) {
        CConfigPageBase::onSaveConfig();
        return true;
    }
    // The schedule goes first: when it refuses, the count is not written and nothing is sent.
    if (!m_schedule->storeForSave())
        return false;
    // A device count of 0 shows as 1; left alone, it counts as unchanged and the block keeps the
    // 0.
    if (m_guard.changed(m_prePictures->objectName(), m_prePictures->text()))
        CBlockFields(block(), blockSize()).setInt32(CFG_OFFSET(Snapshot, preSnapshots), m_prePictures->text().toInt());
    CConfigPageBase::onSaveConfig();
    return true;
}

void CSnapConfig::onApply()
{
    storeAndSend();
}

void CSnapConfig::onOK()
{
    // A refused save keeps the page open with the operator's edits.
    if (storeAndSend())
        emit returnToMainPanel();
}
