// The video-loss detection page (id 47): whether the device reports a lost picture on the
// selected channel, and what that sets off (the linkage rows).
#pragma once

#include "CDetectionPage.h"

class CVDVideoLoss : public CDetectionPage
{
    Q_OBJECT
public:
    explicit CVDVideoLoss(QWidget* parent = nullptr);
};
