// The Wi-Fi page (configuration id 19): the device's Wi-Fi client, its key and static address,
// and the access points a search (configuration id 20) finds; a clicked row's network, its
// encryption and authentication are taken over by the next save.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

#include <QByteArray>
#include <QModelIndex>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

// Declared and not reached: no window places this page; the Network function shows its own tabs only.
class CNetWifiConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetWifiConfig(QWidget* parent = nullptr);

    static constexpr int kMaxAps = 32;
    // The access point a row click took over (empty when none).
    QByteArray chosenAp() const { return m_chosenAp; }

signals:
    void emitSearchWifiDevices(char* pBuffer);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onstateChangedWifi(int state);
    void onstateChangedDHCP(int state);
    void onIndexChangedKeyType(int index);
    void onbtnSearch();
    void ongetSeviceWifiDevices(char* pData);
    void onClickedRow(const QModelIndex& index);

private:
    int apCount() const;
    void showKeyType(bool shown);

    QStandardItemModel* m_model = nullptr;
    int m_nLastKeyType = 1;
    char* m_config = nullptr;
    QByteArray m_apList;
    // A copy of the record, never a pointer into the list a new search overwrites.
    QByteArray m_chosenAp;
    CFieldGuard m_guard;
    QTableView* m_table = nullptr;
    QToolButton* m_search = nullptr;
    QCheckBox* m_enable = nullptr;
    QCheckBox* m_dhcp = nullptr;
    QLabel* m_ssidLabel = nullptr;
    QLineEdit* m_ssid = nullptr;
    QComboBox* m_encryp = nullptr;
    QLabel* m_keyTypeLabel = nullptr;
    QComboBox* m_keyType = nullptr;
    QLabel* m_keyLabel = nullptr;
    QLineEdit* m_key = nullptr;
    QLabel* m_ipLabel = nullptr;
    QLineEdit* m_ip = nullptr;
    QLabel* m_maskLabel = nullptr;
    QLineEdit* m_mask = nullptr;
    QLabel* m_gatewayLabel = nullptr;
    QLineEdit* m_gateway = nullptr;
};
