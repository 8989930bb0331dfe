/*
 * Lists the accounts of the bound device and starts every change to them. The page's block holds
 * the account database; a load or a refresh fills it, and the table is rebuilt from it. Dialogs
 * work on a copy and send through sendRequest(); the answer comes to onUpdateUserManagerResult(),
 * which relays it to the right dialog and, after a success, reads the accounts again. m_deviceId
 * and m_channel say whose accounts the block holds, and requests and refresh replies that do not
 * match them are turned away.
 */
#include "CUserManagerConfig.h"

#include "AccountRights.h"
#include "CAccountDatabase.h"
#include "CUserManagerAddGroup.h"
#include "CUserManagerAddUser.h"
#include "CUserManagerDeleteGroup.h"
#include "CUserManagerModifyPassword.h"
#include "CUserManagerModifyUser.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/CDeviceConfigWidget.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include "PelkClient.h"
#include "ground/CLogicTexts.h"
#include "ground/IDeviceConfigLogic.h"
#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>

CUserManagerConfig::CUserManagerConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CUserManagerConfig"));
    setWindowTitle(tr("CUserManagerConfig"));
    resize(786, 609);
    setConfigBuffer<char>(cfg::IdUsers, nullptr, int(sizeof(cfg::AccountDatabase)));

    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setContentsMargins(40, 40, 40, 40);
    outer->setSpacing(20);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewUser"));
    m_table->setFixedSize(450, 460);
    outer->addWidget(m_table, 0, 0);
    auto* column = new QGridLayout;
    column->setObjectName(QStringLiteral("gridLayout"));
    column->setSpacing(6);
    column->setContentsMargins(0, 20, 0, 0);
    // The order here is the order on screen and also the index in m_buttons. QT_TR_NOOP only marks
    // the texts for translation; the tr() in the loop looks them up.
    const struct {
        const char* name;
        const char* text;
        void (CUserManagerConfig::*slot)();
    } buttons[] = {
        {"toolButtonModUser", QT_TR_NOOP("Modify User"), &CUserManagerConfig::onModifyUser},
        {"toolButtonModGroup", QT_TR_NOOP("Modify Group"), &CUserManagerConfig::onModifyGroup},
        {"toolButtonModPassword", QT_TR_NOOP("Modify Password"), &CUserManagerConfig::onModifyPassword},
        {"toolButtonAddUser", QT_TR_NOOP("Add User"), &CUserManagerConfig::onAddUser},
        {"toolButtonAddGroup", QT_TR_NOOP("Add Group"), &CUserManagerConfig::onAddGroup},
        {"toolButtonDeleteUser", QT_TR_NOOP("Delete User"), &CUserManagerConfig::onDeleteUser},
        {"toolButtonDeleteGroup", QT_TR_NOOP("Delete Group"), &CUserManagerConfig::onDeleteGroup},
        {"toolButtonRefrush", QT_TR_NOOP("Refresh"), &CUserManagerConfig::onRefrush},
    };
    int row = 0;
    for (const auto& b : buttons) {
        auto* button = new QToolButton(this);
        button->setText(tr(b.text));
        // One column as wide as its longest text ("Benutzer hinzufügen"), at least 120.
        button->setMinimumWidth(120);
        button->setFixedHeight(30);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The object name is the same for all buttons, so the name that tells them apart is kept
        // in a property.
        button->setProperty("formName", QString::fromLatin1(b.name));
        button->setObjectName(QStringLiteral("CommonToolButton"));
        connect(button, &QToolButton::clicked, this, b.slot);
        column->addWidget(button, row++, 0);
        m_buttons.append(button);
    }
    // Counted from 0 in the table above: a row inserted before Delete User must move this index
    // too.
    m_deleteUser = m_buttons[5];
    // The form's Cancel has no use on this page.
    auto* cancel = new QToolButton(this);
    cancel->setText(tr("Cancel"));
    cancel->setProperty("formName", QStringLiteral("toolButtonCancel"));
    cancel->hide();
    column->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0);
    outer->addLayout(column, 0, 1);
    outer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    m_pUserModel = new QStandardItemModel(0, 3, this);
    m_pUserModel->setHorizontalHeaderLabels({tr("No."), tr("User Name"), tr("Group")});
    m_table->setModel(m_pUserModel);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setColumnWidth(0, 40);
    m_table->setColumnWidth(1, 200);
    m_table->setColumnWidth(2, 200);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    // One whole row at a time: onDeleteUser() relies on the selection standing for a single user.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Each dialog is built once and reused. The page must be the direct parent, because
    // dropAccounts() finds the dialogs among its direct children.
    m_pAddGroupDlg = new CUserManagerAddGroup(this);
    m_pAddUserDlg = new CUserManagerAddUser(this);
    m_pDeleteGroupDlg = new CUserManagerDeleteGroup(this);
    m_pModifyPasswordDlg = new CUserManagerModifyPassword(this);
    m_pModifyUserDlg = new CUserManagerModifyUser(this);
    // The casts give the list a single element type; without them the differing pointer types
    // could not be deduced.
    for (CUserManagerDialog* dialog :
         {static_cast<CUserManagerDialog*>(m_pAddGroupDlg), static_cast<CUserManagerDialog*>(m_pAddUserDlg),
          static_cast<CUserManagerDialog*>(m_pDeleteGroupDlg), static_cast<CUserManagerDialog*>(m_pModifyPasswordDlg),
          static_cast<CUserManagerDialog*>(m_pModifyUserDlg)}) {
        dialog->hide();
        // Dialogs send through the page, so each request passes the device check in sendRequest().
        dialog->setSender([this](int id, const QByteArray& block) { return sendRequest(id, block); });
    }
    m_rightTexts = accountrights::texts();
    m_rightKeys = accountrights::keys();

    // The results reach the dialogs for the page's whole life: one may come after a Cancel.
    connect(this, &CUserManagerConfig::updateDeleteGroupResult, m_pDeleteGroupDlg,
            &CUserManagerDeleteGroup::onUpdateDeleteGroupResult);
    connect(this, &CUserManagerConfig::updateAddUserResult, m_pAddUserDlg, &CUserManagerAddUser::onUpdateAddUserResult);
    connect(this, &CUserManagerConfig::updateAddGroupResult, m_pAddGroupDlg,
            &CUserManagerAddGroup::onUpdateAddGroupResult);
    // The group dialog serves both adding and modifying, so it listens to two signals.
    connect(this, &CUserManagerConfig::updateModifyGroupResult, m_pAddGroupDlg,
            &CUserManagerAddGroup::onUpdateModifyGroupResult);
    connect(this, &CUserManagerConfig::updateModifyUserResult, m_pModifyUserDlg,
            &CUserManagerModifyUser::onUpdateModifyUserResult);
    connect(this, &CUserManagerConfig::updateModifyPasswordResult, m_pModifyPasswordDlg,
            &CUserManagerModifyPassword::onUpdateModifyPasswordResult);
    updateButtons();
}

// The window is looked up on show and may be absent. The event comes at every show, and the unique
// connection keeps onDeviceChanged() from running several times per change; Qt supports that only
// for member slots, not lambdas.
void CUserManagerConfig::showEvent(QShowEvent* event)
{
    CConfigPageBase::showEvent(event);
    if (CDeviceConfigWidget* window = configWindow())
        connect(window, &CDeviceConfigWidget::deviceChanged, this, &CUserManagerConfig::onDeviceChanged,
                Qt::UniqueConnection);
}

// Takes over the first load of a device's accounts. The ids and the hide flag are set before
// fillTable() and updateButtons(), which read them.
void CUserManagerConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    m_deviceId = static_cast<int>(lDeviceID);
    m_channel = nChannel;
    // The user named "default" is listed only when the page is bound with channel -1; with channel
    // 0, for example, it is left out.
    m_bHideDefaultUser = nChannel != -1;
    fillTable();
    updateButtons();
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CUserManagerConfig::onSaveConfig()
{
    // Apply and OK of the container leave the device's accounts alone: every change is a
    // request of its own.
}

// Treats the two reads differently. A failed refresh only reports the error, and the accounts
// already shown stay usable; a failed first load drops them, since the block then has no valid
// list for this binding.
void CUserManagerConfig::onNotifyUpdateResult(int nType, int nResult)
{
    if (nType == cfg::IdUsersAgain) {
        FancyMessageBox::showMessage(readTitle(cfg::IdUsers) + QLatin1Char(' ') + tr("Get Config") + QLatin1Char(' ')
                                     + CLogicTexts::getErrorText(nResult));
        return;
    }
    if (nType == cfg::IdUsers)
        dropAccounts();
    CConfigPageBase::onNotifyUpdateResult(nType, nResult);
}

// A change of either device or channel makes the shown accounts foreign, so they are dropped. The
// same binding announced again is used to make up for a postponed refresh; while the login is
// still missing, the flag stays set for the next signal.
void CUserManagerConfig::onDeviceChanged(long lDeviceID, int nChannel)
{
    if (lDeviceID != m_deviceId || nChannel != m_channel) {
        dropAccounts();
        return;
    }
    // The window binds the device again when its login is back.
    if (m_readWhenBack && deviceLoggedIn()) {
        // Cleared before the read, so one postponed refresh leads to one read.
        m_readWhenBack = false;
        onRefrush();
    }
}

// Unbinds the page from its device. The block keeps its bytes; it is the id of -1 that stops their
// use, as the button handlers, onRefrush() and sendRequest() all require an id above 0.
void CUserManagerConfig::dropAccounts()
{
    m_deviceId = -1;
    m_channel = -1;
    // An answer still due from the old device must not hold the Delete User button disabled for
    // the next one.
    m_deleteUserPending = false;
    m_readWhenBack = false;
    m_pUserModel->removeRows(0, m_pUserModel->rowCount());
    // Dialogs were opened on the accounts just dropped, so they are told to give up as well.
    for (CUserManagerDialog* dialog : findChildren<CUserManagerDialog*>(QString(), Qt::FindDirectChildrenOnly))
        dialog->abandon();
    updateButtons();
}

// Must be called after each change of m_deviceId or m_deleteUserPending. Without a bound device
// all buttons are off; during a pending delete only Delete User is.
void CUserManagerConfig::updateButtons()
{
    const bool ready = m_deviceId > 0;
    for (QToolButton* button : m_buttons)
        button->setEnabled(ready && (button != m_deleteUser || !m_deleteUserPending));
}

// Rebuilds the table from the block, so a selection made before a refresh is lost. With users
// admin, default and guest and the default user hidden, the rows are 1 admin and 2 guest, although
// guest is the third user in the list.
void CUserManagerConfig::fillTable()
{
    m_pUserModel->removeRows(0, m_pUserModel->rowCount());
    const CAccountDatabase accounts(block(), blockSize());
    for (const AccountUser& user : accounts.users()) {
        if (m_bHideDefaultUser && user.name == QLatin1String("default"))
            continue;
        // Rows count the listed users: the number is not the database position.
        auto* number = new QStandardItem(QString::number(m_pUserModel->rowCount() + 1));
        // onDeleteUser() reads the user name back from this tool tip, so it must stay the exact
        // stored name.
        number->setToolTip(user.name);
        number->setStatusTip(user.group);
        QList<QStandardItem*> row{number, new QStandardItem(user.name), new QStandardItem(user.group)};
        for (QStandardItem* item : row)
            item->setTextAlignment(Qt::AlignCenter);
        m_pUserModel->appendRow(row);
    }
}

// Passes a request to the window and returns the window's result. Without a window, without a
// bound device, or after the window has moved to another device or channel, the request is not
// handed on and an error code comes back.
int CUserManagerConfig::sendRequest(int id, const QByteArray& block)
{
    CDeviceConfigWidget* window = configWindow();
    // Only to the device whose accounts the dialogs were opened on.
    if (!window || m_deviceId <= 0 || window->currentDevice() != m_deviceId || window->currentChannel() != m_channel)
        return PELK_ERR_INVALID_PARAM;
    return window->sendDeviceConfig(id, block.constData(), static_cast<int>(block.size()));
}

// Asks for the accounts again under a separate id, which lets onNotifyUpdateResult() tell a failed
// refresh from a failed first load. The data arrives later in onUpdateUserManagerInfo().
void CUserManagerConfig::onRefrush()
{
    CDeviceConfigWidget* window = configWindow();
    if (!window || m_deviceId <= 0 || window->currentDevice() != m_deviceId || window->currentChannel() != m_channel)
        return;
    // The window reads into a buffer of its own; the reply is taken over on arrival.
    window->requestRead(this, cfg::IdUsersAgain, blockSize());
}

void CUserManagerConfig::onUpdateUserManagerInfo(long lDeviceID, int nChannel, int nType, char* pData, int)
{
    // A reply may arrive after the binding has changed; only one for the accounts now shown may
    // overwrite the block.
    if (nType != cfg::IdUsersAgain || !pData || lDeviceID != m_deviceId || nChannel != m_channel)
        return;
    // Copies blockSize() bytes, the same size onRefrush() asked for. The binding is unchanged, so
    // the buttons need no update.
    std::memcpy(block(), pData, static_cast<size_t>(blockSize()));
    fillTable();
}

// Relays each answer to the dialog that waits for it, whatever device it came from. The device and
// channel matter only afterwards, for the refresh: it follows a success on the accounts still
// shown.
void CUserManagerConfig::onUpdateUserManagerResult(long lDeviceID, int nChannel, int nType, int nResult)
{
    switch (nType) {
    case cfg::IdAddUser:
        emit updateAddUserResult(nResult);
        break;
    case cfg::IdAddGroup:
        emit updateAddGroupResult(nResult);
        break;
    case cfg::IdModifyUser:
        emit updateModifyUserResult(nResult);
        break;
    case cfg::IdModifyGroup:
        emit updateModifyGroupResult(nResult);
        break;
    case cfg::IdModifyPassword:
        emit updateModifyPasswordResult(nResult);
        break;
    // Deleting a user has no dialog of its own, so the page ends the pending state and reports the
    // result here, on success and failure alike.
    case cfg::IdDeleteUser:
        m_deleteUserPending = false;
        updateButtons();
        // Above 0 is success and -1 a plain failure; other codes get a text from failureText(),
        // which is also handed the plain message.
        FancyMessageBox::showMessage(nResult > 0 ? tr("Delete User Success!")
                                         : nResult == -1
                                         ? tr("Delete User Failed!")
                                         : CUserManagerDialog::failureText(nResult, tr("Delete User Failed!")));
        break;
    case cfg::IdDeleteGroup:
        emit updateDeleteGroupResult(nResult);
        break;
    default:
        return;
    }
    // A failed request changed nothing, and a result for another binding says nothing about this
    // table.
    if (nResult <= 0 || lDeviceID != m_deviceId || nChannel != m_channel)
        return;
    // The new password of the login account has just logged the device out to log in again:
    // a refresh sent now would fail as offline, and its toast would replace the success at once.
    if (!deviceLoggedIn()) {
        // onDeviceChanged() picks this up once the login is back.
        m_readWhenBack = true;
        return;
    }
    onRefrush();
}

// Asks the library each time instead of keeping a state. The order of the conditions matters:
// device is uninitialised until getDeviceInfo() succeeds, so its handle is read last. Without a
// library the answer is false.
bool CUserManagerConfig::deviceLoggedIn() const
{
    IDeviceConfigLogic* library = logic();
    Pelk_DeviceInfo device;
    return library && library->getDeviceInfo(m_deviceId, &device) > 0 && device.loginHandle > 0;
}

// The title is set at each opening because the group dialog is used under two names. Modality must
// be set before show(); Qt does not apply it to a window already visible.
void CUserManagerConfig::openDialog(CUserManagerDialog* dialog, const QString& title)
{
    dialog->setWindowTitle(title);
    // Modal without a nested event loop: answers keep arriving while it is open.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void CUserManagerConfig::onAddUser()
{
    if (!isVisible() || m_deviceId <= 0)
        return;
    // A deep copy of the block, so a refresh that overwrites the block does not change the data
    // handed to the dialog.
    const QByteArray database(block(), blockSize());
    // Counts all stored users, including a "default" user the table hides, so the limit can be
    // reached with fewer rows on screen.
    if (CAccountDatabase(database.constData(), blockSize()).users().size() >= cfg::kMaxAccountUsers) {
        FancyMessageBox::showMessage(tr("The number of users isn't more than 60 !"));
        return;
    }
    m_pAddUserDlg->setUserManagerInfo(m_deviceId, m_channel, cfg::IdAddUser, &database, &m_rightKeys, &m_rightTexts);
    openDialog(m_pAddUserDlg, tr("Add User Dlg"));
}

void CUserManagerConfig::onAddGroup()
{
    if (!isVisible() || m_deviceId <= 0)
        return;
    const QByteArray database(block(), blockSize());
    // At the limit the dialog is not opened at all, so nobody fills in a form for a group that
    // cannot be added.
    if (CAccountDatabase(database.constData(), blockSize()).groups().size() >= cfg::kMaxAccountGroups) {
        FancyMessageBox::showMessage(tr("The number of groups isn't more than 50 !"));
        return;
    }
    if (m_pAddGroupDlg->setUserManagerInfo(m_deviceId, m_channel, cfg::IdAddGroup, &database, &m_rightKeys,
                                           &m_rightTexts)
        > 0)
        openDialog(m_pAddGroupDlg, tr("Add Group Dlg"));
}

void CUserManagerConfig::onModifyUser()
{
    if (!isVisible() || m_deviceId <= 0)
        return;
    const QByteArray database(block(), blockSize());
    if (m_pModifyUserDlg->setUserManagerInfo(m_deviceId, m_channel, cfg::IdModifyUser, &database, &m_rightKeys,
                                             &m_rightTexts)
        > 0)
        openDialog(m_pModifyUserDlg, tr("Modify User Dlg"));
}

// Opens the same dialog as onAddGroup(); the id passed here switches it to modify mode. No limit
// check is needed, as the number of groups does not grow.
void CUserManagerConfig::onModifyGroup()
{
    if (!isVisible() || m_deviceId <= 0)
        return;
    const QByteArray database(block(), blockSize());
    if (m_pAddGroupDlg->setUserManagerInfo(m_deviceId, m_channel, cfg::IdModifyGroup, &database, &m_rightKeys,
                                           &m_rightTexts)
        > 0)
        openDialog(m_pAddGroupDlg, tr("Modify Group Dlg"));
}

void CUserManagerConfig::onModifyPassword()
{
    if (!isVisible() || m_deviceId <= 0)
        return;
    const QByteArray database(block(), blockSize());
    // Changing a password involves no rights, so the lists of right names are not passed.
    if (m_pModifyPasswordDlg->setUserManagerInfo(m_deviceId, m_channel, cfg::IdModifyPassword, &database) > 0)
        openDialog(m_pModifyPasswordDlg, tr("Modify Password Dlg"));
}

void CUserManagerConfig::onDeleteGroup()
{
    if (!isVisible() || m_deviceId <= 0)
        return;
    const QByteArray database(block(), blockSize());
    if (m_pDeleteGroupDlg->setUserManagerInfo(m_deviceId, m_channel, cfg::IdDeleteGroup, &database) > 0)
        openDialog(m_pDeleteGroupDlg, tr("Delete Group Dlg"));
}

// Deletes the selected user after a question. The user is found by name, the record is copied out
// of the block, and the outcome is reported when the answer reaches onUpdateUserManagerResult().
void CUserManagerConfig::onDeleteUser()
{
    if (!isVisible() || m_deviceId <= 0 || m_deleteUserPending)
        return;
    // Selecting a row yields one index per column, all in the same row, so the last one is as good
    // as any.
    const QModelIndexList selected = m_table->selectionModel()->selectedIndexes();
    const QStandardItem* number = selected.isEmpty() ? nullptr : m_pUserModel->item(selected.last().row(), 0);
    const CAccountDatabase accounts(block(), blockSize());
    const AccountUser* user = number ? accounts.user(number->toolTip()) : nullptr;
    // Covers both an empty selection and a name the database does not hold.
    if (!user) {
        FancyMessageBox::showMessage(tr("Please Select One User!"));
        return;
    }
    // The whole record goes, as stored; only its name is used, and no password travels. It is
    // taken before the question: a re-read may land while the question is open.
    QByteArray request(block() + CAccountDatabase::userOffset(user->record), int(sizeof(cfg::UserRecord)));
    CBlockFields(request).setBytes(CFG_OFFSET(UserRecord, password), QByteArray(cfg::kAccountText, '\0'));
    // The first button, Yes, returns 0; any other result leaves the user alone.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), tr("Are you sure to delete this User?"),
                              tr("Yes"), tr("No"), QString())
        != 0)
        return;
    const int result = sendRequest(cfg::IdDeleteUser, request);
    // A request that was not sent gets no answer, so the failure is shown now and the button stays
    // enabled.
    if (result <= 0) {
        FancyMessageBox::showMessage(tr("Delete User Failed!"));
        return;
    }
    // Set only after a successful send. The answer or a change of device clears it; until then a
    // second delete is blocked.
    m_deleteUserPending = true;
    updateButtons();
}
