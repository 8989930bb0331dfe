// The simulated device's own accounts: the rights it offers, its groups and its users, with
// the rules a device enforces when a client adds, changes or deletes them. Logins are checked
// against this table, so a password a client changed is the one the device then accepts.
//
// The table travels as the configuration library's objects (command 31052 to read, 31053 to
// 31059 to change); a read never carries a password.
#ifndef DEVICESIM_CSIMACCOUNTS_H
#define DEVICESIM_CSIMACCOUNTS_H

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class CSimAccounts
{
public:
    // The device's refusals, one code per rule.
    enum Refusal {
        kUserExists = -11501,
        kGroupExists = -11502,
        kNoSuchGroup = -11503,
        kRightNotAllowed = -11504, // outside the group's rights, or outside the device's list
        kTooManyUsers = -11505,
        kTooManyGroups = -11506,
        kTooManyRights = -11507,
        kGroupHasUsers = -11508,
        kReservedUser = -11509, // a reserved user deleted or renamed
        kWrongPassword = -11510,
        kNoSuchUser = -11511,
        kBadName = -11512, // an empty name
    };
    static constexpr int kMaxUsers = 60;
    static constexpr int kMaxGroups = 50;
    static constexpr int kMaxRights = 200;

    CSimAccounts(const QByteArray& adminName, const QByteArray& adminPassword, int channels);
    void Reset();

    // True for the commands this table answers.
    static bool Handles(int command);
    // The database object of a read (31052).
    QJsonObject DatabaseObject() const;
    // A change (31053 to 31059) given as its request object: 0, or the refusal.
    int Apply(int command, const QJsonObject& request);
    // The password of a user, false when there is no such user.
    bool Password(const QByteArray& name, QByteArray& password) const;

    // The control port's "accounts" (the table as one canonical JSON line, without passwords)
    // and "accounts fill GROUPS USERS RIGHTS"; `words` without "accounts".
    QString Control(const QStringList& words);

private:
    struct Group {
        QString name, memo;
        QStringList rights;
    };
    struct User {
        QString name, group, memo, password;
        QStringList rights;
        bool reserved = false;
        bool shareable = false;
    };
    int FindUser(const QString& name) const;
    int FindGroup(const QString& name) const;
    int CheckRights(const QStringList& rights, const QStringList& allowed) const;
    void Fill(int groups, int users, int rights);

    QByteArray m_adminName, m_adminPassword;
    int m_channels;
    QStringList m_rights;
    QList<Group> m_groups;
    QList<User> m_users;
};

#endif
