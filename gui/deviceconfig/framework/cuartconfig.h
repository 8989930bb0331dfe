// The serial port page (id 65): what the port is used for and its line settings. The window
// keeps it, hidden; no button of the main panel opens it.
#pragma once

#include "CConfigPageBase.h"
#include "CFieldGuard.h"

class QComboBox;

class cuartconfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit cuartconfig(QWidget* parent = nullptr);

signals:
    void returnToMainPanel();

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onOK();
    void onApply();

private:
    QComboBox* m_function = nullptr;
    QComboBox* m_baud = nullptr;
    QComboBox* m_dataBits = nullptr;
    QComboBox* m_stopBits = nullptr;
    QComboBox* m_parity = nullptr;
    CFieldGuard m_guard;
};
