/*
 * Edits motion sensitivity and the watched region of one channel. The region travels as 32 words:
 * fillOwn loads them from the block into the area dialog, and collectOwn writes them back only if
 * they were edited. Opening the dialog takes two steps: the region button emits catchPicture, and
 * onUpdateCapturePic runs the dialog once a snapshot's path arrives.
 */
#include "CVDMotionDetect.h"

#include "CAreaSelect.h"
#include "ConfigLayouts.h"
#include "SensitivityCombo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

CVDMotionDetect::CVDMotionDetect(QWidget* parent)
    : CDetectionPage(parent, cfg::IdMotion, CFG_OFFSET(Motion, enable), CFG_OFFSET(Motion, linkage))
{
    buildForm(QStringLiteral("CVDMotionDetect"), 2, true, QStringLiteral("labelSecondsAlarmOut"),
              QStringLiteral("labelSecondsRecord"), QStringLiteral("toolButtonPeriodSetting"));
    auto* label = new QLabel(tr("Sensitivity"), this);
    label->setObjectName(QStringLiteral("label"));
    m_sensitivity = sensitivity::create(this);
    auto* regionLabel = new QLabel(tr("Region"), this);
    regionLabel->setObjectName(QStringLiteral("label_3"));
    m_region = new QToolButton(this);
    m_region->setObjectName(QStringLiteral("toolButtonRegionSetting"));
    m_region->setText(tr("Setting"));
    m_region->setFixedSize(80, 25);
    // Stays off until fillOwn or a change of the enable box finds a grid in the block.
    m_region->setEnabled(false);
    grid()->addWidget(label, 1, 0);
    grid()->addWidget(m_sensitivity, 1, 1);
    grid()->addWidget(regionLabel, 1, 3);
    grid()->addWidget(m_region, 1, 4);
    m_area = new CAreaSelect(this);
    m_area->hide();
    connect(m_region, &QToolButton::clicked, this, &CVDMotionDetect::onBtnRegionSetting);
}

bool CVDMotionDetect::regionOffered() const
{
    // The cast only satisfies the constructor: this method reads two counts and writes nothing.
    const CBlockFields fields(const_cast<char*>(block()), blockSize());
    return fields.int32(CFG_OFFSET(Motion, regionRows)) >= 1 && fields.int32(CFG_OFFSET(Motion, regionColumns)) >= 1;
}

bool CVDMotionDetect::keptByEnable(QWidget* widget) const
{
    return CDetectionPage::keptByEnable(widget) || widget == m_area;
}

void CVDMotionDetect::onEnableCheckStatusChanged(int state)
{
    // The base runs first so that this method has the last word on the region button: with a grid
    // of 0 by 0 it stays disabled even while the box is checked.
    CDetectionPage::onEnableCheckStatusChanged(state);
    m_region->setEnabled(state == Qt::Checked && regionOffered());
}

void CVDMotionDetect::fillOwn()
{
    const CBlockFields fields(block(), blockSize());
    m_region->setEnabled(m_enable->isChecked() && regionOffered());
    sensitivity::fill(m_sensitivity, fields, CFG_OFFSET(Motion, sensitivity), m_guard);
    uint32_t words[32];
    // The words lie 4 bytes apart, so word 3 starts 12 bytes into region.
    for (int r = 0; r < 32; ++r)
        words[r] = fields.uint32(CFG_OFFSET(Motion, region) + 4 * r);
    // Without a region of the channel the dialog gets none: it keeps nothing of another
    // channel's that a save could send, since only words edited from this block are written.
    const int rows = fields.int32(CFG_OFFSET(Motion, regionRows));
    // words holds 32 entries, so a row count of 0 or 33 takes the else branch.
    if (fields.flag(CFG_OFFSET(Motion, regionPresent)) && rows >= 1 && rows <= 32)
        m_area->setRegion(rows, fields.int32(CFG_OFFSET(Motion, regionColumns)), words);
    else
        m_area->setRegion(0, 0, nullptr);
}

void CVDMotionDetect::collectOwn()
{
    CBlockFields fields(block(), blockSize());
    sensitivity::collect(m_sensitivity, fields, CFG_OFFSET(Motion, sensitivity), m_guard);
    // Returning here leaves the region words in the block as the device sent them.
    if (!m_area->regionEdited())
        return;
    uint32_t words[32];
    m_area->copyRegion(words);
    for (int r = 0; r < 32; ++r)
        fields.setUint32(CFG_OFFSET(Motion, region) + 4 * r, words[r]);
}

void CVDMotionDetect::onBtnRegionSetting()
{
    emit catchPicture();
}

void CVDMotionDetect::onUpdateCapturePic(QString path)
{
    // The path may arrive after the operator has left the page, or while the dialog is already
    // running and must not be entered again.
    if (!isVisible() || m_area->isVisible())
        return;
    m_area->setPicture(path);
    m_area->exec();
}
