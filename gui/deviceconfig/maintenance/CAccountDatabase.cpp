/*
 * Unpacks the whole account block once, in the constructor; afterwards the object answers from its
 * own lists and no longer needs the block. Device rights, group rights and user rights share one
 * layout, a count and an array of fixed-width texts, and so share one reader.
 */
#include "CAccountDatabase.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <algorithm>

namespace {

// Entry k starts k text widths after the list's start. A negative count gives an empty list, one
// that is too large stops at the array's capacity.
QStringList readRights(const CBlockFields& fields, int countAt, int listAt)
{
    const int count = std::clamp(fields.int32(countAt), 0, cfg::kMaxAccountRights);
    QStringList rights;
    rights.reserve(count);
    for (int k = 0; k < count; ++k)
        rights.append(fields.text(listAt + k * cfg::kAccountText, cfg::kAccountText));
    return rights;
}

} // namespace

int CAccountDatabase::groupOffset(int record)
{
    return CFG_OFFSET(AccountDatabase, groups) + record * static_cast<int>(sizeof(cfg::GroupRecord));
}

int CAccountDatabase::userOffset(int record)
{
    return CFG_OFFSET(AccountDatabase, users) + record * static_cast<int>(sizeof(cfg::UserRecord));
}

CAccountDatabase::CAccountDatabase(const char* block, int size)
{
    // Read only; CBlockFields takes a writable pointer but is never asked to write here.
    const CBlockFields fields(const_cast<char*>(block), size);
    constexpr int text = cfg::kAccountText;
    m_rights = readRights(fields, CFG_OFFSET(AccountDatabase, rightCount), CFG_OFFSET(AccountDatabase, rights));

    const int groups = std::clamp(fields.int32(CFG_OFFSET(AccountDatabase, groupCount)), 0, cfg::kMaxAccountGroups);
    for (int g = 0; g < groups; ++g) {
        const int at = groupOffset(g);
        AccountGroup group;
        // Kept so that groupOffset() can lead from a list entry back to its bytes in the block.
        group.record = g;
        group.name = fields.text(at + CFG_OFFSET(GroupRecord, name), text);
        group.memo = fields.text(at + CFG_OFFSET(GroupRecord, memo), text);
        group.rights =
            readRights(fields, at + CFG_OFFSET(GroupRecord, rightCount), at + CFG_OFFSET(GroupRecord, rights));
        m_groups.append(group);
    }

    const int users = std::clamp(fields.int32(CFG_OFFSET(AccountDatabase, userCount)), 0, cfg::kMaxAccountUsers);
    for (int u = 0; u < users; ++u) {
        const int at = userOffset(u);
        AccountUser user;
        user.record = u;
        user.name = fields.text(at + CFG_OFFSET(UserRecord, name), text);
        // A user names its group by text, not by index; group() resolves the name and returns null
        // if no such group was read.
        user.group = fields.text(at + CFG_OFFSET(UserRecord, group), text);
        user.memo = fields.text(at + CFG_OFFSET(UserRecord, memo), text);
        user.rights = readRights(fields, at + CFG_OFFSET(UserRecord, rightCount), at + CFG_OFFSET(UserRecord, rights));
        user.reserved = fields.flag(at + CFG_OFFSET(UserRecord, reserved));
        user.shareable = fields.flag(at + CFG_OFFSET(UserRecord, shareable));
        m_users.append(user);
    }
}

// The pointer leads into m_groups, so it is valid only while this object lives and is not assigned
// anew.
const AccountGroup* CAccountDatabase::group(const QString& name) const
{
    const auto found =
        std::find_if(m_groups.begin(), m_groups.end(), [&](const AccountGroup& g) { return g.name == name; });
    return found == m_groups.end() ? nullptr : &*found;
}

// The name must match exactly, including case. The pointer lives as long as the one from group().
const AccountUser* CAccountDatabase::user(const QString& name) const
{
    const auto found =
        std::find_if(m_users.begin(), m_users.end(), [&](const AccountUser& u) { return u.name == name; });
    return found == m_users.end() ? nullptr : &*found;
}
