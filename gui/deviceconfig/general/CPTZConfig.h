// The "PTZ Config" page: protocol, address and serial line of the bound channel's PTZ head
// (block 42, one record per channel and the device's protocol names). A save writes only what
// the operator changed into the bound channel's record; every other byte goes back as it came.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class QComboBox;
class QLineEdit;

class CPTZConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CPTZConfig(QWidget* parent = nullptr);

signals:
    void returnToMainPanel();

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onOK();
    void onApply();
    void onAddressChanged(const QString& text);

private:
    // The bound channel's record, or -1 when the channel has none in the block.
    int recordAt() const;

    QComboBox* m_protocol = nullptr;
    QLineEdit* m_address = nullptr;
    QComboBox* m_baud = nullptr;
    QComboBox* m_dataBits = nullptr;
    QComboBox* m_stopBits = nullptr;
    QComboBox* m_parity = nullptr;
    CFieldGuard m_guard;
};
