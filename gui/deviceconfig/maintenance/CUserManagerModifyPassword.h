// Changes the password of a device user (id 57): the old one, which the device checks, and
// the new one twice. Typed passwords leave the fields when it closes and the request block
// once it is answered.
#pragma once

#include "CUserManagerDialog.h"

class QComboBox;
class QLineEdit;

class CUserManagerModifyPassword : public CUserManagerDialog
{
    Q_OBJECT
public:
    explicit CUserManagerModifyPassword(QWidget* parent = nullptr);

    // -1 without a database, else 1.
    int setUserManagerInfo(int deviceId, int channel, int configId, const QByteArray* database);

public slots:
    void onbtnOK();
    void onUpdateModifyPasswordResult(int result);

protected:
    void done(int result) override;

private:
    QComboBox* m_users;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_confirm;
    bool m_bHideDefaultUser = false;
    QByteArray m_request;
    // The new password of the account the client logs in with, while its change is under way:
    // once the device took it, the stored login follows, or the next reconnect would fail.
    QString m_loginPassword;
    bool m_changingLogin = false;
};
