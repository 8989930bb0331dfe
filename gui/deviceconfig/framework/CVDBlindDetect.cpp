/*
 * Adds a sensitivity list to the form of CDetectionPage: fillOwn shows the value held in the
 * page's block and collectOwn writes it back, both at the same offset.
 */
#include "CVDBlindDetect.h"

#include "ConfigLayouts.h"
#include "SensitivityCombo.h"

#include <QGridLayout>
#include <QLabel>

CVDBlindDetect::CVDBlindDetect(QWidget* parent)
    : CDetectionPage(parent, cfg::IdBlind, CFG_OFFSET(Blind, enable), CFG_OFFSET(Blind, linkage))
{
    buildForm(QStringLiteral("CVDBlindDetect"), 2, false, QStringLiteral("labelSecondAlarmOut"),
              QStringLiteral("labelSecondRecord"), QStringLiteral("toolButtonPeriodSetting"));
    auto* label = new QLabel(tr("Sensitivity"), this);
    label->setObjectName(QStringLiteral("label"));
    m_sensitivity = sensitivity::create(this);
    grid()->addWidget(label, 1, 0);
    grid()->addWidget(m_sensitivity, 1, 1);
}

void CVDBlindDetect::fillOwn()
{
    sensitivity::fill(m_sensitivity, CBlockFields(block(), blockSize()), CFG_OFFSET(Blind, sensitivity), m_guard);
}

void CVDBlindDetect::collectOwn()
{
    // fields is a view over the page's own block, so what collect writes changes that block in
    // place.
    CBlockFields fields(block(), blockSize());
    sensitivity::collect(m_sensitivity, fields, CFG_OFFSET(Blind, sensitivity), m_guard);
}
