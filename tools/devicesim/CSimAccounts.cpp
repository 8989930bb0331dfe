/*
 * Holds a device's rights, groups and users in memory and exchanges them as flat JSON objects
 * whose keys spell out the path, such as "users.0.name". The constructor fills the table through
 * Reset; Apply then changes it one request at a time, copying the request into a local record,
 * checking it and storing it last, so a refused change leaves the table as it was. Users point to
 * their group by name, which is why renaming or deleting a group also looks through the users.
 * Password reads the same records that Apply writes, and Control prints the table or has Fill
 * replace it.
 */
#include "CSimAccounts.h"

#include "Varnel.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

QString AccountKey(const QString& prefix, const char* name)
{
    return prefix + QLatin1String(name);
}

// A missing key or a value that is no string gives an empty text, so an absent name is refused in
// Apply like an empty one.
QString Text(const QJsonObject& object, const QString& key)
{
    return object.value(key).toString();
}

// The rights a request lists: its count, held to what a record can carry.
QStringList Rights(const QJsonObject& request, const QString& prefix, int& count)
{
    // The caller gets the count as requested, while the loop below reads at most kMaxRights
    // entries. A request for 250 rights yields 200 texts and a count of 250, by which Apply can
    // refuse it. An absent or negative count gives an empty list, and a gap in the entries becomes
    // an empty right that CheckRights turns down.
    count = request.value(AccountKey(prefix, "rightCount")).toInt();
    QStringList rights;
    for (int k = 0; k < std::clamp(count, 0, CSimAccounts::kMaxRights); ++k)
        rights.append(Text(request, prefix + QStringLiteral("rights.%1").arg(k)));
    return rights;
}

// Writes the layout that Rights reads: with the prefix "groups.0." the keys are
// "groups.0.rightCount", "groups.0.rights.0" and so on.
void PutRights(QJsonObject& object, const QString& prefix, const QStringList& rights)
{
    object.insert(AccountKey(prefix, "rightCount"), static_cast<int>(rights.size()));
    for (int k = 0; k < rights.size(); ++k)
        object.insert(prefix + QStringLiteral("rights.%1").arg(k), rights[k]);
}

} // namespace

// At most 32 channels keep the list from Reset within kMaxRights: 10 general rights, 64 for the
// channels and one more make 75.
CSimAccounts::CSimAccounts(const QByteArray& adminName, const QByteArray& adminPassword, int channels)
    : m_adminName(adminName), m_adminPassword(adminPassword), m_channels(std::clamp(channels, 0, 32))
{
    Reset();
}

// Relies on the command numbers being consecutive. The read command is included, although Apply
// has no case for it: a read is answered by DatabaseObject.
bool CSimAccounts::Handles(int command)
{
    return command >= VARNEL_CMD_USERS && command <= VARNEL_CMD_DELETE_GROUP;
}

// Discards every earlier change, passwords included, and returns to two groups and two reserved
// users.
void CSimAccounts::Reset()
{
    // The device's own rights: the general ones, a monitor and a replay right per channel, and
    // one of a newer firmware that clients do not know.
    m_rights = QStringList{QStringLiteral("ShutDown"),   QStringLiteral("Account"), QStringLiteral("SysInfo"),
                           QStringLiteral("QueryLog"),   QStringLiteral("DelLog"),  QStringLiteral("SysUpgrade"),
                           QStringLiteral("PTZControl"), QStringLiteral("Backup"),  QStringLiteral("Record"),
                           QStringLiteral("NetConfig")};
    // Channel numbers are padded to two digits, and all monitor rights come before the replay
    // rights: two channels give Monitor_01, Monitor_02, Replay_01, Replay_02.
    QStringList viewing;
    for (int c = 1; c <= m_channels; ++c)
        viewing << QStringLiteral("Monitor_%1").arg(c, 2, 10, QLatin1Char('0'));
    for (int c = 1; c <= m_channels; ++c)
        viewing << QStringLiteral("Replay_%1").arg(c, 2, 10, QLatin1Char('0'));
    m_rights << viewing << QStringLiteral("IntelliSearch");

    // The first group may do everything the device offers; the second only reads the log and views
    // channels, so giving one of its users "ShutDown" is refused.
    m_groups = {
        Group{QStringLiteral("admin"), QStringLiteral("administrators"), m_rights},
        Group{QStringLiteral("user"), QStringLiteral("operators"), QStringList{QStringLiteral("QueryLog")} + viewing}};
    User admin;
    admin.name = QString::fromUtf8(m_adminName);
    admin.group = QStringLiteral("admin");
    admin.password = QString::fromUtf8(m_adminPassword);
    admin.rights = m_rights;
    admin.reserved = true;
    admin.shareable = true;
    // This user has no password: Password answers with an empty one, and a password change must
    // come with an empty or absent old password. Its rights are copied from the second group, so
    // the groups have to be set first.
    User local;
    local.name = QStringLiteral("default");
    local.group = QStringLiteral("user");
    local.rights = m_groups[1].rights;
    local.reserved = true;
    m_users = {admin, local};
}

// Builds a table of a chosen size, with each number held to its limit. Starting from Reset makes
// the result depend on the arguments alone, not on changes made before.
void CSimAccounts::Fill(int groups, int users, int rights)
{
    Reset();
    rights = std::clamp(rights, 0, kMaxRights);
    // Pads the list when more rights are wanted than the device has. With 4 channels there are 19,
    // so asking for 25 adds Custom_020 to Custom_025; asking for fewer is met by the cut after the
    // loop.
    for (int k = static_cast<int>(m_rights.size()); k < rights; ++k)
        m_rights << QStringLiteral("Custom_%1").arg(k + 1, 3, 10, QLatin1Char('0'));
    m_rights = m_rights.mid(0, rights);
    groups = std::clamp(groups, 0, kMaxGroups);
    m_groups.clear();
    for (int g = 0; g < groups; ++g) {
        const QString name = g == 0 ? QStringLiteral("admin")
            : g == 1                ? QStringLiteral("user")
                                    : QStringLiteral("group%1").arg(g + 1, 2, 10, QLatin1Char('0'));
        // The first group gets the whole list, the others its first three rights, or fewer when
        // the list is shorter.
        m_groups.append(Group{name, QString(), g == 0 ? m_rights : m_rights.mid(0, std::min<int>(3, m_rights.size()))});
    }
    users = std::clamp(users, 0, kMaxUsers);
    // The two users from Reset are kept aside before the list is cleared, so they come first again
    // with their passwords and reserved flags. A size of 1 leaves only the administrator, and 0
    // leaves nobody who could log in.
    const QList<User> reserved = m_users;
    m_users.clear();
    for (int u = 0; u < users; ++u) {
        User user = u < reserved.size() ? reserved[u] : User{};
        if (u >= reserved.size())
            user.name = QStringLiteral("user%1").arg(u + 1, 2, 10, QLatin1Char('0'));
        // The first user goes to the first group and the rest to the second, or to the first if it
        // is the only one. Without groups the index is -1, and the user gets no group and no
        // rights.
        const int group = std::min(u == 0 ? 0 : 1, groups - 1);
        user.group = group >= 0 ? m_groups[group].name : QString();
        user.rights = group >= 0 ? m_groups[group].rights : QStringList();
        m_users.append(user);
    }
}

// Compares names exactly, including case. The index holds only until the list changes.
int CSimAccounts::FindUser(const QString& name) const
{
    for (int u = 0; u < m_users.size(); ++u)
        if (m_users[u].name == name)
            return u;
    return -1;
}

int CSimAccounts::FindGroup(const QString& name) const
{
    for (int g = 0; g < m_groups.size(); ++g)
        if (m_groups[g].name == name)
            return g;
    return -1;
}

// Passes when every right is in the allowed list, so an empty list passes too. Refusal codes are
// non-zero, which lets callers test the result directly in an if.
int CSimAccounts::CheckRights(const QStringList& rights, const QStringList& allowed) const
{
    for (const QString& right : rights)
        if (!allowed.contains(right))
            return kRightNotAllowed;
    return 0;
}

QJsonObject CSimAccounts::DatabaseObject() const
{
    QJsonObject object;
    PutRights(object, QString(), m_rights);
    object.insert(QStringLiteral("groupCount"), static_cast<int>(m_groups.size()));
    for (int g = 0; g < m_groups.size(); ++g) {
        const QString prefix = QStringLiteral("groups.%1.").arg(g);
        object.insert(AccountKey(prefix, "name"), m_groups[g].name);
        object.insert(AccountKey(prefix, "memo"), m_groups[g].memo);
        PutRights(object, prefix, m_groups[g].rights);
    }
    object.insert(QStringLiteral("userCount"), static_cast<int>(m_users.size()));
    for (int u = 0; u < m_users.size(); ++u) {
        const User& user = m_users[u];
        const QString prefix = QStringLiteral("users.%1.").arg(u);
        object.insert(AccountKey(prefix, "name"), user.name);
        object.insert(AccountKey(prefix, "group"), user.group);
        object.insert(AccountKey(prefix, "memo"), user.memo);
        // Flags travel as 1 or 0 because Apply reads them with toInt, which would turn a JSON true
        // into 0.
        object.insert(AccountKey(prefix, "reserved"), user.reserved ? 1 : 0);
        object.insert(AccountKey(prefix, "shareable"), user.shareable ? 1 : 0);
        PutRights(object, prefix, user.rights);
    }
    return object;
}

// The first broken rule decides the answer, so the order of the checks is visible to clients:
// adding a nameless user to a full table gives kTooManyUsers, not kBadName.
int CSimAccounts::Apply(int command, const QJsonObject& request)
{
    int count = 0;
    switch (command) {
    case VARNEL_CMD_ADD_USER: {
        User user;
        user.name = Text(request, QStringLiteral("name"));
        user.group = Text(request, QStringLiteral("group"));
        user.memo = Text(request, QStringLiteral("memo"));
        user.password = Text(request, QStringLiteral("password"));
        user.shareable = request.value(QStringLiteral("shareable")).toInt() != 0;
        user.rights = Rights(request, QString(), count);
        if (m_users.size() >= kMaxUsers)
            return kTooManyUsers;
        if (user.name.isEmpty())
            return kBadName;
        if (FindUser(user.name) >= 0)
            return kUserExists;
        const int group = FindGroup(user.group);
        if (group < 0)
            return kNoSuchGroup;
        // Has to look at the requested count, since the list itself was cut at kMaxRights and
        // would otherwise be stored without its tail.
        if (count > kMaxRights)
            return kTooManyRights;
        // A user's rights are measured against its group, a group's rights against the device's
        // whole list.
        if (const int refused = CheckRights(user.rights, m_groups[group].rights))
            return refused;
        m_users.append(user);
        return 0;
    }
    case VARNEL_CMD_ADD_GROUP: {
        Group group{Text(request, QStringLiteral("name")), Text(request, QStringLiteral("memo")),
                    Rights(request, QString(), count)};
        if (m_groups.size() >= kMaxGroups)
            return kTooManyGroups;
        if (group.name.isEmpty())
            return kBadName;
        if (FindGroup(group.name) >= 0)
            return kGroupExists;
        if (count > kMaxRights)
            return kTooManyRights;
        if (const int refused = CheckRights(group.rights, m_rights))
            return refused;
        m_groups.append(group);
        return 0;
    }
    case VARNEL_CMD_MODIFY_USER: {
        const int found = FindUser(Text(request, QStringLiteral("userName")));
        if (found < 0)
            return kNoSuchUser;
        const QString prefix = QStringLiteral("user.");
        // Starts from the stored record, but the fields below are overwritten even when the
        // request lacks them: a change without a memo clears the memo, so a client must send the
        // full record.
        User changed = m_users[found];
        changed.name = Text(request, AccountKey(prefix, "name"));
        changed.group = Text(request, AccountKey(prefix, "group"));
        changed.memo = Text(request, AccountKey(prefix, "memo"));
        changed.shareable = request.value(AccountKey(prefix, "shareable")).toInt() != 0;
        changed.rights = Rights(request, prefix, count);
        if (changed.name.isEmpty())
            return kBadName;
        // Only the name of a reserved user is fixed; its group, memo and rights may change.
        if (changed.reserved && changed.name != m_users[found].name)
            return kReservedUser;
        // Finding the same entry again means the name was kept, which is no clash.
        const int other = FindUser(changed.name);
        if (other >= 0 && other != found)
            return kUserExists;
        const int group = FindGroup(changed.group);
        if (group < 0)
            return kNoSuchGroup;
        if (count > kMaxRights)
            return kTooManyRights;
        if (const int refused = CheckRights(changed.rights, m_groups[group].rights))
            return refused;
        // The password and the reserved flag are the device's: a change request carries neither.
        m_users[found] = changed;
        return 0;
    }
    case VARNEL_CMD_MODIFY_GROUP: {
        const int found = FindGroup(Text(request, QStringLiteral("groupName")));
        if (found < 0)
            return kNoSuchGroup;
        const QString prefix = QStringLiteral("group.");
        Group changed{Text(request, AccountKey(prefix, "name")), Text(request, AccountKey(prefix, "memo")),
                      Rights(request, prefix, count)};
        if (changed.name.isEmpty())
            return kBadName;
        const int other = FindGroup(changed.name);
        if (other >= 0 && other != found)
            return kGroupExists;
        if (count > kMaxRights)
            return kTooManyRights;
        if (const int refused = CheckRights(changed.rights, m_rights))
            return refused;
        // Moves the members along to the new name. This must come before the group is overwritten,
        // because the comparison needs its old name.
        for (User& user : m_users)
            if (user.group == m_groups[found].name)
                user.group = changed.name;
        m_groups[found] = changed;
        return 0;
    }
    case VARNEL_CMD_MODIFY_PASSWORD: {
        const int found = FindUser(Text(request, QStringLiteral("userName")));
        if (found < 0)
            return kNoSuchUser;
        if (m_users[found].password != Text(request, QStringLiteral("oldPassword")))
            return kWrongPassword;
        // Takes effect for the next call of Password; an empty new password is accepted.
        m_users[found].password = Text(request, QStringLiteral("newPassword"));
        return 0;
    }
    case VARNEL_CMD_DELETE_USER: {
        const int found = FindUser(Text(request, QStringLiteral("name")));
        if (found < 0)
            return kNoSuchUser;
        if (m_users[found].reserved)
            return kReservedUser;
        m_users.removeAt(found);
        return 0;
    }
    case VARNEL_CMD_DELETE_GROUP: {
        const int found = FindGroup(Text(request, QStringLiteral("name")));
        if (found < 0)
            return kNoSuchGroup;
        // A group with members stays, so no user is left with the name of a deleted group.
        for (const User& user : m_users)
            if (user.group == m_groups[found].name)
                return kGroupHasUsers;
        m_groups.removeAt(found);
        return 0;
    }
    default:
        return kBadName;
    }
}

// For an unknown name `password` is left untouched, so the result must be checked before using it.
bool CSimAccounts::Password(const QByteArray& name, QByteArray& password) const
{
    const int found = FindUser(QString::fromUtf8(name));
    if (found < 0)
        return false;
    password = m_users[found].password.toUtf8();
    return true;
}

QString CSimAccounts::Control(const QStringList& words)
{
    // Unlike DatabaseObject, this nests groups and users as arrays and writes the flags as JSON
    // booleans. QJsonObject keeps its keys sorted, so equal tables give equal lines.
    if (words.isEmpty()) {
        QJsonArray groups;
        for (const Group& g : m_groups)
            groups.append(QJsonObject{{QStringLiteral("name"), g.name},
                                      {QStringLiteral("memo"), g.memo},
                                      {QStringLiteral("rights"), QJsonArray::fromStringList(g.rights)}});
        QJsonArray users;
        for (const User& u : m_users)
            users.append(QJsonObject{{QStringLiteral("name"), u.name},
                                     {QStringLiteral("group"), u.group},
                                     {QStringLiteral("memo"), u.memo},
                                     {QStringLiteral("rights"), QJsonArray::fromStringList(u.rights)},
                                     {QStringLiteral("reserved"), u.reserved},
                                     {QStringLiteral("shareable"), u.shareable}});
        const QJsonObject table{{QStringLiteral("rights"), QJsonArray::fromStringList(m_rights)},
                                {QStringLiteral("groups"), groups},
                                {QStringLiteral("users"), users}};
        return QStringLiteral("ok ") + QString::fromUtf8(QJsonDocument(table).toJson(QJsonDocument::Compact));
    }
    if (words.size() == 4 && words[0] == QLatin1String("fill")) {
        // Text that is no integer leads to the usage line, while a number out of range is accepted
        // and clamped by Fill: "fill 3 70 10" answers "ok" and creates 60 users.
        bool ok[3] = {};
        const int groups = words[1].toInt(&ok[0]);
        const int users = words[2].toInt(&ok[1]);
        const int rights = words[3].toInt(&ok[2]);
        if (ok[0] && ok[1] && ok[2]) {
            Fill(groups, users, rights);
            return QStringLiteral("ok");
        }
    }
    return QStringLiteral("error: usage: accounts | accounts fill GROUPS USERS RIGHTS");
}
