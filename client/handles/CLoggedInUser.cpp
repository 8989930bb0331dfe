/*
 * Holds the logged-in user, the data folder derived from that user and the process role behind one
 * read-write lock, and hands them out as copies. The account kind is kept apart in a process-wide
 * atomic, so it can be read without an object or the lock.
 */
#include "handles/CLoggedInUser.h"

#include "base/util/CBaseFolder.h"
#include "base/util/TextUtils.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <atomic>

namespace {

std::atomic<int>& AccountKindValue()
{
    static std::atomic<int> kind{CLoggedInUser::LocalAccount};
    return kind;
}

} // namespace

int CLoggedInUser::CurrentAccountKind()
{
    return AccountKindValue().load();
}

bool CLoggedInUser::IsSafeUserName(const QString& name)
{
    // The leading-dot test already refuses "." and ".."; the last one also catches "a..b".
    if (!IsAcceptableName(name) || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString CLoggedInUser::DataFolderFor(const Pelk_UserInfo& user)
{
    const QString name = FieldText(user.Name);
    if (!IsSafeUserName(name))
        return QString();
    switch (user.accountKind) {
    case LocalAccount:
        return CBaseFolder::DataFolder() + QStringLiteral("/users/") + name;
    case CloudAccount:
        return CBaseFolder::DataFolder() + QStringLiteral("/cloudusers/") + name;
    default:
        return QString();
    }
}

bool CLoggedInUser::SetUser(const Pelk_UserInfo& user)
{
    // Any other account kind is accepted whatever its name, because its data folder stays empty.
    const bool needsFolder = user.accountKind == LocalAccount || user.accountKind == CloudAccount;
    if (needsFolder && !IsSafeUserName(FieldText(user.Name)))
        return false;
    const QString folder = DataFolderFor(user);
    QWriteLocker lock(&m_lock);
    m_user = user;
    m_dataDir = folder;
    // Stored while the write lock is held, so concurrent logins cannot leave the kind of one
    // beside the user of another.
    AccountKindValue().store(user.accountKind);
    return true;
}

// The process role survives, since it does not belong to the user.
void CLoggedInUser::Clear()
{
    QWriteLocker lock(&m_lock);
    m_user = Pelk_UserInfo();
    m_dataDir.clear();
    AccountKindValue().store(LocalAccount);
}

Pelk_UserInfo CLoggedInUser::User() const
{
    QReadLocker lock(&m_lock);
    return m_user;
}

QString CLoggedInUser::DataDir() const
{
    QReadLocker lock(&m_lock);
    return m_dataDir;
}

int CLoggedInUser::GetProcessRole() const
{
    QReadLocker lock(&m_lock);
    return m_processRole;
}

void CLoggedInUser::SetProcessRole(int role)
{
    QWriteLocker lock(&m_lock);
    m_processRole = role;
}
