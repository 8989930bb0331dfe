/*
 * Builds the common detection form alone: this page has no fields of its own to fill or collect.
 */
#include "CVDVideoLoss.h"

#include "ConfigLayouts.h"

CVDVideoLoss::CVDVideoLoss(QWidget* parent)
    : CDetectionPage(parent, cfg::IdVideoLoss, CFG_OFFSET(VideoLoss, enable), CFG_OFFSET(VideoLoss, linkage))
{
    buildForm(QStringLiteral("CVDVideoLoss"), 1, false, QStringLiteral("labelSecondAlarmOut"),
              QStringLiteral("labelSecondRecord"), QStringLiteral("toolButtoPeriodSetting"));
}
