// The row of user cards of the user manager, with the add button after the last card. It reads
// the users once and then follows the facade's userAdded and its own removals. The add button
// proposes an account on a card of its own, which stores it on its OK. At most five cards: with
// five the add button is hidden.
#pragma once

#include "ground/CGlobalLogic.h"

#include <QList>
#include <QWidget>

class CUserInfoWidget;
class QFrame;
class QHBoxLayout;
class QToolButton;

class CUserListWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxCards = 5;

    explicit CUserListWidget(QWidget* parent = nullptr);

    QList<CUserInfoWidget*> cards() const;
    QToolButton* addButton() const { return m_addButton; }

public slots:
    void onUserAdded(Pelk_UserInfo user);
    void onAddUser();
    void onUserRemoved(long userId);

private:
    CUserInfoWidget* cardOf(long userId) const;
    CUserInfoWidget* cardNamed(const QString& name) const;
    CUserInfoWidget* addCard(const Pelk_UserInfo& user);

    QHBoxLayout* m_row = nullptr;
    QToolButton* m_addButton = nullptr;
    QFrame* m_filler = nullptr;
    int m_cardCount = 0;
    int m_lastProposedId = 0;
};
