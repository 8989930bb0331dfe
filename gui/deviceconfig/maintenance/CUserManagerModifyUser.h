// Changes a user of the device (id 55): name, memo, group, whether it may be shared and its
// rights. The password is not changed here, and the reserved flag sent is the user's own.
#pragma once

#include "CUserManagerDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QStandardItemModel;

class CUserManagerModifyUser : public CUserManagerDialog
{
    Q_OBJECT
public:
    explicit CUserManagerModifyUser(QWidget* parent = nullptr);

    int setUserManagerInfo(int deviceId, int channel, int configId, const QByteArray* database,
                           const QStringList* rightKeys, const QStringList* rightTexts);

public slots:
    void onbtnOK();
    void onIsSelectAll(int state);
    void onUserNameChanged(int index);
    void onGroupNameChanged(int index);
    void onUpdateModifyUserResult(int result);

private:
    // The user the current item stands for, or null.
    const AccountUser* chosenUser() const;

    QComboBox* m_users;
    QLineEdit* m_name;
    QCheckBox* m_sharable;
    QLineEdit* m_memo;
    QComboBox* m_groups;
    QCheckBox* m_selectAll;
    QStandardItemModel* m_pRightModel;
    bool m_bHideDefaultUser = false;
    QByteArray m_request;
};
