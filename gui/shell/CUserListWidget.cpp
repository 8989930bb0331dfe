#include "shell/CUserListWidget.h"

#include "shell/CUserInfoWidget.h"
#include "ground/CAppPaths.h"
#include "ground/FieldText.h"
#include "widgets/CMessageBox.h"

#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

constexpr int kMaxOperatorNumber = 254;

} // namespace

CUserListWidget::CUserListWidget(QWidget* parent) : QWidget(parent)
{
    resize(730, 470);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(38, 18, 38, 18);
    grid->setSpacing(6);
    auto* group = new QGroupBox(tr("User List"), this);
    group->setObjectName(QStringLiteral("ButtonPanelGroup"));
    grid->addWidget(group, 0, 0);

    m_row = new QHBoxLayout(group);
    m_addButton = new QToolButton(group);
    m_addButton->setObjectName(QStringLiteral("AddUserButton"));
    m_addButton->setFixedSize(150, 115);
    m_addButton->setToolTip(tr("Add"));
    m_addButton->setText(QStringLiteral("+"));
    QFont plus = m_addButton->font();
    plus.setPointSize(40);
    m_addButton->setFont(plus);
    m_row->addWidget(m_addButton);
    m_filler = new QFrame(group);
    m_filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_row->addWidget(m_filler);

    connect(m_addButton, &QToolButton::clicked, this, &CUserListWidget::onAddUser);
    if (CGlobalLogic* facade = CGlobalLogic::instance()) {
        connect(facade, &CGlobalLogic::userAdded, this, &CUserListWidget::onUserAdded);
        facade->loadUsers();
    }
}

QList<CUserInfoWidget*> CUserListWidget::cards() const
{
    QList<CUserInfoWidget*> shown;
    for (int index = 0; index < m_cardCount; ++index) {
        if (auto* card = qobject_cast<CUserInfoWidget*>(m_row->itemAt(index)->widget()))
            shown.append(card);
    }
    return shown;
}

CUserInfoWidget* CUserListWidget::cardOf(long userId) const
{
    for (CUserInfoWidget* card : cards()) {
        if (card->user().ID == userId)
            return card;
    }
    return nullptr;
}

CUserInfoWidget* CUserListWidget::addCard(const Pelk_UserInfo& user)
{
    auto* card = new CUserInfoWidget(m_addButton->parentWidget());
    card->showUser(user);
    // Cards come first; the add button and the filler stay after the last one.
    m_row->insertWidget(m_cardCount, card);
    card->show();
    ++m_cardCount;
    connect(card, &CUserInfoWidget::removeUser, this, &CUserListWidget::onUserRemoved);
    if (m_cardCount >= kMaxCards)
        m_addButton->hide();
    return card;
}

void CUserListWidget::onUserAdded(Pelk_UserInfo user)
{
    // A card's own OK stored this account: that card shows it already.
    for (CUserInfoWidget* card : cards()) {
        if (card->isStoring())
            return;
    }
    addCard(user);
}

void CUserListWidget::onAddUser()
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    if (!facade)
        return;
    // The account is only proposed here: it is stored when the administrator gives it a password
    // and presses OK on its card, so nothing half-made is left when the program ends before.
    // A new operator may do nothing until given rights.
    for (int number = 1; number <= kMaxOperatorNumber; ++number) {
        const QString name = number == 1 ? QStringLiteral("operator") : QStringLiteral("operator%1").arg(number);
        if (facade->checkUserExist(name) || cardNamed(name))
            continue;
        Pelk_UserInfo user{};
        // Until stored the card has no id of the store: it gets one below zero of its own.
        user.ID = --m_lastProposedId;
        FieldText::copy(name, user.Name);
        user.Type = 1;
        CUserInfoWidget* card = addCard(user);
        card->setNewAccount(true);
        card->setEditMode(true);
        return;
    }
}

CUserInfoWidget* CUserListWidget::cardNamed(const QString& name) const
{
    for (CUserInfoWidget* card : cards()) {
        if (FieldText::read(card->user().Name) == name)
            return card;
    }
    return nullptr;
}

void CUserListWidget::onUserRemoved(long userId)
{
    CUserInfoWidget* card = cardOf(userId);
    if (!card)
        return;
    // A proposed account was never stored: only its card goes.
    if (!card->isNewAccount()) {
        const QString name = FieldText::read(card->user().Name);
        // The user's data folder goes with it, and with it whatever the user kept there.
        const QString folder = QDir::toNativeSeparators(CAppPaths::baseFile(QStringLiteral("data/users/") + name));
        const QString question = tr("Remove the user \"%1\"? Its own files in %2 (snapshots, downloads, views, "
                                    "logs) are deleted with it.")
                                     .arg(name, folder);
        if (CMessageBox::question(window(), tr("Prompt"), question, tr("Yes"), tr("No")) != 0)
            return;
        CGlobalLogic* facade = CGlobalLogic::instance();
        if (!facade || !facade->removeUser(name))
            return;
    }
    --m_cardCount;
    m_row->removeWidget(card);
    card->hide();
    // The removal comes from the card's own button: it goes once that click is through.
    card->deleteLater();
    if (m_cardCount < kMaxCards)
        m_addButton->show();
}
