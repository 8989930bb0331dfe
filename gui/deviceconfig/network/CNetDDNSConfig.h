// The "DDNS" tab (id 8): the dynamic-DNS services the device names (at most five) in a list,
// and for the one chosen whether it is on, its domain and its account. A save writes the entry
// of the service shown; picking another service shows its stored entry, dropping edits.
#pragma once

#include "CNetTextFields.h"

#include "deviceconfig/framework/CConfigPageBase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CNetDDNSConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetDDNSConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onSelectDDNS(int index);
    void onCheckEnabledChanged(int state);

private:
    // Where the entry of service `index` starts in the block.
    static int entryAt(int index);

    QComboBox* m_services = nullptr;
    QCheckBox* m_enable = nullptr;
    QLineEdit* m_domain = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    CNetTextFields m_texts;
};
