/*
 * Logs an operator in through CGlobalLogic from a frameless dialog. The constructor builds the
 * widgets, fills them from CAppSettings and picks the account kind. The Login button, Return in
 * the password field and keypad Enter in either field all end in onAccept(), which reads those
 * widgets and, when the dialog is visible, stores the settings and closes it. Lasting notices run
 * beside this: m_waitingNotices collects what arrives while the dialog is hidden or m_loggingIn is
 * set, showWaitingNotices() empties it, and the destructor raises whatever is left again.
 */
#include "shell/CLoginDlg.h"

#include "ground/CAppSettings.h"
#include "ground/CGlobalLogic.h"
#include "ground/CSkin.h"
#include "widgets/CWindowDragger.h"
#include "ground/PasswordHex.h"
#include "widgets/FancyMessageBox.h"
#include "shell/LastingNotice.h"
#include "ground/COperatorNotice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcLogin, "orvane.login")

namespace {

// Ample for either direction: an edit holds 32 UTF-16 units, so at most 96 bytes of UTF-8, or 192
// characters when each byte is written as two hex digits.
constexpr int kCipherBufferSize = 256;
constexpr int kMaxTextLength = 32;
// The Login button's shortcut.
QKeySequence keypadEnter()
{
    // The modifier is part of the key, so the main Return key does not match; the password field
    // handles that one through returnPressed.
    return QKeySequence(Qt::KeypadModifier | Qt::Key_Enter);
}

// Gives an empty string when the stored text cannot be deciphered, so the password field then
// simply starts empty.
QString decipher(const QString& hex)
{
    char plain[kCipherBufferSize] = {};
    if (!decryptPasswordHex(hex.toLatin1().constData(), plain, sizeof plain))
        return {};
    return QString::fromUtf8(plain);
}

// The password goes in as UTF-8 because decipher() reads it back as UTF-8. A failure gives an
// empty string, which onAccept() then stores as if no password were remembered.
QString encipher(const QString& password)
{
    char hex[kCipherBufferSize] = {};
    if (!encryptPasswordHex(password.toUtf8().constData(), hex, sizeof hex))
        return {};
    return QString::fromLatin1(hex);
}

QLineEdit* makeEdit(const QString& objectName, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    // The limit also cuts text set from code, so a longer remembered name or password would be
    // shortened when the constructor fills the field.
    edit->setMaxLength(kMaxTextLength);
    edit->setMinimumHeight(30);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    QFont font = edit->font();
    font.setPointSize(10);
    edit->setFont(font);
    return edit;
}

QToolButton* makeButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setMinimumSize(85, 33);
    button->setObjectName(QStringLiteral("CommonToolButton"));
    return button;
}

// The account kinds by capability bit; the kind number is the bit number.
QStringList accountKindNames()
{
    // The order is fixed: a name's position is the kind that is stored and handed to userLogin(),
    // and onAccept() and onAccountTypeChanged() both test for 1, Cloud.
    return {CLoginDlg::tr("Local"), CLoginDlg::tr("Cloud"), CLoginDlg::tr("Platform"), CLoginDlg::tr("ARSP")};
}

} // namespace

CLoginDlg::CLoginDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("LoginDlg"));
    setWindowModality(Qt::WindowModal);
    // Connected before anything else is built; the dialog is not visible yet, so a notice that
    // comes during construction is queued.
    connect(COperatorNotice::instance(), &COperatorNotice::lastingMessage, this, &CLoginDlg::onLastingNotice);

    auto* userLabel = new QLabel(tr("UserName:"), this);
    userLabel->setObjectName(QStringLiteral("label"));
    m_userName = makeEdit(QStringLiteral("UserName"), this);
    m_userName->setMinimumWidth(160);
    auto* passwordLabel = new QLabel(tr("Password:"), this);
    passwordLabel->setObjectName(QStringLiteral("label_2"));
    m_password = makeEdit(QStringLiteral("Password"), this);
    m_password->setEchoMode(QLineEdit::Password);
    m_accountTypeLabel = new QLabel(tr("Account Type:"), this);
    m_accountTypeLabel->setObjectName(QStringLiteral("labelAccountType"));
    m_accountType = new QComboBox(this);
    m_accountType->setObjectName(QStringLiteral("comboBoxAccountType"));
    m_accountType->setMinimumWidth(80);
    m_accountType->setMaximumWidth(100);
    m_savePassword = new QCheckBox(tr("Remember Password"), this);
    m_savePassword->setObjectName(QStringLiteral("CommonCheckButton"));
    m_noAccount = new QLabel(tr("Don't have an account?"), this);
    m_noAccount->setObjectName(QStringLiteral("labelNoAccount"));
    m_noAccount->setEnabled(false);
    m_noAccount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_register = new QLabel(this);
    m_register->setObjectName(QStringLiteral("labelRegister"));
    m_register->setOpenExternalLinks(true);
    m_register->setCursor(Qt::PointingHandCursor);
    m_register->setStyleSheet(QStringLiteral("color:blue; text-decoration: underline; "));
    // The address is escaped because it stands inside a quoted HTML attribute, where a quote or an
    // ampersand would break the link.
    m_register->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                            .arg(CAppSettings::getCloudRegisterUrl().toHtmlEscaped(), tr("Register")));
    m_noAccount->hide();
    m_register->hide();
    m_caption = new QLabel(CAppSettings::getLoginCaption(), this);
    m_caption->setObjectName(QStringLiteral("Licence"));
    m_caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_loginButton = makeButton(tr("Login"), this);
    m_exitButton = makeButton(tr("Exit"), this);
    m_loginButton->setShortcut(keypadEnter());

    auto* grid = new QGridLayout(this);
    // The top margin of 75 keeps the fields clear of the title band, which paintEvent() draws over
    // the first 58 pixels.
    grid->setContentsMargins(10, 75, 10, 30);
    auto* kindRow = new QHBoxLayout;
    kindRow->addStretch();
    kindRow->addWidget(m_accountTypeLabel);
    kindRow->addWidget(m_accountType);
    grid->addLayout(kindRow, 0, 0, 1, 6);
    grid->setRowMinimumHeight(1, 5);
    grid->addWidget(userLabel, 2, 1);
    grid->addWidget(m_userName, 2, 2, 1, 3);
    grid->addWidget(passwordLabel, 3, 1);
    grid->addWidget(m_password, 3, 2, 1, 3);
    grid->addWidget(m_savePassword, 4, 2, 1, 3);
    // The empty row 5 takes up spare height, so the register row and the buttons stay at the
    // bottom.
    grid->setRowStretch(5, 1);
    auto* registerRow = new QHBoxLayout;
    registerRow->addStretch();
    registerRow->addWidget(m_noAccount);
    registerRow->addWidget(m_register);
    grid->addLayout(registerRow, 6, 0, 1, 6);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(20);
    buttonRow->setContentsMargins(20, 0, 0, 0);
    buttonRow->addWidget(m_loginButton);
    buttonRow->addWidget(m_exitButton);
    buttonRow->addStretch();
    buttonRow->addWidget(m_caption);
    grid->addLayout(buttonRow, 7, 0, 1, 6);

    // The logo lies over the title band, masked by the picture's own outline.
    const QPixmap logo(getSkinPath() + QStringLiteral("/logos/logo_top_login.png"));
    // The logo is in no layout and so takes no room from the fields. If the picture cannot be
    // loaded, the band stays without one.
    if (!logo.isNull()) {
        auto* logoFrame = new QLabel(this);
        logoFrame->setGeometry(QRect(QPoint(0, 0), logo.size()));
        logoFrame->setPixmap(logo);
        logoFrame->setMask(logo.mask());
    }

    setMinimumSize(500, 300);
    setMaximumSize(500, 310);
    resize(500, 300);
    CWindowDragger::install(this);

    connect(m_loginButton, &QToolButton::clicked, this, &CLoginDlg::onAccept);
    connect(m_exitButton, &QToolButton::clicked, this, &CLoginDlg::onCancel);
    // Connected before the entries are added below, so the selection made there already runs
    // onAccountTypeChanged() and settles whether the register row shows.
    connect(m_accountType, &QComboBox::currentIndexChanged, this, &CLoginDlg::onAccountTypeChanged);
    connect(m_password, &QLineEdit::returnPressed, this, &CLoginDlg::onAccept);
    // A line edit keeps the keypad Enter from the Login button's shortcut (the user name edit then
    // drops it): in either edit it is the button's click, once.
    m_userName->installEventFilter(this);
    m_password->installEventFilter(this);

    // onAccept() reads the name and password from the widgets alone, so an automatic login on the
    // hidden dialog depends on what is filled in here.
    const sLoginInfo login = CAppSettings::getLoginInfo();
    m_userName->setText(login.userName);
    m_savePassword->setChecked(CAppSettings::getSavePassword());
    if (m_savePassword->isChecked())
        m_password->setText(decipher(login.password));

    CGlobalLogic* facade = CGlobalLogic::instance();
    // Without a facade the mask is 1, which leaves Local as the single entry.
    const int capabilities = facade ? facade->getPlatformCap() : 1;
    const QStringList names = accountKindNames();
    // Each entry carries its kind as item data, because its index can differ when a bit is
    // missing: a mask of 5 gives Local at index 0 with kind 0 and Platform at index 1 with kind 2.
    for (int bit = 0; bit < names.size(); ++bit) {
        if (capabilities & (1 << bit))
            m_accountType->addItem(names.at(bit), bit);
    }
    // A remembered kind that is no entry leaves none selected: the login then uses kind 0.
    m_accountType->setCurrentIndex(m_accountType->count() > 1 && login.type < m_accountType->count() ? login.type : -1);
    // The line above has just cleared the selection of a single entry; this selects it again, so
    // its own kind is used rather than the fallback 0.
    if (m_accountType->count() <= 1)
        m_accountType->setCurrentIndex(0);
    // The kind is the remembered one; the operator never chooses it here.
    m_accountType->hide();
    m_accountTypeLabel->hide();

    // The animation is a child of the dialog and is freed with it.
    auto* fadeIn = new QPropertyAnimation(this, "windowOpacity", this);
    fadeIn->setStartValue(0.7);
    fadeIn->setEndValue(1.0);
    fadeIn->setDuration(500);
    fadeIn->start();
}

// Watches both edits. Key and modifiers are compared together, so keypad Enter with Ctrl held, for
// example, is passed on.
bool CLoginDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress
        && QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()) == keypadEnter()) {
        // click() runs onAccept() before it returns. Consuming the event then keeps it from the
        // password field, whose returnPressed would start a second login.
        m_loginButton->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// An index of -1, nothing selected, counts as not Cloud and hides the register row.
void CLoginDlg::onAccountTypeChanged(int index)
{
    const bool cloud = index >= 0 && m_accountType->itemData(index).toInt() == 1;
    m_noAccount->setVisible(cloud);
    m_register->setVisible(cloud);
}

// Serves both the operator and the automatic login. An empty user name is refused before the
// facade is asked; an empty password is passed on for the facade to judge.
bool CLoginDlg::onAccept()
{
    const QString userName = m_userName->text();
    const QString password = m_password->text();
    if (userName.isEmpty()) {
        FancyMessageBox::showMessage(tr("Identification failed: user is empty!"));
        return false;
    }
    // The kind comes from the item data, not the index; with nothing selected it is 0. Only kind 1
    // is given a server address.
    const int kind = m_accountType->currentIndex() >= 0 ? m_accountType->currentData().toInt() : 0;
    const QString server = kind == 1 ? CAppSettings::getCloudUrl() : QString();

    CGlobalLogic* facade = CGlobalLogic::instance();
    // While this is set, onLastingNotice() queues instead of opening a box in the middle of
    // userLogin(). A missing facade gives 0, which is handled as a refusal because only 1 means
    // success.
    m_loggingIn = true;
    const int result = facade ? facade->userLogin(userName, password, kind, server) : 0;
    m_loggingIn = false;
    // The password, typed or remembered, never reaches a log line.
    qCInfo(lcLogin) << "login of" << userName << "kind" << kind << "result" << result;
    if (result != 1) {
        FancyMessageBox::showMessage(CGlobalLogic::getErrorText(result));
        // A login refused for a store the library could not read says "User Not Exist": the
        // box names the file and why. It opens after the key that asked for the login is done:
        // a Return goes on to the dialog, which presses the default button of any box it owns.
        if (isVisible())
            QMetaObject::invokeMethod(this, &CLoginDlg::showWaitingNotices, Qt::QueuedConnection);
        return false;
    }
    // A hidden dialog is an automatic login: it writes nothing back.
    if (isVisible()) {
        const bool save = m_savePassword->isChecked();
        // With the box unticked an empty password is written, which replaces one remembered
        // earlier.
        CAppSettings::setLoginInfo(userName, save ? encipher(password) : QString(), kind);
        CAppSettings::setSavePassword(save);
        hide();
        accept();
    }
    // An automatic login gets here without accept(), so its caller must go by the return value and
    // not wait for accepted().
    return true;
}

// Closes the dialog as rejected; nothing typed is stored.
void CLoginDlg::onCancel()
{
    hide();
    reject();
}

CLoginDlg::~CLoginDlg()
{
    // Disconnected first, so a notice raised in the loop cannot come back to onLastingNotice() and
    // grow the list being walked.
    disconnect(COperatorNotice::instance(), nullptr, this, nullptr);
    for (const QString& text : std::as_const(m_waitingNotices))
        COperatorNotice::raiseLasting(text);
}

void CLoginDlg::onLastingNotice(const QString& text)
{
    if (isVisible() && !m_loggingIn)
        showLastingNotice(this, text);
    else
        m_waitingNotices << text;
}

void CLoginDlg::showWaitingNotices()
{
    // The list is copied and cleared before any notice is shown, so one that arrives meanwhile is
    // neither shown twice nor wiped. With nothing waiting the call does nothing, so both callers
    // may queue it freely.
    const QStringList waiting = m_waitingNotices + COperatorNotice::takeHeldLasting();
    m_waitingNotices.clear();
    for (const QString& text : waiting)
        showLastingNotice(this, text);
}

// The call is queued so that the notices open from the event loop, after this show event has been
// handled.
void CLoginDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // What the library found wrong before this login (the user store it could not read) is
    // shown over the first window the operator sees, not held for a main window that a login
    // refused for that very reason never brings.
    QMetaObject::invokeMethod(this, &CLoginDlg::showWaitingNotices, Qt::QueuedConnection);
}

// Paints the title bar the frameless window lacks: a 55-pixel band, then a 3-pixel line. The
// gradient runs to 65, so the band ends shortly before the full end colour.
void CLoginDlg::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, 65);
    gradient.setColorAt(0, getSkinColor(SkinLoginTitleBackBegin));
    gradient.setColorAt(1, getSkinColor(SkinLoginTitleBackEnd));
    painter.fillRect(QRect(0, 0, width(), 55), gradient);
    painter.fillRect(QRect(0, 55, width(), 3), getSkinColor(SkinLoginTitlePartBack));
    QFont font = painter.font();
    font.setPointSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, width(), 55), Qt::AlignCenter, windowTitle());
    // Ended before the base handler runs, since a widget can have only one active painter at a
    // time.
    painter.end();
    QDialog::paintEvent(event);
}

// A window mask does not follow the size of its widget, so it is set anew on each resize.
void CLoginDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    CWindowDragger::setRoundedMask(this, 15);
}
