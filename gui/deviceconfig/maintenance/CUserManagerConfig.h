// The "User Manager" tab of the Tool Manager: the bound device's own users with their groups,
// and the buttons that add, change and delete users and groups and change passwords. The page
// reads the account database (id 52) each time it is shown and never saves it: every change
// is a request of its own (ids 53 to 59), sent by the page or one of its five dialogs, and
// after each success the database is read again (id 60).
//
// The table and the buttons belong to one device: until that device's database has arrived
// (after a failed read, or once another device or channel is chosen) the table is empty and
// the buttons are disabled, so no request reaches a device the operator has left.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"

#include <QStringList>

class CUserManagerAddGroup;
class CUserManagerAddUser;
class CUserManagerDeleteGroup;
class CUserManagerDialog;
class CUserManagerModifyPassword;
class CUserManagerModifyUser;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CUserManagerConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CUserManagerConfig(QWidget* parent = nullptr);

    QTableView* userTable() const { return m_table; }
    QStandardItemModel* userModel() const { return m_pUserModel; }
    CUserManagerAddGroup* groupDialog() const { return m_pAddGroupDlg; }
    CUserManagerAddUser* addUserDialog() const { return m_pAddUserDlg; }
    CUserManagerDeleteGroup* deleteGroupDialog() const { return m_pDeleteGroupDlg; }
    CUserManagerModifyPassword* passwordDialog() const { return m_pModifyPasswordDlg; }
    CUserManagerModifyUser* modifyUserDialog() const { return m_pModifyUserDlg; }
    // The device and channel whose accounts the page shows; -1 while it shows none.
    int deviceId() const { return m_deviceId; }

signals:
    void updateDeleteGroupResult(int nResult);
    void updateAddUserResult(int nResult);
    void updateAddGroupResult(int nResult);
    void updateModifyGroupResult(int nResult);
    void updateModifyUserResult(int nResult);
    void updateModifyPasswordResult(int nResult);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onNotifyUpdateResult(int nType, int nResult) override;
    void onUpdateUserManagerResult(long lDeviceID, int nChannel, int nType, int nResult);
    void onAddUser();
    void onAddGroup();
    void onModifyUser();
    void onModifyGroup();
    void onModifyPassword();
    void onDeleteUser();
    void onDeleteGroup();
    void onRefrush();
    void onUpdateUserManagerInfo(long lDeviceID, int nChannel, int nType, char* pData, int nResult);
    void onDeviceChanged(long lDeviceID, int nChannel);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillTable();
    // Forgets the device's accounts: empty table, buttons disabled, open dialogs closed.
    void dropAccounts();
    void updateButtons();
    // Whether the library holds a login to the page's device now: a read sent without one
    // can only fail as offline.
    bool deviceLoggedIn() const;
    // Sends a request for the page's device through the window (a copy lives until the answer).
    int sendRequest(int id, const QByteArray& block);
    void openDialog(CUserManagerDialog* dialog, const QString& title);

    int m_deviceId = -1;
    int m_channel = -1;
    CUserManagerAddGroup* m_pAddGroupDlg = nullptr;
    CUserManagerAddUser* m_pAddUserDlg = nullptr;
    CUserManagerDeleteGroup* m_pDeleteGroupDlg = nullptr;
    CUserManagerModifyPassword* m_pModifyPasswordDlg = nullptr;
    CUserManagerModifyUser* m_pModifyUserDlg = nullptr;
    bool m_bHideDefaultUser = false;
    QStringList m_rightKeys;
    QStringList m_rightTexts;
    QTableView* m_table = nullptr;
    QList<QToolButton*> m_buttons;
    QToolButton* m_deleteUser = nullptr;
    QStandardItemModel* m_pUserModel = nullptr;
    bool m_deleteUserPending = false;
    // A success answered while the device was logged out (the login account's new password
    // logs it in again): the accounts are read once it is back.
    bool m_readWhenBack = false;
};
