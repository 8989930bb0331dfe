// The PMS page (configuration id 22): whether the device's push-message service runs; the page
// can also clear the service's counter (configuration id 23) through its container.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

#include <QByteArray>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

// Declared and not reached: no window places this page; the Network function shows its own tabs only.
class CNetPMSConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetPMSConfig(QWidget* parent = nullptr);

signals:
    void emitclearPhoneInfoNum(int nType, char* pBuffer, int nSize);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onstateChanged(int state);
    void onbtnClear();
    void onUpdateNetPMSClearPhoneInfoNum(int nResult);

private:
    char* m_config = nullptr;
    // The clear order: one word, always 0; the window hands the library a copy of its own.
    QByteArray m_clearRequest;
    CFieldGuard m_guard;
    QCheckBox* m_enable = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_port = nullptr;
    QLabel* m_maxSub = nullptr;
    QToolButton* m_clear = nullptr;
};
