/*
 * Collects the data of a new account and sends it to the device as one user record.
 * setUserManagerInfo() must run before each opening to size the request, empty the fields and
 * choose a starting group. Choosing another group rebuilds the rights table, so the rows are that
 * group's rights and a user can be given no others. OK checks the form, writes the record and
 * sends it; the answer comes later through onUpdateAddUserResult().
 */
#include "CUserManagerAddUser.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

CUserManagerAddUser::CUserManagerAddUser(QWidget* parent) : CUserManagerDialog(parent)
{
    setObjectName(QStringLiteral("CUserManagerAddUser"));
    setWindowTitle(tr("CUserManagerAddUser"));
    resize(549, 679);

    auto* outer = named(new QGridLayout(this), "gridLayout_3");
    outer->setSpacing(10);
    outer->setContentsMargins(40, 60, 40, 40);
    auto* fields = named(new QGridLayout, "gridLayout_2");
    fields->setSpacing(6);
    m_name = named(new QLineEdit(this), "lineEditUserName");
    m_name->setMaxLength(15);
    m_sharable = named(new QCheckBox(tr("Sharable"), this), "checkBoxSharable");
    m_password = named(new QLineEdit(this), "lineEditUserPassword");
    m_confirm = named(new QLineEdit(this), "lineEditConfirmPassword");
    // Both fields need the same limit: a shorter one would cut its text and make equal passwords
    // compare as different.
    for (QLineEdit* secret : {m_password, m_confirm}) {
        secret->setMaxLength(16);
        secret->setEchoMode(QLineEdit::Password);
    }
    m_memo = named(new QLineEdit(this), "lineEditDescribe");
    m_memo->setMaxLength(25);
    m_groups = named(new QComboBox(this), "comboBoxGroup");
    m_selectAll = named(new QCheckBox(tr("SelectAll"), this), "checkBoxSelectAll");
    fields->addWidget(named(new QLabel(tr("UserName"), this), "labelUserName"), 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(m_sharable, 0, 2);
    fields->addWidget(named(new QLabel(tr("User Password"), this), "labelUserPassword"), 1, 0);
    fields->addWidget(m_password, 1, 1);
    fields->addWidget(named(new QLabel(tr("Confirm Password"), this), "labelConfirmPassword"), 1, 2);
    fields->addWidget(m_confirm, 1, 3);
    fields->addWidget(named(new QLabel(tr("Memo"), this), "labelDescribe"), 2, 0);
    fields->addWidget(m_memo, 2, 1);
    fields->addWidget(named(new QLabel(tr("Group"), this), "labelGroup"), 3, 0);
    fields->addWidget(m_groups, 3, 1);
    fields->addWidget(m_selectAll, 4, 0);
    outer->addLayout(fields, 0, 0);
    auto* view = named(new QTableView(this), "tableViewRight");
    outer->addWidget(view, 1, 0);
    outer->addLayout(buttonRow(tr("OK"), "gridLayout"), 2, 0);

    m_sharable->setChecked(true);
    m_pRightModel = new QStandardItemModel(0, 2, this);
    setupRightTable(view, m_pRightModel);

    connect(okButton(), &QAbstractButton::clicked, this, &CUserManagerAddUser::onbtnOK);
    connect(m_selectAll, &QCheckBox::stateChanged, this, &CUserManagerAddUser::onIsSelectAll);
    connect(m_groups, qOverload<int>(&QComboBox::currentIndexChanged), this, &CUserManagerAddUser::onGroupNameChanged);
}

int CUserManagerAddUser::setUserManagerInfo(int deviceId, int channel, int configId, const QByteArray* database,
                                            const QStringList* rightKeys, const QStringList* rightTexts)
{
    if (!prepare(deviceId, channel, configId, database))
        return 0;
    m_request = QByteArray(int(sizeof(cfg::UserRecord)), '\0');
    m_selectAll->setChecked(false);
    m_sharable->setChecked(true);
    setRightNames(rightKeys, rightTexts);
    // The dialog object is reused, so whatever an earlier opening left in the fields goes here.
    for (QLineEdit* edit : {m_name, m_password, m_confirm, m_memo})
        edit->clear();
    // With no group on the device nothing refills the table below, and the rows of the last
    // opening would remain.
    m_pRightModel->removeRows(0, m_pRightModel->rowCount());
    // A new account starts with the least it can have: the group with the fewest rights and no
    // right ticked. Opened on the first group ("admin" on most devices) with its rights ticked,
    // a name typed and OK made another administrator.
    const QList<AccountGroup>& groups = m_accounts.groups();
    // Stays -1 when there are no groups. The strict comparison keeps the first of equals: groups
    // with 40, 5 and 5 rights give index 1.
    int least = -1;
    for (int g = 0; g < groups.size(); ++g)
        if (least < 0 || groups[g].rights.size() < groups[least].rights.size())
            least = g;
    {
        // Filling the box and setting its index would run onGroupNameChanged(), which ticks
        // rights. The inner scope ends the blocking before the table is filled.
        const QSignalBlocker blocker(m_groups);
        m_groups->clear();
        for (const AccountGroup& group : groups)
            m_groups->addItem(group.name, group.name);
        // An index of -1 leaves nothing selected, and onbtnOK() then refuses with the missing
        // group message.
        m_groups->setCurrentIndex(least);
    }
    // The empty last argument leaves every row unticked; onGroupNameChanged() passes the device's
    // rights there instead.
    if (least >= 0)
        fillRights(m_pRightModel, groups[least].rights, {});
    return 1;
}

// Runs when the operator picks another group. Ticks made for the previous group are lost, because
// the rows now stand for different rights.
void CUserManagerAddUser::onGroupNameChanged(int index)
{
    const QList<AccountGroup>& groups = m_accounts.groups();
    if (index < 0 || index >= groups.size())
        return;
    // Row r is right r of the chosen group; a right the device still offers starts checked.
    fillRights(m_pRightModel, groups[index].rights, m_accounts.rights());
}

// Follows the box in both directions: ticking it ticks every row, clearing it unticks them all,
// including rows ticked by hand.
void CUserManagerAddUser::onIsSelectAll(int state)
{
    checkAll(m_pRightModel, state == Qt::Checked);
}

// Checks in order the pending request, the name, the password match, the group and the field
// sizes, and stops at the first that fails. Nothing is written into the request until all have
// passed, so a refused OK leaves the form open for correction.
void CUserManagerAddUser::onbtnOK()
{
    if (requestPending())
        return;
    if (!validName(m_name->text())) {
        refuse(tr("user name can not contain .[ ] %\\, can not begin with &, also can not be empty"));
        return;
    }
    if (m_password->text() != m_confirm->text()) {
        refuse(tr("The Password is not the same with the Confirm Password !"));
        return;
    }
    if (m_groups->currentIndex() < 0) {
        refuse(tr("There is no group"));
        return;
    }
    const QString group = m_groups->currentData().toString();
    if (!fitsField(m_name->text(), tr("UserName")) || !fitsField(m_password->text(), tr("User Password"))
        || !fitsField(m_memo->text(), tr("Memo")) || !fitsField(group, tr("Group")))
        return;

    // The name goes as typed; the reserved flag is the device's and stays 0.
    m_request.fill('\0');
    // Works on m_request itself, so the writes below fill the block that is sent. Zeroing it first
    // keeps bytes of an earlier, longer text out of the record.
    CBlockFields fields(m_request);
    fields.setText(CFG_OFFSET(UserRecord, memo), cfg::kAccountText, m_memo->text());
    fields.setText(CFG_OFFSET(UserRecord, name), cfg::kAccountText, m_name->text());
    fields.setText(CFG_OFFSET(UserRecord, password), cfg::kAccountText, m_password->text());
    fields.setText(CFG_OFFSET(UserRecord, group), cfg::kAccountText, group);
    fields.setFlag(CFG_OFFSET(UserRecord, shareable), m_sharable->isChecked());
    // Stores the ticked rows only; the group itself travels by name.
    writeRights(m_request, CFG_OFFSET(UserRecord, rightCount), CFG_OFFSET(UserRecord, rights),
                checkedRights(m_pRightModel));
    // The window sends its own copy: the password leaves this block at once.
    send(m_request, tr("Add User Failed!"));
    m_request.fill('\0');
}

void CUserManagerAddUser::onUpdateAddUserResult(int result)
{
    answered(result, tr("Add User Success!"), tr("Add User Failed!"));
}

// QDialog's accept() and reject() both end here, so the typed passwords are cleared whether the
// dialog is confirmed or cancelled. A refused OK does not close the dialog and keeps them.
void CUserManagerAddUser::done(int result)
{
    m_password->clear();
    m_confirm->clear();
    CUserManagerDialog::done(result);
}
