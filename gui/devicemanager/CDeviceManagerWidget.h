// The "Device Manage" function window: on the left the devices the last LAN search found, on
// the right the user's devices. From here the operator searches, adds found devices (checked in
// the left table), adds a device by hand, edits, renames and removes devices, creates groups,
// gives a found device a new address without logging in, and switches automatic IP change.
//
// Every device operation goes through the facade; its signals update the shared models the
// window is handed (the device trees with the added devices, the LAN search list), and the two
// tables follow the models. Each table carries a frozen copy of its check-box column
// that stays in place while the table scrolls sideways.
#pragma once

#include "widgets/CDropWidget.h"

#include <QAbstractItemDelegate>
#include <QModelIndex>
#include <QPointer>
#include <QSet>

class IDeviceManagerLogic;
class CColumnFit;
class CDeviceEditDlg;
class CDeviceListModel;
class CDeviceTrees;
class CItemCBGroupDelegate;
class CItemDeviceNameDelegate;
class CItemModifyIPDelegate;
class CLanSearchModel;
class CLoadingTableView;
class CSearchDeviceThread;
class QButtonGroup;
class QCheckBox;
class QPushButton;
class QStandardItemModel;
class QTableView;

class CDeviceManagerWidget : public CDropWidget
{
    Q_OBJECT
public:
    // What the window passes to the LAN search thread.
    static constexpr int kSearchTimeoutMs = 6000;

    CDeviceManagerWidget(IDeviceManagerLogic* logic, CDeviceTrees& devices, CLanSearchModel& found,
                         QWidget* parent = nullptr);
    ~CDeviceManagerWidget() override;

    CLoadingTableView* searchedTable() const { return m_searched; }
    QTableView* addedTable() const { return m_added; }
    QTableView* searchedFrozenView() const { return m_searchedFrozen; }
    QTableView* addedFrozenView() const { return m_addedFrozen; }
    QPushButton* searchButton() const { return m_searchButton; }
    QPushButton* ipv6SearchButton() const { return m_ipv6SearchButton; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* removeButton() const { return m_removeButton; }
    QPushButton* manualAddButton() const { return m_manualAddButton; }
    QPushButton* addGroupButton() const { return m_addGroupButton; }
    QCheckBox* autoModifyIpBox() const { return m_autoModifyIp; }
    QCheckBox* selectAllSearchedBox() const { return m_selectAllSearched; }
    QCheckBox* selectAllAddedBox() const { return m_selectAllAdded; }
    CDeviceEditDlg* editDialog() const { return m_editDlg; }
    QButtonGroup* editButtons() const { return m_editButtons; }

public slots:
    void onSearchDevice();
    void onAddSearchedDevice();
    void onAddManual();
    void onRemoveDevice();
    void onDeviceInfo(int deviceId);
    void onDeviceRowAdded(const QModelIndex& parent, int first, int last);
    void onSelectAllSearchDevices(int state);
    void onSelectAllExistDevices(int state);
    void onIPSaved(int row, QString ip, int port, QString mask, QString gateway);
    void onDeviceNameCommitted(const QString& name, int deviceId, const QModelIndex& index);
    void onEnableAutoModDeviceIP(int state);
    void onEnableSearchShowAddedDevices(int state);
    void onAddGroup();
    void onClickedExistingDevicesTable(const QModelIndex& index);
    void onClickedsearchedDevicesTable(const QModelIndex& index);
    void onSearchDeviceEnded();
    void onIPV6Search();
    void updateSearchDevSectionWidth(int logicalIndex, int oldSize, int newSize);
    void updateSectionWidth(int logicalIndex, int oldSize, int newSize);
    void onRemoveDeviceGroupBtn(long deviceId);
    // The end of a removal: a refused one keeps its row and is told.
    void onDeviceRemovalEnded(int deviceId, int result);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void setUpSearchedTable();
    void setUpAddedTable();
    void addRowButtons(int row, int size);
    QTableView* makeFrozenView(QTableView* table);
    void syncFrozenView(QTableView* table, QTableView* frozen);
    void placeFrozenView(QTableView* table, QTableView* frozen);
    void renameAddedDevice(const QString& name, int deviceId);
    void showAddedName(int deviceId, const QString& name);
    // Tells the operator why a device whose removal runs is not edited; false when none runs.
    bool refuseWhileRemoving(int deviceId);
    void startSearch(int type);
    bool isCloudAccount() const;

    QStandardItemModel* m_lan = nullptr;
    CDeviceListModel* m_addedModel = nullptr;
    CLoadingTableView* m_searched = nullptr;
    QTableView* m_added = nullptr;
    QTableView* m_searchedFrozen = nullptr;
    QTableView* m_addedFrozen = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_ipv6SearchButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_manualAddButton = nullptr;
    QPushButton* m_addGroupButton = nullptr;
    QCheckBox* m_showAdded = nullptr;
    QCheckBox* m_autoModifyIp = nullptr;
    QCheckBox* m_selectAllSearched = nullptr;
    QCheckBox* m_selectAllAdded = nullptr;
    QButtonGroup* m_editButtons = nullptr;
    CDeviceEditDlg* m_editDlg = nullptr;
    CItemDeviceNameDelegate* m_nameDelegate = nullptr;
    CItemDeviceNameDelegate* m_addedNameDelegate = nullptr;
    CItemCBGroupDelegate* m_groupDelegate = nullptr;
    CItemModifyIPDelegate* m_ipDelegate = nullptr;
    // Each table's text columns, sized by what they hold.
    CColumnFit* m_searchedFit = nullptr;
    CColumnFit* m_addedFit = nullptr;
    bool m_cloudAccount = false;
    // The devices whose removal this window started and that have not ended.
    QSet<int> m_removing;
    // The shell's LAN search thread; it may go before this window does.
    QPointer<CSearchDeviceThread> m_searchThread;
    IDeviceManagerLogic* m_logic;
    CLanSearchModel& m_found;
};
