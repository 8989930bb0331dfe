// One remote device entry of a recorder's digital channel: its name, kind, protocol, remote
// channel, stream, address, port and login. The address can be taken from a search, by
// protocol or from the recorder's own list, and a found device's address can be changed
// without logging in to it (the network settings dialog builds the change).
//
// Its reads (ids 62 and 63) and the address change (id 64) go through the Device Config
// window, whose buffers the library writes; an answer reaches the dialog as a signal and is
// copied at once, so no buffer of the dialog is ever in the library's hands. One search runs
// at a time: Search stays disabled until its answer (or its failure) arrives.
#pragma once

#include "RemoteChannelEntry.h"
#include "widgets/CFramelessDialog.h"

#include <QByteArray>
#include <QMap>

class CConfigPageBase;
class CDeviceConfigWidget;
class CRemoteNetSetDlg;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CRemoteChannelDlg : public CFramelessDialog
{
    Q_OBJECT
public:
    static constexpr int kEntryBytes = RemoteChannelEntry::kEntryBytes;
    static constexpr int kRemoteInfoBytes = 216;
    static constexpr int kDevListBytes = 102404;
    static constexpr int kLocalBytes = 210000;
    static constexpr int kLocalRecords = 500;

    // `page` is the page that owns the dialog; the dialog talks to that page's window.
    CRemoteChannelDlg(CConfigPageBase* page, int unused);

    // Prepares one use: `entry` is the entry to edit (null for a new one, placed at `index`).
    void setRemoteConfig(char* entry, int index, int unused, long deviceId, int channel);
    // Copies the edited 604-byte entry into `out` and returns it.
    char* getRemoteConfig(char* out) const;

    CRemoteNetSetDlg* netSetDialog() const { return m_netSetDlg; }
    QStandardItemModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    // The recorder's answers to 62 so far: a use is ready once one more has arrived.
    int remoteInfoAnswers() const { return m_answers; }

signals:
    void searchStateChanged(bool searching);

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onbtnSetNetConfig();
    void onbtnSearch();
    void onProtocolChanged(int index);
    void onClickedRow(const QModelIndex& index);
    void onUpdateDeviceCofnig(long lDeviceID, int nChannel, int nType, char* pData, int nResult);
    void onUpdateSearchDevice(long lDeviceID, int nChannel, int nType, char* pData, int nResult, int nSize);
    void onUpdateModifyDeviceIP(long lDeviceID, int nChannel, int nType, int nResult);

private:
    CDeviceConfigWidget* window() const;
    void resetWidgets();
    void appendRow(const QString& name, const QString& mac, const unsigned char* address, int port);
    void selectProtocol(int code);
    // The selected search record's first 144 bytes, or empty without a selection.
    QByteArray selectedRecord() const;
    void finishSearch();

    CConfigPageBase* m_page = nullptr;
    long m_deviceId = 0;
    int m_channel = 0;
    int m_newIndex = -1;
    QByteArray m_entry;
    QByteArray m_remoteInfo;
    QByteArray m_devList;
    int m_devCount = 0;
    QMap<qint32, QByteArray> m_localIndex; // local records by address, one row each
    bool m_hasCurrentLocal = false;
    QByteArray m_currentLocal;
    QByteArray m_lastChanged;
    QByteArray m_ipSet;
    bool m_protocolSearch = false;
    bool m_searching = false;
    int m_row = -1;
    int m_prevRow = -1;
    int m_keptDeviceType = 0;
    int m_answers = 0; // an entry's kind that the list lacks, kept unless one is chosen

    QLineEdit* m_cfgName = nullptr;
    QComboBox* m_devType = nullptr;
    QComboBox* m_protocol = nullptr;
    QLineEdit* m_remoteChannel = nullptr;
    QLabel* m_streamLabel = nullptr;
    QComboBox* m_stream = nullptr;
    QLabel* m_addressLabel = nullptr;
    QLineEdit* m_address = nullptr;
    QToolButton* m_netConfig = nullptr;
    QLabel* m_portLabel = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_searchLabel = nullptr;
    QComboBox* m_searchProtocol = nullptr;
    QToolButton* m_search = nullptr;
    QTableView* m_table = nullptr;
    QStandardItemModel* m_model = nullptr;
    CRemoteNetSetDlg* m_netSetDlg = nullptr;
};
