// The camera-masking detection page (id 46): whether the device watches the selected channel
// for a covered lens, how sensitive it is, and what a detection sets off.
#pragma once

#include "CDetectionPage.h"

class QComboBox;

class CVDBlindDetect : public CDetectionPage
{
    Q_OBJECT
public:
    explicit CVDBlindDetect(QWidget* parent = nullptr);

protected:
    void fillOwn() override;
    void collectOwn() override;

private:
    QComboBox* m_sensitivity = nullptr;
};
