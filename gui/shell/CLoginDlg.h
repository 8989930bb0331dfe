// The login dialog: the first window an operator sees. It logs in through the facade, and on
// success remembers the user name, the account kind and, when asked to, the enciphered
// password in the global config.ini. Start-up also calls onAccept() on the hidden dialog for
// an automatic login, which stores nothing.
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CLoginDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CLoginDlg(QWidget* parent = nullptr);
    ~CLoginDlg() override;

public slots:
    // Tries to log in with the entered data; true on success.
    bool onAccept();
    void onCancel();
    void onAccountTypeChanged(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A lasting notice (a store the library could not read) is shown over the dialog while the
    // operator sees it; one that comes while it is hidden or a login runs waits. What still
    // waits when the dialog goes is raised again for the main window.
    void onLastingNotice(const QString& text);
    void showWaitingNotices();

    QStringList m_waitingNotices;
    bool m_loggingIn = false;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_accountTypeLabel = nullptr;
    QComboBox* m_accountType = nullptr;
    QCheckBox* m_savePassword = nullptr;
    QLabel* m_noAccount = nullptr;
    QLabel* m_register = nullptr;
    QLabel* m_caption = nullptr;
    QToolButton* m_loginButton = nullptr;
    QToolButton* m_exitButton = nullptr;
};
