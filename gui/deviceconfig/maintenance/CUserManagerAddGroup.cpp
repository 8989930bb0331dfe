/*
 * Lets the operator create a group or change an existing one, with one form for both modes.
 * setUserManagerInfo() must run before each opening: it picks the mode, sizes the request, fills
 * the rights table and shows the starting values. OK checks the form, builds the request from the
 * fields and ticked rows, and sends it; the device's answer arrives later through one of the two
 * result slots.
 */
#include "CUserManagerAddGroup.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>

CUserManagerAddGroup::CUserManagerAddGroup(QWidget* parent) : CUserManagerDialog(parent)
{
    setObjectName(QStringLiteral("CUserManagerAddGroup"));
    setWindowTitle(tr("CUserManagerAddGroup"));
    resize(522, 647);

    auto* outer = named(new QGridLayout(this), "gridLayout_3");
    outer->setSpacing(10);
    outer->setContentsMargins(40, 60, 40, 40);
    auto* fields = named(new QGridLayout, "gridLayout");
    fields->setSpacing(6);
    m_labelGroupName = named(new QLabel(tr("GroupName"), this), "labelGroupName");
    m_groupNames = named(new QComboBox(this), "comboBoxGroupName");
    m_groupNames->setFixedWidth(110);
    m_group = named(new QLineEdit(this), "lineEditGroup");
    // The limit counts characters; whether the text fits its field in the record is checked by
    // fitsField() on OK.
    m_group->setMaxLength(15);
    m_memo = named(new QLineEdit(this), "lineEditDescribe");
    m_memo->setMaxLength(25);
    m_selectAll = named(new QCheckBox(tr("SelectAll"), this), "checkBoxSelectAll");
    fields->addWidget(m_labelGroupName, 0, 0);
    fields->addWidget(m_groupNames, 0, 1);
    fields->addWidget(named(new QLabel(tr("Group"), this), "labelGroup"), 1, 0);
    fields->addWidget(m_group, 1, 1);
    fields->addWidget(named(new QLabel(tr("Memo"), this), "labelDescribe"), 2, 0);
    fields->addWidget(m_memo, 2, 1);
    fields->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 2);
    fields->addWidget(m_selectAll, 3, 0);
    outer->addLayout(fields, 0, 0);

    m_rightView = named(new QTableView(this), "tableViewRight");
    outer->addWidget(m_rightView, 1, 0);
    outer->addLayout(buttonRow(tr("OK"), "gridLayout_2"), 2, 0);

    m_pRightModel = new QStandardItemModel(0, 2, this);
    setupRightTable(m_rightView, m_pRightModel);

    connect(okButton(), &QAbstractButton::clicked, this, &CUserManagerAddGroup::onbtnOK);
    connect(m_selectAll, &QCheckBox::stateChanged, this, &CUserManagerAddGroup::onIsSelectAll);
    connect(m_groupNames, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CUserManagerAddGroup::onGroupNameChanged);
}

int CUserManagerAddGroup::setUserManagerInfo(int deviceId, int channel, int configId, const QByteArray* database,
                                             const QStringList* rightKeys, const QStringList* rightTexts)
{
    // Without a usable database the dialog stays as it was, and the 0 tells the caller not to open
    // it.
    if (!prepare(deviceId, channel, configId, database))
        return 0;
    // modifyMode() depends on the config id, so the size is chosen only after prepare() has
    // received it. A modify request is larger: it carries the group's current name beside the full
    // new record.
    m_request = QByteArray(modifyMode() ? int(sizeof(cfg::ModifyGroup)) : int(sizeof(cfg::GroupRecord)), '\0');
    setRightNames(rightKeys, rightTexts);
    m_selectAll->setChecked(false);

    // Row r always stands for entry r of the device's list.
    fillRights(m_pRightModel, m_accounts.rights(), {});
    // clear() and the first addItem() change the current index and would run onGroupNameChanged()
    // on a half-filled list. Signals stay blocked to the end of the method, and the slot is called
    // once by hand instead.
    const QSignalBlocker blocker(m_groupNames);
    m_groupNames->clear();
    m_labelGroupName->setVisible(modifyMode());
    m_groupNames->setVisible(modifyMode());
    if (modifyMode()) {
        for (const AccountGroup& group : m_accounts.groups())
            m_groupNames->addItem(group.name, group.name);
        // On an empty list the index stays -1, which onbtnOK() turns into a refusal.
        m_groupNames->setCurrentIndex(0);
    }
    // Needed in both modes: in add mode the combo box is empty and would never trigger the slot
    // that resets the form.
    onGroupNameChanged(0);
    return 1;
}

// Puts the form into its starting state for the chosen group. In add mode the index does not
// matter: the texts are emptied and every right starts ticked. In modify mode an index past the
// list, as with no groups at all, shows an empty group without rights.
void CUserManagerAddGroup::onGroupNameChanged(int index)
{
    if (index < 0)
        return;
    if (!modifyMode()) {
        m_group->clear();
        m_memo->clear();
        checkAll(m_pRightModel, true);
        return;
    }
    const QList<AccountGroup>& groups = m_accounts.groups();
    const AccountGroup shown = index < groups.size() ? groups[index] : AccountGroup{};
    m_group->setText(shown.name);
    m_memo->setText(shown.memo);
    const QStringList& list = m_accounts.rights();
    // Ticks go by the right's name, not its position in the group: with device rights A, B, C and
    // a group holding only C, just row 2 is ticked.
    for (int r = 0; r < m_pRightModel->rowCount(); ++r)
        m_pRightModel->item(r, 0)->setCheckState(shown.rights.contains(list.value(r)) ? Qt::Checked : Qt::Unchecked);
}

void CUserManagerAddGroup::onIsSelectAll(int state)
{
    checkAll(m_pRightModel, state == Qt::Checked);
}

void CUserManagerAddGroup::onbtnOK()
{
    // One request at a time: a second click before the answer does nothing.
    if (requestPending())
        return;
    if (modifyMode() && m_groupNames->currentIndex() < 0) {
        refuse(tr("There is no group"));
        return;
    }
    if (!validName(m_group->text())) {
        refuse(tr("group name can not contain .[ ] %\\, can not begin with &, also can not be empty"));
        return;
    }
    // The name the device knows the group by. The edit field may already hold a new one, so a
    // rename needs both; in add mode this is empty and is not sent.
    const QString current = m_groupNames->currentData().toString();
    if (!fitsField(m_group->text(), tr("Group")) || !fitsField(m_memo->text(), tr("Memo"))
        || (modifyMode() && !fitsField(current, tr("GroupName"))))
        return;

    // The texts go as typed: the trimming of the check does not carry over.
    m_request.fill('\0');
    // An add request is the bare group record, so it starts at 0; in a modify request the same
    // record sits further in. Adding this base lets the writes below serve both layouts.
    const int at = modifyMode() ? CFG_OFFSET(ModifyGroup, group) : 0;
    CBlockFields fields(m_request);
    if (modifyMode())
        fields.setText(CFG_OFFSET(ModifyGroup, groupName), cfg::kAccountText, current);
    fields.setText(at + CFG_OFFSET(GroupRecord, memo), cfg::kAccountText, m_memo->text());
    fields.setText(at + CFG_OFFSET(GroupRecord, name), cfg::kAccountText, m_group->text());
    writeRights(m_request, at + CFG_OFFSET(GroupRecord, rightCount), at + CFG_OFFSET(GroupRecord, rights),
                checkedRights(m_pRightModel));
    send(m_request, modifyMode() ? tr("Modify Group Failed!") : tr("Add Group Failed!"));
}

void CUserManagerAddGroup::onUpdateAddGroupResult(int result)
{
    answered(result, tr("Add Group Success!"), tr("Add Group Failed!"));
}

// Add and modify have separate result slots because the page relays each request id through its
// own signal.
void CUserManagerAddGroup::onUpdateModifyGroupResult(int result)
{
    answered(result, tr("Modify Group Success!"), tr("Modify Group Failed!"));
}
