// The "Email" tab (id 5): outgoing mail settings, and a Test that asks the device to send a
// mail with the values on the form (id 6) and shows the outcome beside the button.
#pragma once

#include "CNetTextFields.h"

#include "deviceconfig/framework/CConfigPageBase.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CNetEmailConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetEmailConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onNotifySavedResult(int nType, int nResult) override;
    void onCheckEnabledChanged(int state);
    void onbtnTest();
    void onUpdateNetEmailTestResult(long lDeviceID, int nChannel, int nResult);

private:
    // Writes the form into the block; false (nothing written, a toast shown) when a text does
    // not fit its field or the port is refused (a test mail needs a port of 1 or more).
    bool storeForm(bool forTest);

    QCheckBox* m_enable = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_status = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_port = nullptr;
    QCheckBox* m_ssl = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_sender = nullptr;
    QLineEdit* m_recipient = nullptr;
    QLineEdit* m_subject = nullptr;
    CNetTextFields m_texts;
    int m_deviceId = 0;
    int m_channel = 0;
};
