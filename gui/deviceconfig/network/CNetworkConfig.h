// The "Network" function of the Device Config window: one tab per network service the bound
// device offers (the page table's rows of this function: TCP/IP always, the others by the
// capability block of id 0), with Apply and OK
// saving the page of the current tab only. Until the capability block of the device bound now
// has arrived, only "TCP/IP" shows; the tabs follow when it comes.
//
// Further pages join with placePage: they stay after the container's own tabs across every
// rebuild, and their Wi-Fi search and PMS clear roads are joined to the container's relay
// signals, which the window connects to its own. The further network services of the page
// table (its rows the container does not offer on its own) are placed by their id.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class CConfigPageBase;
class CNetDASConfig;
class CNetDDNSConfig;
class CNetEmailConfig;
class CNetFTPConfig;
class CNetPPOEConfig;
class CNetRTSPConfig;
class CNetTCPIPConfig;
class CNetZeltCloudConfig;
class QTabWidget;

class CNetworkConfig : public QWidget
{
    Q_OBJECT
public:
    explicit CNetworkConfig(QWidget* parent = nullptr);

    // Adds `page` as a tab after the container's own, kept for the container's lifetime (the
    // container becomes its parent). Placing a page twice changes nothing.
    void placePage(CConfigPageBase* page, const QString& caption);
    // Places the page of a further network service's row, made from the row with the row's
    // caption on first need; null for an id without such a row.
    CConfigPageBase* placePage(int id);

    QTabWidget* tabs() const { return m_tabs; }
    CConfigPageBase* currentPage() const;
    CNetTCPIPConfig* tcpipPage() const;
    CNetDASConfig* dasPage() const;
    CNetZeltCloudConfig* cloudPage() const;
    CNetEmailConfig* emailPage() const;
    CNetFTPConfig* ftpPage() const;
    CNetDDNSConfig* ddnsPage() const;
    CNetPPOEConfig* pppoePage() const;
    CNetRTSPConfig* rtspPage() const;
    // The container's own page of configuration id `id`, once it has been made (else null).
    CConfigPageBase* pageOf(int id) const;

signals:
    void returnToMainPanel();
    void emitSearchWifiDevices(char* pBuffer);
    void getSeviceWifiDevices(char* pData);
    void emitclearPhoneInfoNum(int nType, char* pBuffer, int nSize);
    void updateNetPMSClearPhoneInfoNum(int nResult);
    void updateNetEmailTestResult(long lDeviceID, int nChannel, int nResult);

public slots:
    void onOk();
    void onApply();
    void onCancel();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onWindowConfig(int nType, long lDeviceID, int nChannel, char* pConfig);

private:
    struct Tab {
        CConfigPageBase* page;
        QString caption;
    };
    // The tabs the bound device offers now, creating pages on first need.
    std::vector<Tab> wantedTabs();
    bool capabilitiesKnown() const;
    // Rebuilds the tab bar; `fromStart` selects "TCP/IP", otherwise the current page stays
    // current while it is still offered.
    void rebuildTabs(bool fromStart);

    // The page of a row of this container, made on first need and kept.
    CConfigPageBase* ensure(int id, QWidget* (*create)(QWidget*));

    QTabWidget* m_tabs = nullptr;
    std::map<int, CConfigPageBase*> m_own; // configuration id, page of the page table's rows
    std::vector<std::pair<QPointer<CConfigPageBase>, QString>> m_placed;
};
