// The motion detection page (id 45): whether the device watches the selected channel for
// motion, how sensitive it is, in which cells of the picture (chosen over a snapshot in the
// area dialog), an interval, and what a detection sets off.
#pragma once

#include "CDetectionPage.h"

class CAreaSelect;
class QComboBox;
class QToolButton;

class CVDMotionDetect : public CDetectionPage
{
    Q_OBJECT
public:
    explicit CVDMotionDetect(QWidget* parent = nullptr);

    CAreaSelect* areaDialog() const { return m_area; }

signals:
    void catchPicture();

public slots:
    void onEnableCheckStatusChanged(int state) override;
    void onBtnRegionSetting();
    void onUpdateCapturePic(QString path);

protected:
    void fillOwn() override;
    void collectOwn() override;
    bool keptByEnable(QWidget* widget) const override;

private:
    bool regionOffered() const;

    QComboBox* m_sensitivity = nullptr;
    QToolButton* m_region = nullptr;
    CAreaSelect* m_area = nullptr;
};
