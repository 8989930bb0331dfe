// Reads the device's account database (ids 52 and 60) into lists: the rights the device
// offers, its groups and its users, each with its position in the block. Counts are clamped to
// the arrays and every text is read within its 32 bytes, so a hostile or damaged block gives
// short lists and cut names, never a read outside the block.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct AccountGroup {
    int record = 0; // position in the block
    QString name;
    QString memo;
    QStringList rights;
};

struct AccountUser {
    int record = 0;
    QString name;
    QString group;
    QString memo;
    QStringList rights;
    bool reserved = false;
    bool shareable = false;
};

class CAccountDatabase
{
public:
    CAccountDatabase() = default;
    // `block` of any size: what lies outside it reads as zero.
    CAccountDatabase(const char* block, int size);

    const QStringList& rights() const { return m_rights; }
    const QList<AccountGroup>& groups() const { return m_groups; }
    const QList<AccountUser>& users() const { return m_users; }
    // The group or user of that name (first of equal names), or null.
    const AccountGroup* group(const QString& name) const;
    const AccountUser* user(const QString& name) const;

    static int groupOffset(int record);
    static int userOffset(int record);

private:
    QStringList m_rights;
    QList<AccountGroup> m_groups;
    QList<AccountUser> m_users;
};
