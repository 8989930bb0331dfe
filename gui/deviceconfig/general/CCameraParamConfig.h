// The "Camera Param" page: exposure (automatic within a time window or one of the device's
// shutters), day/night, scene, profile, slow shutter, NT levels, AGC, wide dynamic range, AE,
// IR-cut, backlight, mirror, flip, anti-flashing, iris, and where the channel has them defog
// and the fisheye scene (block 43). A save writes only what the operator changed.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

class CCameraParamConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CCameraParamConfig(QWidget* parent = nullptr);
    ~CCameraParamConfig() override;

    // Microseconds of an exposure time text in milliseconds ("0.1" is 100).
    static int exposureMicroseconds(const QString& text);

signals:
    void returnToMainPanel();

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSliderValueChangedDNCT(int value);
    void onSliderValueChangedAE(int value);
    void onCurrentIndexChangedScene(int index);
    void onCurrentIndexAGC(int index);
    void onCurrentIndexWideDynamic(int index);
    void onCurrentIndexClearFogChanged(int index);
    void onApply();
    void onOK();
    void onLeExposureModeTimeChanged();

private:
    bool saveCameraParam();
    QComboBox* combo(const char* name, const QStringList& items);
    QLineEdit* percentEdit(const char* name);
    void rememberAll();

    QComboBox* m_exposure = nullptr;
    QLineEdit* m_lower = nullptr;
    QLineEdit* m_upper = nullptr;
    QList<QWidget*> m_timeRow;
    QComboBox* m_dayNight = nullptr;
    QComboBox* m_scene = nullptr;
    QComboBox* m_profile = nullptr;
    QComboBox* m_slowShutter = nullptr;
    QComboBox* m_dayNt = nullptr;
    QComboBox* m_nightNt = nullptr;
    QComboBox* m_agc = nullptr;
    QLineEdit* m_agcUpper = nullptr;
    QComboBox* m_wideDynamic = nullptr;
    QLineEdit* m_wideDynamicUpper = nullptr;
    QLineEdit* m_aeReference = nullptr;
    QSlider* m_dnc = nullptr;
    QLabel* m_dncValue = nullptr;
    QSlider* m_ae = nullptr;
    QLabel* m_aeValue = nullptr;
    QComboBox* m_irCut = nullptr;
    QComboBox* m_clearFog = nullptr;
    QLineEdit* m_clearFogLevel = nullptr;
    QList<QWidget*> m_clearFogRow;
    QComboBox* m_fisheyeScene = nullptr;
    QComboBox* m_fisheyeApp = nullptr;
    QList<QWidget*> m_fisheyeRow;
    QComboBox* m_backlight = nullptr;
    QComboBox* m_mirror = nullptr;
    QComboBox* m_antiFlashing = nullptr;
    QComboBox* m_autoIris = nullptr;
    QComboBox* m_flip = nullptr;
    QComboBox* m_irSwap = nullptr;
    CFieldGuard m_guard;
};
