// One user card of the user manager: the user's picture (it opens the rights dialog), name and
// password, in show mode or, for an administrator who changes them, edit mode with a
// confirmation. Changes go to the user store through the facade on OK.
#pragma once

#include "ground/CGlobalLogic.h"

#include <QWidget>

class CUserAuthorityWidget;
class QLabel;
class QLineEdit;
class QToolButton;

class CUserInfoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CUserInfoWidget(QWidget* parent = nullptr);

    void showUser(const Pelk_UserInfo& user);
    void setEditMode(bool editing);
    bool isEditing() const { return m_editing; }
    // A card of an account only proposed, not stored yet: OK stores it with the typed name,
    // password and the rights given meanwhile, and Cancel takes the card away.
    void setNewAccount(bool added);
    bool isNewAccount() const { return m_newAccount; }
    // True while its OK hands the proposed account to the store.
    bool isStoring() const { return m_storing; }
    // The name rules of a user name; shows the broken rule's toast. An empty name passes here.
    bool checkUserName(const QString& text);

    const Pelk_UserInfo& user() const { return m_user; }
    CUserAuthorityWidget* authorityDialog() const { return m_authority; }

signals:
    void showUserAuthority(Pelk_UserInfo user);
    void removeUser(long userId);

public slots:
    void onEditPassword();
    void onOK();
    void onCancel();
    void onEditUserAuthority();
    void onConfirmPasswordChanged(const QString& text);
    void onPasswordChanged(const QString& text);
    void onRemove();
    void onSetUserInfo(Pelk_UserInfo user);
    void onEditUserName(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restoreStoredTexts();
    void storeNewAccount(const QString& name, const QString& password);
    // The card shows what the store took, in show mode.
    void takeStored(const QString& name, const QString& password);
    // The password the card shows: none for an account that has none of its own yet.
    QString shownPassword() const;
    void updateMatch(const QString& text, const QString& other);
    bool isLoggedInUser() const;

    QToolButton* m_userButton = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    QToolButton* m_edit = nullptr;
    QLabel* m_confirmLabel = nullptr;
    QLineEdit* m_confirm = nullptr;
    QLabel* m_match = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;
    QToolButton* m_remove = nullptr;
    QToolButton* m_tag = nullptr;
    CUserAuthorityWidget* m_authority = nullptr;
    Pelk_UserInfo m_user{};
    QString m_lastValidName;
    bool m_editing = false;
    bool m_newAccount = false;
    bool m_storing = false;
};
