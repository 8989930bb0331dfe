// The "Resume Default" tab of the Tool Manager (id 38): the categories of the bound device's
// settings to restore to their defaults. A load tells which optional categories the device
// offers and clears every choice; a save sends the chosen ones.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"

#include <array>

class QCheckBox;

class CResumeDefaultConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    // The categories in the order of their restore bytes (block offsets 3 to 12).
    enum Category {
        General,
        Encode,
        Record,
        NetService,
        NetCommon,
        Alarm,
        Common,
        UserManager,
        Display,
        CameraPara,
        CategoryCount
    };

    explicit CResumeDefaultConfig(QWidget* parent = nullptr);

    QCheckBox* allDefault() const { return m_all; }
    QCheckBox* categoryBox(Category category) const { return m_boxes[category]; }

signals:
    void returnToMainPanel();

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onStateChangedAllDefault(bool checked);
    void onStateChangedGeneralConfig(int state);
    void onStateChangedRecordConfig(int state);
    void onStateChangedNetCommonConfig(int state);
    void onStateChangedDisplayConfig(int state);
    void onStateChangedCommConfig(int state);
    void onStateChangedEncodeConfig(int state);
    void onStateChangedAlarmConfig(int state);
    void onStateChangedNetService(int state);
    void onStateChangedUserManager(int state);
    void onStateChangedCameraPara(int state);

private:
    void categoryChanged(int state);

    QCheckBox* m_all = nullptr;
    std::array<QCheckBox*, CategoryCount> m_boxes{};
};
