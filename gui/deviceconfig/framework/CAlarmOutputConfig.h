// The alarm output page (id 49): each of up to eight outputs set to "Auto", "Manual" or
// "Closed", with the status mark the device reports, and "All" buttons per mode.
#pragma once

#include "CConfigPageBase.h"
#include "CFieldGuard.h"

#include <QList>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;

class CAlarmOutputConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int kOutputs = 8;

    explicit CAlarmOutputConfig(QWidget* parent = nullptr);

    QRadioButton* modeButton(int output, int mode) const; // output 0 is the All column
    QCheckBox* statusBox(int output) const { return m_status.value(output); }

signals:
    void returnToMainPanel();

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onOK();
    void onApply();
    void onAutoAllToggled(bool on);
    void onManualAllToggled(bool on);
    void onCloseAllToggled(bool on);
    void onAutoBtnToggled(bool on);
    void onManualBtnToggled(bool on);
    void onCloseBtnToggled(bool on);

private:
    int outputCount() const;
    int shownMode(int output) const;
    void allToggled(int mode, bool on);
    void rowToggled(int mode);

    QList<QRadioButton*> m_buttons[3]; // per mode, index 0 the All button
    QList<QCheckBox*> m_status;
    QList<QLabel*> m_headers;
    QLabel* m_allLabel = nullptr;
    CFieldGuard m_guard;
};
