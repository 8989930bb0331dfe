// CUserInfoManager: the local operator accounts of the installation, in the one global file
// data/users/users.db under the base folder. Lookups hand out copies.
#pragma once

#include "api/PelkClient.h"
#include "storage/CSqlStore.h"

#include <QObject>
#include <QRecursiveMutex>

#include <map>

class CUserInfoManager : public QObject, public CSqlStore, public CStoreInstance<CUserInfoManager>
{
    Q_OBJECT
public:
    // Opens "<baseFolder>/data/users/users.db" (folders made owner-only when missing). The
    // opening that creates the table also creates the built-in administrator ("admin") with
    // `adminPassword`; a password that does not fit the record's field creates nothing, so
    // that the next opening with a fitting one still makes the administrator.
    explicit CUserInfoManager(const QString& baseFolder, const QString& adminPassword = QStringLiteral("tovek"));
    ~CUserInfoManager() override;

    static const char* const kAdminName;
    // Whether `password` fits a user record's password field whole.
    static bool PasswordFits(const QString& password);

    bool readAllUsers();
    bool getFirstUser(Pelk_UserInfo& out);
    bool getNextUser(Pelk_UserInfo& out);
    bool getUserInfoByName(const char* name, Pelk_UserInfo& out) const;
    bool getUserInfoById(int id, Pelk_UserInfo& out) const;
    int userCount() const;

    // The new id (> 0), or 0 when the name is taken or the statement failed.
    int addUser(const Pelk_UserInfo& user);
    // 1 done; 0 done but the id was not in the list (then added with type 1);
    // -2 the new name belongs to another account; -1 any other failure. Type never changes.
    int editUser(int id, Pelk_UserInfo& user);
    bool removeUser(const char* name);
    bool removeUserById(int id);
    // 1 match, -7 wrong password, -8 unknown name.
    int checkPassword(const char* name, const char* password) const;
    // Right AND mask, or -8 for an unknown name.
    int checkRight(const char* name, qint16 mask) const;

private:
    mutable QRecursiveMutex m_mutex;
    std::map<int, Pelk_UserInfo> m_users;
    int m_cursor = 0;
};
