// Adds a group to the device (id 54) or changes one (id 56): name, memo and the rights it
// grants, chosen from the device's own list of rights.
#pragma once

#include "CUserManagerDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

class CUserManagerAddGroup : public CUserManagerDialog
{
    Q_OBJECT
public:
    explicit CUserManagerAddGroup(QWidget* parent = nullptr);

    // Prepares an opening in add (54) or modify (56) mode; 0 without a database.
    int setUserManagerInfo(int deviceId, int channel, int configId, const QByteArray* database,
                           const QStringList* rightKeys, const QStringList* rightTexts);

public slots:
    void onbtnOK();
    void onIsSelectAll(int state);
    void onGroupNameChanged(int index);
    void onUpdateAddGroupResult(int result);
    void onUpdateModifyGroupResult(int result);

private:
    bool modifyMode() const { return m_configId == 56; }

    QLabel* m_labelGroupName;
    QComboBox* m_groupNames;
    QLineEdit* m_group;
    QLineEdit* m_memo;
    QCheckBox* m_selectAll;
    QTableView* m_rightView;
    QStandardItemModel* m_pRightModel;
    QByteArray m_request;
};
