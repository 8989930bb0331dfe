// Adds a user to the device (id 53): name, password, memo, group, whether it may be shared,
// and which of its group's rights it holds. Typed passwords leave the fields when it closes.
#pragma once

#include "CUserManagerDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QStandardItemModel;
class QTableView;

class CUserManagerAddUser : public CUserManagerDialog
{
    Q_OBJECT
public:
    explicit CUserManagerAddUser(QWidget* parent = nullptr);

    int setUserManagerInfo(int deviceId, int channel, int configId, const QByteArray* database,
                           const QStringList* rightKeys, const QStringList* rightTexts);

public slots:
    void onbtnOK();
    void onIsSelectAll(int state);
    void onUpdateAddUserResult(int result);
    void onGroupNameChanged(int index);

protected:
    void done(int result) override;

private:
    QLineEdit* m_name;
    QCheckBox* m_sharable;
    QLineEdit* m_password;
    QLineEdit* m_confirm;
    QLineEdit* m_memo;
    QComboBox* m_groups;
    QCheckBox* m_selectAll;
    QStandardItemModel* m_pRightModel;
    QByteArray m_request;
};
