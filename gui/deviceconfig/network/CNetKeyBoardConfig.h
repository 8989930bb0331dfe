// The network keyboard page (configuration id 28): the transfer and keyboard protocols, chosen
// from the lists the device offers, the port and the keyboard's address.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// Declared and not reached: no window places this page; the Network function shows its own tabs only.
class CNetKeyBoardConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetKeyBoardConfig(QWidget* parent = nullptr);

    static constexpr int kMaxNames = 32;

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;

private:
    void fillList(QComboBox* combo, int countAt, int namesAt, int chosenAt, int chosenWidth);

    char* m_config = nullptr;
    CFieldGuard m_guard;
    QCheckBox* m_enable = nullptr;
    QLabel* m_transferLabel = nullptr;
    QComboBox* m_transfer = nullptr;
    QLineEdit* m_port = nullptr;
    QLabel* m_protocolLabel = nullptr;
    QComboBox* m_protocol = nullptr;
    QLineEdit* m_address = nullptr;
};
