/*
 * Shows one account and carries the changes made to it into the user store. showUser fills the
 * card from a record, and m_user stays the card's own copy, from which a cancelled or refused edit
 * is restored. setEditMode switches between showing and editing; with m_newAccount it decides what
 * the password edit holds. onOK checks the typed texts, then adds a proposed account or edits a
 * stored one, and takeStored brings m_user up to date after a success. Rights take a separate way:
 * the picture button opens the rights dialog, whose answer arrives in onSetUserInfo.
 */
#include "shell/CUserInfoWidget.h"

#include "ground/CAppPaths.h"
#include "ground/CSkin.h"
#include "shell/CUserAuthorityWidget.h"
#include "ground/FieldText.h"
#include "widgets/FancyMessageBox.h"

#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// Counted in QChars, not bytes, and used for the name and both password edits.
constexpr int kAccountTextLength = 32;
// What a card in show mode holds for a stored password: always as many dots, so the card never
// tells how long the password is.
constexpr int kMaskLength = 8;

constexpr int kLabelColumnWidth = 60;

// The label column is at least kLabelColumnWidth wide (see the grid); a label itself keeps its
// text's width as its minimum, so a longer translation ("Bestätigen:") takes room from the edits
// instead of being cut.
QLabel* makeLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QLineEdit* makeEdit(const char* name, QWidget* parent, bool password)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(kAccountTextLength);
    if (password) {
        edit->setFixedWidth(85);
        edit->setEchoMode(QLineEdit::Password);
        // The context menu would offer copy and paste too, and eventFilter only catches their
        // keys.
        edit->setContextMenuPolicy(Qt::NoContextMenu);
    } else {
        edit->setMinimumWidth(85);
    }
    return edit;
}

// Asked of the facade at each call and not kept in the card, so a check uses the login as it is at
// that moment.
Pelk_UserInfo loggedInUser()
{
    Pelk_UserInfo user{};
    if (CGlobalLogic* facade = CGlobalLogic::instance())
        facade->getLoginedUser(&user);
    return user;
}

} // namespace

// The remove button and the tag are not put into the grid; resizeEvent places them over it.
CUserInfoWidget::CUserInfoWidget(QWidget* parent) : QWidget(parent)
{
    setFixedSize(210, 220);

    m_userButton = new QToolButton(this);
    m_userButton->setObjectName(QStringLiteral("UserButton"));
    m_userButton->setFixedSize(80, 80);
    m_userButton->setIconSize(QSize(80, 80));
    m_name = makeEdit("lineEditName", this, false);
    m_password = makeEdit("lineEditPassword", this, true);
    m_edit = new QToolButton(this);
    m_edit->setObjectName(QStringLiteral("EditDeviceButton"));
    m_edit->setIcon(skinIcon(QStringLiteral("icons/edit.png")));
    m_edit->setToolTip(tr("Edit"));
    m_confirmLabel = makeLabel(tr("Confirm:"), "labelConfirm", this);
    m_confirm = makeEdit("lineEditConfirmPsw", this, true);
    // U+221A, the square root sign, serves as the tick that shows while both passwords agree.
    m_match = new QLabel(QStringLiteral("\u221A"), this);
    m_match->setObjectName(QStringLiteral("labelConfirmRight"));
    m_match->setMaximumSize(23, 23);
    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("toolButtonOK"));
    m_ok->setText(tr("OK"));
    m_ok->setMinimumSize(60, 25);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    m_cancel->setText(tr("Cancel"));
    m_cancel->setMinimumSize(60, 25);
    m_remove = new QToolButton(this);
    m_remove->setObjectName(QStringLiteral("TabCloseButton"));
    m_remove->setFixedSize(20, 20);
    m_remove->setAutoRaise(true);
    m_remove->setIcon(skinIcon(QStringLiteral("buttons/removeUser.png")));
    m_tag = new QToolButton(this);
    m_tag->setObjectName(QStringLiteral("ButtonUserTag"));
    m_tag->setFixedSize(30, 25);
    m_tag->setIcon(skinIcon(QStringLiteral("buttons/checked.png")));
    m_tag->setIconSize(QSize(30, 25));
    m_tag->hide();

    auto* grid = new QGridLayout(this);
    grid->setColumnMinimumWidth(0, kLabelColumnWidth);
    auto* userRow = new QHBoxLayout;
    userRow->addStretch();
    userRow->addWidget(m_userButton);
    userRow->addStretch();
    grid->addLayout(userRow, 2, 0, 1, 3);
    grid->addWidget(makeLabel(tr("Name:"), "labelName", this), 3, 0);
    grid->addWidget(m_name, 3, 1);
    grid->addWidget(makeLabel(tr("Password:"), "labelPassword", this), 4, 0);
    grid->addWidget(m_password, 4, 1);
    grid->addWidget(m_edit, 4, 2);
    grid->addWidget(m_confirmLabel, 5, 0);
    grid->addWidget(m_confirm, 5, 1);
    grid->addWidget(m_match, 5, 2);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_ok);
    buttonRow->addWidget(m_cancel);
    grid->addLayout(buttonRow, 6, 0, 1, 3);
    // The empty last row takes the spare height, so the rows above stay together when the
    // confirmation and the buttons are hidden.
    grid->setRowStretch(7, 1);

    m_authority = new CUserAuthorityWidget(this);
    m_authority->hide();
    m_password->installEventFilter(this);
    m_confirm->installEventFilter(this);

    connect(m_edit, &QToolButton::clicked, this, &CUserInfoWidget::onEditPassword);
    connect(m_ok, &QToolButton::clicked, this, &CUserInfoWidget::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CUserInfoWidget::onCancel);
    connect(m_userButton, &QToolButton::clicked, this, &CUserInfoWidget::onEditUserAuthority);
    connect(m_remove, &QToolButton::clicked, this, &CUserInfoWidget::onRemove);
    connect(m_name, &QLineEdit::textChanged, this, &CUserInfoWidget::onEditUserName);
    connect(m_confirm, &QLineEdit::textChanged, this, &CUserInfoWidget::onConfirmPasswordChanged);
    connect(m_password, &QLineEdit::textChanged, this, &CUserInfoWidget::onPasswordChanged);
    // These two connections are the round trip to the rights dialog: the record goes out with
    // showUserAuthority and returns with setUserInfo when the operator presses OK.
    connect(this, &CUserInfoWidget::showUserAuthority, m_authority, &CUserAuthorityWidget::onShowUserAuthority);
    connect(m_authority, &CUserAuthorityWidget::setUserInfo, this, &CUserInfoWidget::onSetUserInfo);

    // Must come last, as it touches nearly all the widgets made above.
    setEditMode(false);
}

void CUserInfoWidget::showUser(const Pelk_UserInfo& user)
{
    {
        // Blocked, so that onEditUserName does not judge a stored name as if it were being typed.
        const QSignalBlocker nameBlocker(m_name);
        const QSignalBlocker passwordBlocker(m_password);
        m_name->setText(FieldText::read(user.Name));
    }
    // Set before setEditMode below, which compares this record's ID with the logged-in user's.
    m_user = user;
    m_lastValidName = m_name->text();
    const bool administrator = user.Type == 0;
    m_userButton->setIcon(skinIcon(administrator ? QStringLiteral("buttons/user_admin.png")
                                                 : QStringLiteral("buttons/user_operator.png")));
    m_remove->setVisible(!administrator);
    const Pelk_UserInfo current = loggedInUser();
    // An equal ID alone is not enough: the tag needs a login of accountKind 0 as well, the same
    // test as in isLoggedInUser.
    m_tag->setVisible(current.accountKind == 0 && current.ID == user.ID);
    // Only administrators change names, passwords and rights.
    const bool mayChange = current.Type == 0;
    m_userButton->setEnabled(mayChange);
    m_edit->setEnabled(mayChange);
    // Applies the current mode again for the new record. A card that was being edited stays in
    // edit mode, with both password edits emptied.
    setEditMode(m_editing);
}

// Changes the flag and the password text but not the mode: to open a proposed account for typing,
// the caller also calls setEditMode(true). The signal is blocked, so the tick and the OK button
// stay as they are.
void CUserInfoWidget::setNewAccount(bool added)
{
    m_newAccount = added;
    const QSignalBlocker blocker(m_password);
    m_password->setText(shownPassword());
}

QString CUserInfoWidget::shownPassword() const
{
    // An edit starts empty: the password is typed anew, never shown.
    return m_newAccount || m_editing ? QString() : QString(kMaskLength, QLatin1Char('*'));
}

bool CUserInfoWidget::isLoggedInUser() const
{
    const Pelk_UserInfo current = loggedInUser();
    return current.accountKind == 0 && current.ID == m_user.ID;
}

void CUserInfoWidget::setEditMode(bool editing)
{
    // Set first, because shownPassword reads it further down.
    m_editing = editing;
    m_edit->setVisible(!editing);
    // The logged-in user's data folder is open: that user keeps the name while logged in.
    const bool nameEditable = editing && !isLoggedInUser();
    m_name->setReadOnly(!nameEditable);
    m_name->setEnabled(nameEditable);
    m_password->setReadOnly(!editing);
    m_password->setEnabled(editing);
    {
        const QSignalBlocker blocker(m_password);
        m_password->setText(shownPassword());
    }
    if (editing)
        m_confirm->clear();
    m_confirmLabel->setVisible(editing);
    m_confirm->setVisible(editing);
    m_ok->setVisible(editing);
    m_cancel->setVisible(editing);
    // Done after the texts are settled, since clearing the confirmation can run updateMatch while
    // that edit is still hidden, which turns OK off. An edit starts with two empty texts, which
    // are equal, so the tick shows and OK is enabled; onOK is what refuses the empty password.
    const bool same = m_password->text() == m_confirm->text();
    m_match->setVisible(editing && same);
    m_ok->setEnabled(same);
}

// Stops at the first broken rule, so one call shows at most one message. Blanks at the ends are
// ignored: "  &bob" is refused like "&bob", while "R&D" passes, because & is barred only at the
// start.
bool CUserInfoWidget::checkUserName(const QString& text)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return true;
    if (name.startsWith(QLatin1Char('&'))) {
        FancyMessageBox::showMessage(tr("user name an not begin with &"));
        return false;
    }
    // The name is also used as a folder name under data/users (see onOK), and the list includes
    // both path separators and the dot.
    static const QString kForbidden = QStringLiteral("<>.[]%\"\\/|:*'?");
    for (const QChar c : name) {
        if (kForbidden.contains(c)) {
            FancyMessageBox::showMessage(tr("user name can not contain <>.[ ] %\"\\ /|:*'?"));
            return false;
        }
    }
    return true;
}

// Undoes a change that breaks the name rules: with "bob" in the edit, typing a dot shows the
// message and puts "bob" back. That setText enters this slot once more, but the text then equals
// m_lastValidName and the recursion ends.
void CUserInfoWidget::onEditUserName(const QString& text)
{
    if (checkUserName(text))
        m_lastValidName = text;
    if (m_name->text() != m_lastValidName)
        m_name->setText(m_lastValidName);
}

void CUserInfoWidget::updateMatch(const QString& text, const QString& other)
{
    // isHidden is true only when the edit itself was hidden. isVisible would also be false while
    // the card's window is not shown yet, and would turn OK off during an edit.
    if (m_confirm->isHidden()) {
        m_match->hide();
        m_ok->setEnabled(false);
        return;
    }
    m_match->setVisible(text == other);
    m_ok->setEnabled(text == other);
}

void CUserInfoWidget::onPasswordChanged(const QString& text)
{
    updateMatch(text, m_confirm->text());
}

void CUserInfoWidget::onConfirmPasswordChanged(const QString& text)
{
    updateMatch(text, m_password->text());
}

void CUserInfoWidget::onEditPassword()
{
    setEditMode(true);
}

// Puts back the name from m_user and the password text for the current mode. The callers follow it
// with setEditMode, which settles the tick, the OK button and the enabled edits.
void CUserInfoWidget::restoreStoredTexts()
{
    const QSignalBlocker nameBlocker(m_name);
    m_name->setText(FieldText::read(m_user.Name));
    m_lastValidName = m_name->text();
    m_password->setText(shownPassword());
    m_confirm->clear();
}

// Name and confirmation are checked for both kinds of account, then a proposed one goes to
// storeNewAccount. For a stored account, a result above 0 is a success; anything else restores the
// old texts and shows a message.
void CUserInfoWidget::onOK()
{
    // A copy of the typed text: restoreStoredTexts overwrites the edit, and the folder message
    // further down still names what was typed.
    const QString name = m_name->text();
    const QString password = m_password->text();
    if (name.trimmed().isEmpty()) {
        FancyMessageBox::showMessage(tr("Input username please!"));
        return;
    }
    if (password != m_confirm->text()) {
        FancyMessageBox::showMessage(tr("Two input password inconsistency!"));
        return;
    }
    CGlobalLogic* facade = CGlobalLogic::instance();
    if (m_newAccount) {
        storeNewAccount(name, password);
        return;
    }
    const QString storedName = FieldText::read(m_user.Name);
    // A name taken by another account is refused before the password is looked at.
    if (name != storedName && facade && facade->checkUserExist(name)) {
        // The name returns to the stored one and the card stays in edit mode with empty passwords,
        // so another name can be tried.
        restoreStoredTexts();
        FancyMessageBox::showMessage(tr("the user was exist"));
        setEditMode(true);
        return;
    }
    // An account without a password lets anyone in who knows its name.
    if (password.isEmpty()) {
        FancyMessageBox::showMessage(tr("Input password please!"));
        return;
    }
    // The stored name tells the store which account to change, and the rights go along unchanged.
    // Without a facade the result is 0, which ends in the general error below.
    const int result = facade ? facade->editUser(storedName, name, password, m_user.Right) : 0;
    if (result > 0) {
        takeStored(name, password);
        return;
    }
    restoreStoredTexts();
    // The store can refuse a taken name as well; the operator sees the same message as for the
    // check above.
    if (result == -2) {
        FancyMessageBox::showMessage(tr("the user was exist"));
        setEditMode(true);
        return;
    }
    if (result == PELK_ERR_FOLDER_EXISTS) {
        FancyMessageBox::showMessage(
            tr("The name cannot be taken: the data folder %1 already exists and holds files of an earlier user. "
               "Move or delete that folder first.")
                .arg(QDir::toNativeSeparators(CAppPaths::baseFile(QStringLiteral("data/users/") + name))));
        setEditMode(true);
        return;
    }
    // For any other failure the number is shown and the edit ends, unlike the two refusals above,
    // which another name can cure.
    FancyMessageBox::showMessage(tr("User edit error!") + QString::number(result));
    setEditMode(false);
}

void CUserInfoWidget::takeStored(const QString& name, const QString& password)
{
    // The record must follow the store: restoreStoredTexts reads the name from it, and
    // onSetUserInfo sends its name and password back with new rights.
    FieldText::copy(name, m_user.Name);
    FieldText::copy(password, m_user.Password);
    m_lastValidName = name;
    // Cleared before setEditMode, otherwise shownPassword would leave the password edit empty
    // instead of showing the dots.
    m_newAccount = false;
    setEditMode(false);
}

void CUserInfoWidget::storeNewAccount(const QString& name, const QString& password)
{
    if (password.isEmpty()) {
        FancyMessageBox::showMessage(tr("Input password please!"));
        return;
    }
    CGlobalLogic* facade = CGlobalLogic::instance();
    // Raised only around addUser, so code that runs inside that call can ask isStoring; it is down
    // again before the result is looked at.
    m_storing = true;
    const int result = facade ? facade->addUser(name, password, m_user.Right) : 0;
    m_storing = false;
    if (result > 0) {
        // A positive result is the ID of the new account: 7 makes this card the card of user 7.
        // removeUser and the login check use it from then on.
        m_user.ID = result;
        takeStored(name, password);
        return;
    }
    // The account is still only proposed: the card stays open with what was typed.
    if (result == PELK_ERR_USER_EXISTS)
        FancyMessageBox::showMessage(tr("the user was exist"));
    else
        FancyMessageBox::showMessage(tr("User edit error!") + QString::number(result));
}

void CUserInfoWidget::onCancel()
{
    // An account that never got its password was never really made.
    if (m_newAccount) {
        // The card does not remove itself, it only asks with its ID. Nothing touches the card
        // after the signal, as the receiver may take it away.
        emit removeUser(m_user.ID);
        return;
    }
    restoreStoredTexts();
    setEditMode(false);
}

void CUserInfoWidget::onRemove()
{
    emit removeUser(m_user.ID);
}

void CUserInfoWidget::onEditUserAuthority()
{
    // Rights may be given before the password: a proposed account keeps what was typed and
    // stores the rights with its OK.
    if (m_editing && !m_newAccount) {
        // A stored account leaves edit mode first, dropping what was typed, because onSetUserInfo
        // stores the rights with the name and password of the record and not those in the edits.
        restoreStoredTexts();
        setEditMode(false);
    }
    // The signal fills the dialog's rows directly, so it must come before exec. The chosen rights
    // arrive in onSetUserInfo while exec is still running.
    emit showUserAuthority(m_user);
    m_authority->exec();
}

void CUserInfoWidget::onSetUserInfo(Pelk_UserInfo user)
{
    // Nothing is stored for a proposed account yet: only the mask is kept, and storeNewAccount
    // passes it on with the name and password.
    if (m_newAccount) {
        m_user.Right = user.Right;
        return;
    }
    m_user = user;
    // The same name goes in as old and new, and the password comes from the record, so only the
    // rights are meant to change.
    const QString name = FieldText::read(user.Name);
    if (CGlobalLogic* facade = CGlobalLogic::instance())
        facade->editUser(name, name, FieldText::read(user.Password), user.Right);
}

void CUserInfoWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // On the 210 wide card the remove button sits at x 180 and the 30 wide tag at x 90, the middle
    // of the top edge.
    m_remove->move(width() - 30, 0);
    m_tag->move((width() - m_tag->width()) / 2, 0);
}

bool CUserInfoWidget::eventFilter(QObject* watched, QEvent* event)
{
    // No selection, copy or paste in the password edits: a password is typed, never carried.
    if (watched == m_password || watched == m_confirm) {
        // Returning true swallows the event before the edit sees it. Double clicks and mouse moves
        // are what select text with the mouse; a plain click still passes and sets the cursor.
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // matches() follows the platform's key bindings, so each action is caught under all
            // its standard shortcuts.
            if (key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy)
                || key->matches(QKeySequence::Paste))
                return true;
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
