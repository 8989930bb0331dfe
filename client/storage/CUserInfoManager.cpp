/*
 * Keeps the local accounts in a SQLite table and a copy of them in a map ordered by id. Lookups,
 * password and right checks read only the map, so accounts already in the table, the built-in
 * administrator included, are found only after readAllUsers. Changes go to the table first and
 * reach the map only when the statement succeeded. The map and the cursor of getFirstUser and
 * getNextUser are shared by all callers under one recursive mutex, which is not held while SQL
 * runs.
 */
#include "storage/CUserInfoManager.h"

#include "base/util/TextUtils.h"
#include "storage/StoreCipher.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <cstring>

const char* const CUserInfoManager::kAdminName = "admin";

namespace {

constexpr int kSqliteConstraint = 19;         // SQLITE_CONSTRAINT
// The extended form of the code above: 2067 = 8 * 256 + 19. Either may arrive, depending on
// whether extended result codes are in use, so editUser tests for both.
constexpr int kSqliteConstraintUnique = 2067; // SQLITE_CONSTRAINT_UNIQUE

QString UsersFolder(const QString& baseFolder)
{
    QString folder = QDir(baseFolder).absoluteFilePath(QStringLiteral("data/users"));
    // The parent comes first because mkdir makes a single level. Only a folder made here gets mode
    // 0700; an existing one keeps its permissions.
    for (const QString& path : {QDir(baseFolder).absoluteFilePath(QStringLiteral("data")), folder}) {
        if (!QDir(path).exists() && QDir().mkdir(path))
            ::chmod(QFile::encodeName(path).constData(), 0700);
    }
    return folder;
}

bool SameName(const Pelk_UserInfo& user, const char* name)
{
    return FieldString(user.Name) == name;
}

bool TableExists(const CSqlStore& store)
{
    QSqlQuery query = store.Query();
    return CSqlStore::Exec(query, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='Users'"))
        && query.next();
}

} // namespace

CUserInfoManager::CUserInfoManager(const QString& baseFolder, const QString& adminPassword)
    : CSqlStore(QStringLiteral("users"), UsersFolder(baseFolder) + QStringLiteral("/users.db"))
{
    // Whether this opening creates the table decides whether the administrator is written:
    // an installation whose administrator was removed does not get one back.
    // A damaged file turns every login away as an unknown user; the log says why.
    if (!Open({}, QStringLiteral("database users open failed, last error = %1")))
        return;
    if (TableExists(*this))
        return;
    // An administrator whose stored password is cut can never log in, and one without a
    // password lets anyone in: neither is made.
    if (adminPassword.isEmpty() || !PasswordFits(adminPassword))
        return;
    if (!Exec(
            QStringLiteral("CREATE TABLE Users (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT NULL UNIQUE,"
                           "Password VARCHAR(64),Type INTEGER NOT NULL,Right INTEGER NOT NULL)")))
        return;
    // Type 0 marks the administrator, and 65535 sets all the low 16 bits of Right.
    QSqlQuery query = Query();
    if (Exec(query, QStringLiteral("SELECT * FROM Users WHERE Type=0")) && !query.next())
        Exec(QStringLiteral("INSERT INTO Users (Name, Password, Type, Right)VALUES(?,?, 0, 65535)"),
             {QString::fromUtf8(kAdminName), EncipherUserPassword(adminPassword)});
}

CUserInfoManager::~CUserInfoManager() = default;

bool CUserInfoManager::PasswordFits(const QString& password)
{
    return FitsField(password.toStdString(), Pelk_UserInfo{}.Password);
}

// Builds the new list aside and swaps it in under the lock, so other threads see the old list or
// the new one, never a half-read one. A failed select leaves the old list and cursor alone.
bool CUserInfoManager::readAllUsers()
{
    QSqlQuery query = Query();
    if (!Exec(query, QStringLiteral("SELECT * FROM Users")))
        return false;
    std::map<int, Pelk_UserInfo> fresh;
    while (query.next()) {
        Pelk_UserInfo user;
        // The positions follow the column order of CREATE TABLE, because the select names no
        // columns.
        user.ID = query.value(0).toInt();
        CopyTextBounded(query.value(1).toString(), user.Name);
        QString plain;
        // The whole stored form is deciphered: passwords are not cut at 64 hex digits.
        if (DecipherUserPassword(query.value(2).toString(), plain))
            CopyTextBounded(plain, user.Password);
        user.Type = query.value(3).toInt();
        user.Right = query.value(4).toInt();
        user.accountKind = 0;
        fresh.emplace(user.ID, user);
    }
    QMutexLocker lock(&m_mutex);
    m_users.swap(fresh);
    // Ids of an AUTOINCREMENT column start at 1, so getNextUser begins with the first account even
    // without getFirstUser.
    m_cursor = 0;
    return true;
}

bool CUserInfoManager::getFirstUser(Pelk_UserInfo& out)
{
    QMutexLocker lock(&m_mutex);
    // Starts below every possible id. getNextUser locks the mutex again, which works only because
    // it is recursive.
    m_cursor = INT32_MIN;
    return getNextUser(out);
}

bool CUserInfoManager::getNextUser(Pelk_UserInfo& out)
{
    QMutexLocker lock(&m_mutex);
    // The cursor holds the last id handed out, not an iterator, so removals between calls do no
    // harm: with ids 1, 3, 7 and the cursor at 3, the next is 7 even if 3 has gone.
    auto next = m_users.upper_bound(m_cursor);
    if (next == m_users.end()) {
        // Past the end the cursor stays at the maximum, so further calls also fail until
        // getFirstUser or readAllUsers resets it.
        m_cursor = INT32_MAX;
        return false;
    }
    m_cursor = next->first;
    out = next->second;
    return true;
}

bool CUserInfoManager::getUserInfoByName(const char* name, Pelk_UserInfo& out) const
{
    if (!name)
        return false;
    QMutexLocker lock(&m_mutex);
    for (const auto& [id, user] : m_users) {
        if (SameName(user, name)) {
            out = user;
            return true;
        }
    }
    return false;
}

bool CUserInfoManager::getUserInfoById(int id, Pelk_UserInfo& out) const
{
    QMutexLocker lock(&m_mutex);
    auto found = m_users.find(id);
    if (found == m_users.end())
        return false;
    out = found->second;
    return true;
}

int CUserInfoManager::userCount() const
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_users.size());
}

int CUserInfoManager::addUser(const Pelk_UserInfo& user)
{
    QSqlQuery query = Query();
    if (!Exec(query, QStringLiteral("INSERT INTO Users (Name, Password, Type, Right)VALUES(?,?,?,?)"),
              {FieldText(user.Name), EncipherUserPassword(FieldText(user.Password)), user.Type, user.Right}))
        return 0;
    bool ok = false;
    // The list is keyed by the id the database assigned. The caller's record is const and keeps
    // its own ID, so the new one is known only from the return value.
    int id = query.lastInsertId().toInt(&ok);
    if (!ok || id <= 0)
        return 0;
    Pelk_UserInfo copy = user;
    copy.ID = id;
    copy.accountKind = 0;
    QMutexLocker lock(&m_mutex);
    m_users[id] = copy;
    return id;
}

// The UPDATE leaves Type out, and a listed account gets its known type written back into `user`,
// whatever the caller had put there.
int CUserInfoManager::editUser(int id, Pelk_UserInfo& user)
{
    QSqlQuery query = Query();
    if (!Exec(query, QStringLiteral("UPDATE Users SET Name=?,Password=?, Right=? WHERE ID=?"),
              {FieldText(user.Name), EncipherUserPassword(FieldText(user.Password)), user.Right, id})) {
        int code = NativeErrorCode(query.lastError());
        return (code == kSqliteConstraint || code == kSqliteConstraintUnique) ? -2 : -1;
    }
    QMutexLocker lock(&m_mutex);
    auto found = m_users.find(id);
    if (found == m_users.end()) {
        Pelk_UserInfo copy = user;
        copy.ID = id;
        copy.Type = 1;
        copy.accountKind = 0;
        // An UPDATE that matches no row still succeeds, so the account joins the list only if a
        // row was changed.
        if (query.numRowsAffected() > 0)
            m_users[id] = copy;
        return 0;
    }
    // These fields are set before the whole record is copied into the list; the caller's record
    // ends up equal to the listed one.
    user.Type = found->second.Type;
    user.ID = id;
    user.accountKind = 0;
    found->second = user;
    return 1;
}

bool CUserInfoManager::removeUser(const char* name)
{
    if (!name)
        return false;
    QSqlQuery query = Query();
    // A DELETE without a match is no SQL error; the row count tells it apart from a real removal.
    if (!Exec(query, QStringLiteral("DELETE From Users WHERE name=?"), {QString::fromUtf8(name)})
        || query.numRowsAffected() <= 0)
        return false;
    QMutexLocker lock(&m_mutex);
    for (auto it = m_users.begin(); it != m_users.end(); ++it) {
        if (SameName(it->second, name)) {
            m_users.erase(it);
            break;
        }
    }
    return true;
}

bool CUserInfoManager::removeUserById(int id)
{
    QSqlQuery query = Query();
    if (!Exec(query, QStringLiteral("DELETE From Users WHERE ID=?"), {id}) || query.numRowsAffected() <= 0)
        return false;
    QMutexLocker lock(&m_mutex);
    m_users.erase(id);
    return true;
}

int CUserInfoManager::checkPassword(const char* name, const char* password) const
{
    Pelk_UserInfo user;
    if (!getUserInfoByName(name, user))
        return PELK_ERR_NO_SUCH_USER;
    // A null password counts as wrong, but an unknown name is reported first.
    return password && FieldString(user.Password) == password ? 1 : PELK_ERR_WRONG_PASSWORD;
}

int CUserInfoManager::checkRight(const char* name, qint16 mask) const
{
    Pelk_UserInfo user;
    if (!getUserInfoByName(name, user))
        return PELK_ERR_NO_SUCH_USER;
    // Gives the bits held, not a yes or no: Right 5 with mask 6 gives 4. A caller needing every
    // bit compares the result with the mask; 0 means none of them is held.
    return user.Right & static_cast<int>(mask);
}
