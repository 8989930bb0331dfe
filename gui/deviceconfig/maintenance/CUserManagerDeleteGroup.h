// Deletes device groups (id 59), one per OK, while it stays open. After each deletion the list
// and the dialog's copy of the groups lose the same entry, so the next deletion sends the group
// the operator sees.
#pragma once

#include "CUserManagerDialog.h"

#include <QList>

class QComboBox;
class QLineEdit;

class CUserManagerDeleteGroup : public CUserManagerDialog
{
    Q_OBJECT
public:
    explicit CUserManagerDeleteGroup(QWidget* parent = nullptr);

    int setUserManagerInfo(int deviceId, int channel, int configId, const QByteArray* database);

public slots:
    void onbtnOK();
    void onGroupNameChanged(int index);
    void onUpdateDeleteGroupResult(int result);

private:
    QComboBox* m_groups;
    QLineEdit* m_name;
    QLineEdit* m_memo;
    // The whole record of each listed group, in list order.
    QList<QByteArray> m_records;
    int m_sentIndex = -1;
};
