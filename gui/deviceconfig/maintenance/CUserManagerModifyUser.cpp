/*
 * Edits an existing account of a device. Control runs one way: the chosen user fills the name,
 * memo, sharing box and group, and the chosen group refills the rights table. Both lists are
 * refilled with their signals blocked, after which the next handler is called once by hand. OK
 * gathers the form into m_request and sends it, and the reply ends in onUpdateModifyUserResult. A
 * successful setUserManagerInfo has to come first, as it loads the lists and sizes the request.
 */
#include "CUserManagerModifyUser.h"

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

CUserManagerModifyUser::CUserManagerModifyUser(QWidget* parent) : CUserManagerDialog(parent)
{
    setObjectName(QStringLiteral("CUserManagerModifyUser"));
    setWindowTitle(tr("CUserManagerModifyUser"));
    resize(590, 677);

    auto* outer = named(new QGridLayout(this), "gridLayout_2");
    outer->setSpacing(10);
    outer->setContentsMargins(60, 60, 60, 40);
    auto* fields = named(new QGridLayout, "gridLayout");
    fields->setSpacing(6);
    m_users = named(new QComboBox(this), "comboBoxUserName");
    m_name = named(new QLineEdit(this), "lineEditUser");
    m_name->setMaxLength(16);
    m_sharable = named(new QCheckBox(tr("Sharable"), this), "checkBoxSharable");
    m_memo = named(new QLineEdit(this), "lineEditDescribe");
    m_memo->setMaxLength(25);
    m_groups = named(new QComboBox(this), "comboBoxGroup");
    m_selectAll = named(new QCheckBox(tr("SelectAll"), this), "checkBoxSelectAll");
    fields->addWidget(named(new QLabel(tr("UserName"), this), "labelUserName"), 0, 0);
    fields->addWidget(m_users, 0, 1);
    fields->addWidget(named(new QLabel(tr("User"), this), "labelUser"), 1, 0);
    fields->addWidget(m_name, 1, 1);
    fields->addWidget(m_sharable, 1, 2);
    fields->addWidget(named(new QLabel(tr("Memo"), this), "labelDescribe"), 2, 0);
    fields->addWidget(m_memo, 2, 1);
    fields->addWidget(named(new QLabel(tr("Group"), this), "labelGroup"), 3, 0);
    fields->addWidget(m_groups, 3, 1);
    fields->addWidget(m_selectAll, 5, 0);
    outer->addLayout(fields, 0, 0);
    auto* view = named(new QTableView(this), "tableViewRight");
    outer->addWidget(view, 1, 0);
    outer->addLayout(buttonRow(tr("Modify"), "gridLayout_3"), 2, 0);

    // Holds only until setUserManagerInfo succeeds: onUserNameChanged then sets the chosen user's
    // own flag, or false without a user.
    m_sharable->setChecked(true);
    m_pRightModel = new QStandardItemModel(0, 2, this);
    setupRightTable(view, m_pRightModel);

    connect(okButton(), &QAbstractButton::clicked, this, &CUserManagerModifyUser::onbtnOK);
    connect(m_selectAll, &QCheckBox::stateChanged, this, &CUserManagerModifyUser::onIsSelectAll);
    connect(m_users, qOverload<int>(&QComboBox::currentIndexChanged), this, &CUserManagerModifyUser::onUserNameChanged);
    connect(m_groups, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CUserManagerModifyUser::onGroupNameChanged);
}

// Failure is 0 here, while the password window returns -1 for it, so a caller cannot test both
// with the same value. After a failure the form keeps what it showed before.
int CUserManagerModifyUser::setUserManagerInfo(int deviceId, int channel, int configId, const QByteArray* database,
                                               const QStringList* rightKeys, const QStringList* rightTexts)
{
    if (!prepare(deviceId, channel, configId, database))
        return 0;
    m_request = QByteArray(int(sizeof(cfg::ModifyUser)), '\0');
    m_bHideDefaultUser = channel != -1;
    // If the box was ticked, this runs onIsSelectAll on the rows still in the table. Nothing of
    // that lasts, because the table is rebuilt before this method returns.
    m_selectAll->setChecked(false);
    setRightNames(rightKeys, rightTexts);
    {
        // Adding the first item makes it current. Unblocked, that would run onUserNameChanged
        // while the list is still being filled.
        const QSignalBlocker blocker(m_users);
        m_users->clear();
        for (const AccountUser& user : m_accounts.users()) {
            if (m_bHideDefaultUser && user.name == QLatin1String("default"))
                continue;
            // The item carries the user's record, not its place in the list, since the two differ
            // once "default" is skipped: with "default" at record 1, record 2 sits at list row 1
            // and chosenUser still finds users[2].
            m_users->addItem(user.name, user.record);
        }
    }
    onUserNameChanged(m_users->count() > 0 ? 0 : -1);
    return 1;
}

// The pointer leads into the list held by m_accounts and is good only while that list stays
// unchanged, so callers fetch it anew instead of storing it. A record outside the list gives null.
const AccountUser* CUserManagerModifyUser::chosenUser() const
{
    const int record = m_users->currentIndex() >= 0 ? m_users->currentData().toInt() : -1;
    const QList<AccountUser>& users = m_accounts.users();
    return record >= 0 && record < users.size() ? &users[record] : nullptr;
}

void CUserManagerModifyUser::onUserNameChanged(int index)
{
    // The index only tells whether there is a choice; the user itself comes from the list's
    // current item.
    const AccountUser* user = index >= 0 ? chosenUser() : nullptr;
    // Without a user nothing is shown: there is nothing to change.
    m_name->setText(user ? user->name : QString());
    m_memo->setText(user ? user->memo : QString());
    m_sharable->setChecked(user ? user->shareable : false);
    int current = -1;
    {
        const QSignalBlocker blocker(m_groups);
        m_groups->clear();
        const QList<AccountGroup>& groups = m_accounts.groups();
        for (const AccountGroup& group : groups) {
            m_groups->addItem(group.name, group.name);
            // Testing current < 0 keeps the first match if two groups share a name.
            if (user && current < 0 && group.name == user->group)
                current = m_groups->count() - 1;
        }
        // A user whose group is not in the list gets the first group, and OK sends the group shown
        // here.
        if (user && current < 0 && !groups.isEmpty())
            current = 0;
        // Needed for -1 too: adding the first group has already made it current, and without a
        // user no group may stay selected.
        m_groups->setCurrentIndex(current);
    }
    onGroupNameChanged(current);
}

void CUserManagerModifyUser::onGroupNameChanged(int index)
{
    // The rows go before the checks, so a missing user or group leaves an empty table. Ticks set
    // by hand are lost as well: the refill starts from the user's stored rights.
    m_pRightModel->removeRows(0, m_pRightModel->rowCount());
    const AccountUser* user = chosenUser();
    const QList<AccountGroup>& groups = m_accounts.groups();
    // Groups are added one for one and in order, so the list index is also the index in groups().
    // That does not hold for the user list, where an entry may be skipped.
    if (index < 0 || index >= groups.size() || !user)
        return;
    // The chosen group's rights, checked where the user already holds them.
    fillRights(m_pRightModel, groups[index].rights, user->rights);
}

void CUserManagerModifyUser::onIsSelectAll(int state)
{
    checkAll(m_pRightModel, state == Qt::Checked);
}

void CUserManagerModifyUser::onbtnOK()
{
    if (requestPending())
        return;
    const AccountUser* user = chosenUser();
    if (!user) {
        refuse(tr("There is no user"));
        return;
    }
    if (!validName(m_name->text())) {
        refuse(tr("user name can not contain .[ ] %\\, can not begin with &, also can not be empty"));
        return;
    }
    if (m_groups->currentIndex() < 0) {
        refuse(tr("There is no group"));
        return;
    }
    const QString group = m_groups->currentData().toString();
    // The current name is checked too, although nobody typed it: it comes from the account
    // database, not from a field with a length limit.
    if (!fitsField(m_name->text(), tr("User")) || !fitsField(m_memo->text(), tr("Memo"))
        || !fitsField(user->name, tr("UserName")) || !fitsField(group, tr("Group")))
        return;

    m_request.fill('\0');
    CBlockFields fields(m_request);
    // The user record lies inside the request, so offsets of UserRecord need this base added.
    // userName lies outside it and names the account to change, while the record holds the new
    // values: choosing "guest" and typing "night" sends "guest" as userName and "night" as the
    // record's name.
    const int at = CFG_OFFSET(ModifyUser, user);
    fields.setText(CFG_OFFSET(ModifyUser, userName), cfg::kAccountText, user->name);
    fields.setText(at + CFG_OFFSET(UserRecord, name), cfg::kAccountText, m_name->text());
    fields.setText(at + CFG_OFFSET(UserRecord, memo), cfg::kAccountText, m_memo->text());
    fields.setText(at + CFG_OFFSET(UserRecord, group), cfg::kAccountText, group);
    // The password stays zero; the reserved flag is the user's own, from the device.
    fields.setFlag(at + CFG_OFFSET(UserRecord, reserved), user->reserved);
    fields.setFlag(at + CFG_OFFSET(UserRecord, shareable), m_sharable->isChecked());
    // The rights sent come from the table alone. A right the user held that has no row under the
    // chosen group is therefore not sent.
    writeRights(m_request, at + CFG_OFFSET(UserRecord, rightCount), at + CFG_OFFSET(UserRecord, rights),
                checkedRights(m_pRightModel));
    send(m_request, tr("Modify User Failed!"));
}

void CUserManagerModifyUser::onUpdateModifyUserResult(int result)
{
    answered(result, tr("Modify User Success!"), tr("Modify User Failed!"));
}
