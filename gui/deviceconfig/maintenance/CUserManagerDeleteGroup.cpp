/*
 * Lists the groups of the account database and sends the chosen group's record as a deletion
 * request. Opening fills the combo box and m_records in one pass, so a combo index also finds the
 * record to send. OK remembers that index in m_sentIndex, and the answer uses it to take the entry
 * out of both lists. Code that changes one list must change the other in the same way, or a later
 * OK would send a different group from the one shown.
 */
#include "CUserManagerDeleteGroup.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include "widgets/FancyMessageBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

CUserManagerDeleteGroup::CUserManagerDeleteGroup(QWidget* parent) : CUserManagerDialog(parent)
{
    setObjectName(QStringLiteral("CUserManagerDeleteGroup"));
    setWindowTitle(tr("CUserManagerDeleteGroup"));
    resize(484, 267);

    auto* outer = named(new QGridLayout(this), "gridLayout_2");
    outer->setContentsMargins(40, 60, 40, 40);
    outer->setHorizontalSpacing(10);
    outer->setVerticalSpacing(20);
    m_groups = named(new QComboBox(this), "comboBoxGroup");
    m_groups->setFixedSize(110, 25);
    m_name = named(new QLineEdit(this), "lineEditGroupName");
    m_name->setMaxLength(16);
    m_name->setFixedSize(110, 25);
    m_memo = named(new QLineEdit(this), "lineEditDescribe");
    m_memo->setMaxLength(25);
    m_memo->setFixedSize(200, 25);
    auto* labelDescribe = named(new QLabel(tr("Memo"), this), "labelDescribe");
    const struct {
        QLabel* label;
        QWidget* field;
    } rows[] = {{named(new QLabel(tr("Group"), this), "labelGroup"), m_groups},
                {named(new QLabel(tr("GroupName"), this), "labelGroupName"), m_name},
                {labelDescribe, m_memo}};
    for (int row = 0; row < 3; ++row) {
        rows[row].label->setFixedSize(75, 25);
        outer->addWidget(rows[row].label, row, 0);
        outer->addWidget(rows[row].field, row, 1);
    }
    labelDescribe->hide();
    // Hidden but still needed: onGroupNameChanged() writes the memo into this field on each change
    // of group.
    m_memo->hide();
    outer->addLayout(buttonRow(tr("OK"), "gridLayout"), 3, 0, 1, 2);

    // okButton() is null until buttonRow() has run, so this connection has to come after it.
    connect(okButton(), &QAbstractButton::clicked, this, &CUserManagerDeleteGroup::onbtnOK);
    connect(m_groups, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CUserManagerDeleteGroup::onGroupNameChanged);
}

// Returns 0 and keeps the previous list when there is no database, otherwise 1, even if the
// database holds no groups.
int CUserManagerDeleteGroup::setUserManagerInfo(int deviceId, int channel, int configId, const QByteArray* database)
{
    if (!prepare(deviceId, channel, configId, database))
        return 0;
    m_records.clear();
    const CBlockFields fields(m_database);
    // The first addItem() would make itself current and emit the change signal with the list half
    // built; the slot is called once by hand below instead.
    const QSignalBlocker blocker(m_groups);
    m_groups->clear();
    for (const AccountGroup& group : m_accounts.groups()) {
        m_records.append(fields.bytes(CAccountDatabase::groupOffset(group.record), int(sizeof(cfg::GroupRecord))));
        m_groups->addItem(group.name, group.name);
    }
    m_groups->setCurrentIndex(m_groups->count() > 0 ? 0 : -1);
    onGroupNameChanged(m_groups->currentIndex());
    return 1;
}

void CUserManagerDeleteGroup::onGroupNameChanged(int index)
{
    // The memo is not shown; the name is for reading, never what is deleted.
    QByteArray none;
    // With no group chosen the index is -1, so the fields are read from an empty block instead of
    // from outside m_records.
    CBlockFields fields(index >= 0 && index < m_records.size() ? m_records[index] : none);
    m_name->setText(fields.text(CFG_OFFSET(GroupRecord, name), cfg::kAccountText));
    m_memo->setText(fields.text(CFG_OFFSET(GroupRecord, memo), cfg::kAccountText));
}

void CUserManagerDeleteGroup::onbtnOK()
{
    // Comes before m_sentIndex is written: the index must keep naming the group whose answer is
    // still awaited.
    if (requestPending())
        return;
    const int index = m_groups->currentIndex();
    if (index < 0 || index >= m_records.size()) {
        refuse(m_groups->count() > 0 ? tr("Please choose the group to delete") : tr("There is no group"));
        return;
    }
    // The whole record goes, rights included, although only its name is used.
    m_sentIndex = index;
    send(m_records[index], tr("Delete Group Failed!"));
}

void CUserManagerDeleteGroup::onUpdateDeleteGroupResult(int result)
{
    setPending(false);
    if (result <= 0) {
        // -1 is no reason of the device here: the plain failure says as much.
        FancyMessageBox::showMessage(result == -1 ? tr("Delete Group Failed!")
                                                  : failureText(result, tr("Delete Group Failed!")));
        return;
    }
    FancyMessageBox::showMessage(tr("Delete Group Success!"));
    if (m_sentIndex < 0 || m_sentIndex >= m_records.size())
        return;
    // With three groups and m_sentIndex 1, the old third entry moves to index 1 here and in the
    // combo box alike.
    m_records.removeAt(m_sentIndex);
    {
        const QSignalBlocker blocker(m_groups);
        m_groups->removeItem(m_sentIndex);
        // The dialog stays open for the next deletion, with no group chosen and the list in
        // focus: a group the operator did not pick (the first, usually "admin") must never be
        // one key press away from deletion.
        m_groups->setCurrentIndex(-1);
    }
    m_sentIndex = -1;
    // The blocker held back the change signal, so the fields are refreshed by hand for index -1.
    onGroupNameChanged(m_groups->currentIndex());
    m_groups->setFocus();
}
