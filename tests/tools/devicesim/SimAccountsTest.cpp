// The simulated device's account rules: each request either changes the table exactly as
// asked or is refused by its own rule and changes nothing; logins follow changed passwords.
#include "CSimAccounts.h"

#include "Varnel.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Asks for the whole account table with an empty control line. The answer is "ok " followed by
// JSON, so three characters are cut before parsing. Text that is not JSON parses to an empty
// object, and the failed expectation does not stop the calling test.
QJsonObject Table(CSimAccounts& accounts)
{
    const QString line = accounts.Control({});
    EXPECT_TRUE(line.startsWith(QLatin1String("ok "))) << line.toStdString();
    return QJsonDocument::fromJson(line.mid(3).toUtf8()).object();
}

// Builds the flat object that Apply takes. Nested fields and list entries are written as dotted
// keys, such as "user.name" or "rights.0", with the length of a list in its own "rightCount". A
// key given twice keeps its last value.
QJsonObject Request(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    QJsonObject object;
    for (const auto& field : fields)
        object.insert(field.first, field.second);
    return object;
}

// Collects the "name" of each entry of one list in table order, so callers can check positions as
// well as presence. A missing list gives no names.
QStringList Names(const QJsonObject& table, const char* list)
{
    QStringList names;
    for (const QJsonValue& entry : table.value(QLatin1String(list)).toArray())
        names << entry.toObject().value(QStringLiteral("name")).toString();
    return names;
}

} // namespace

TEST(SimAccounts, EachRuleRefusesWithItsOwnCodeAndChangesNothing)
{
    using R = CSimAccounts;
    // Every request here starts from the table of a new object, which holds the users admin and
    // default and the groups admin and user. The request is otherwise acceptable, so the expected
    // code can come from one rule alone: "op" is a free name and "user" an existing group, which
    // leaves "ShutDown" as the reason to refuse.
    const struct Case {
        const char* what;
        int command;
        QJsonObject request;
        int expected;
    } cases[] = {
        {"user exists", VARNEL_CMD_ADD_USER, Request({{"name", "default"}, {"group", "user"}}), R::kUserExists},
        {"unknown group", VARNEL_CMD_ADD_USER, Request({{"name", "op"}, {"group", "night"}}), R::kNoSuchGroup},
        {"right outside the group", VARNEL_CMD_ADD_USER,
         Request({{"name", "op"}, {"group", "user"}, {"rightCount", 1}, {"rights.0", "ShutDown"}}),
         R::kRightNotAllowed},
        {"empty name", VARNEL_CMD_ADD_USER, Request({{"name", ""}, {"group", "user"}}), R::kBadName},
        {"group exists", VARNEL_CMD_ADD_GROUP, Request({{"name", "user"}}), R::kGroupExists},
        {"right outside the list", VARNEL_CMD_ADD_GROUP,
         Request({{"name", "night"}, {"rightCount", 1}, {"rights.0", "Monitor_09"}}), R::kRightNotAllowed},
        {"group still has users", VARNEL_CMD_DELETE_GROUP, Request({{"name", "user"}}), R::kGroupHasUsers},
        {"unknown group deleted", VARNEL_CMD_DELETE_GROUP, Request({{"name", "night"}}), R::kNoSuchGroup},
        {"reserved user deleted", VARNEL_CMD_DELETE_USER, Request({{"name", "default"}}), R::kReservedUser},
        {"reserved user renamed", VARNEL_CMD_MODIFY_USER,
         Request({{"userName", "admin"}, {"user.name", "root"}, {"user.group", "admin"}}), R::kReservedUser},
        {"unknown user changed", VARNEL_CMD_MODIFY_USER,
         Request({{"userName", "ghost"}, {"user.name", "ghost"}, {"user.group", "user"}}), R::kNoSuchUser},
        {"renamed onto another group", VARNEL_CMD_MODIFY_GROUP,
         Request({{"groupName", "user"}, {"group.name", "admin"}}), R::kGroupExists},
        {"wrong old password", VARNEL_CMD_MODIFY_PASSWORD,
         Request({{"userName", "admin"}, {"oldPassword", "Admin"}, {"newPassword", "x"}}), R::kWrongPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own object, so a change made by one request cannot influence the
        // refusal of the next.
        CSimAccounts accounts("admin", "secret", 4);
        const QJsonObject before = Table(accounts);
        // Apply answers 0 for a change that was made and the rule's code for a refusal. The
        // comparison after it covers the table that Control prints, which holds users, groups and
        // rights but no passwords.
        EXPECT_EQ(accounts.Apply(c.command, c.request), c.expected);
        EXPECT_EQ(Table(accounts), before);
    }
}

TEST(SimAccounts, LimitsOfUsersGroupsAndRights)
{
    CSimAccounts accounts("admin", "secret", 4);
    // The arguments of fill are groups, users and rights in that order: 50, 60 and 200, as the
    // three sizes below confirm.
    ASSERT_EQ(accounts.Control({"fill", "50", "60", "200"}), QStringLiteral("ok"));
    QJsonObject table = Table(accounts);
    EXPECT_EQ(table.value("rights").toArray().size(), 200);
    EXPECT_EQ(table.value("groups").toArray().size(), 50);
    EXPECT_EQ(table.value("users").toArray().size(), 60);
    // The name is free and the group "user" is still there after the fill, so the number of users
    // is what refuses this one.
    EXPECT_EQ(accounts.Apply(VARNEL_CMD_ADD_USER, Request({{"name", "op"}, {"group", "user"}})),
              CSimAccounts::kTooManyUsers);
    EXPECT_EQ(accounts.Apply(VARNEL_CMD_ADD_GROUP, Request({{"name", "night"}})), CSimAccounts::kTooManyGroups);
    // Breaks two limits at once, with 50 groups present and 201 rights asked for. The code shows
    // that the number of groups is checked before the number of rights.
    EXPECT_EQ(accounts.Apply(VARNEL_CMD_ADD_GROUP, Request({{"name", "night"}, {"rightCount", 201}})),
              CSimAccounts::kTooManyGroups);

    // A second fill replaces the first table instead of adding to it. It stops one short of both
    // limits, so exactly one more group (49 + 1 = 50) and one more user (59 + 1 = 60) fit.
    ASSERT_EQ(accounts.Control({"fill", "49", "59", "3"}), QStringLiteral("ok"));
    // The same request as before now passes the group limit and meets the rights limit, 201
    // against 200. It must leave the last free place untouched, or the next add would be refused.
    EXPECT_EQ(accounts.Apply(VARNEL_CMD_ADD_GROUP, Request({{"name", "night"}, {"rightCount", 201}})),
              CSimAccounts::kTooManyRights);
    EXPECT_EQ(accounts.Apply(VARNEL_CMD_ADD_GROUP, Request({{"name", "night"}})), 0);
    // Depends on the add just before it: the new user's group has to exist already.
    EXPECT_EQ(accounts.Apply(VARNEL_CMD_ADD_USER, Request({{"name", "op"}, {"group", "night"}})), 0);
    table = Table(accounts);
    EXPECT_EQ(table.value("groups").toArray().size(), 50);
    EXPECT_EQ(table.value("users").toArray().size(), 60);
    // A fill keeps the two built-in users at the head of the list and puts the others behind them.
    EXPECT_EQ(Names(table, "users").mid(0, 2), (QStringList{"admin", "default"}));

    // An argument that is no number refuses the fill. Only the six characters of the prefix are
    // compared, so the wording after it may change.
    EXPECT_EQ(accounts.Control({"fill", "x", "1", "1"}).left(6), QStringLiteral("error:"));
}

TEST(SimAccounts, ChangesTakeExactlyWhatWasAskedAndPasswordsGovernLogins)
{
    CSimAccounts accounts("admin", "secret", 4);
    QByteArray password;
    // Password returns whether the user exists and hands the password out through its second
    // argument. The first user has the name and password given to the constructor.
    ASSERT_TRUE(accounts.Password("admin", password));
    EXPECT_EQ(password, QByteArray("secret"));
    EXPECT_FALSE(accounts.Password("op1", password));

    // A leading blank is part of the name; the rights in the order sent; the reserved flag is
    // the device's to set.
    ASSERT_EQ(accounts.Apply(VARNEL_CMD_ADD_USER,
                             Request({{"name", " op1"},
                                      {"group", "user"},
                                      {"password", "a1"},
                                      {"reserved", 1},
                                      {"shareable", 0},
                                      {"rightCount", 2},
                                      {"rights.0", "Replay_02"},
                                      {"rights.1", "Monitor_01"}})),
              0);
    // A new user goes to the end of the list, so last() finds it without a search.
    QJsonObject user = Table(accounts).value("users").toArray().last().toObject();
    EXPECT_EQ(user.value("name").toString(), QStringLiteral(" op1"));
    // JSON arrays compare in order, so rights that came back sorted would fail here.
    EXPECT_EQ(user.value("rights").toArray(), QJsonArray({"Replay_02", "Monitor_01"}));
    // The request sent 1 for this flag and the device stored false, while "shareable" was taken as
    // sent.
    EXPECT_FALSE(user.value("reserved").toBool());
    EXPECT_FALSE(user.value("shareable").toBool());
    // The table never shows the password; the test reads it through Password instead.
    EXPECT_FALSE(user.contains("password"));

    // The user is addressed with the leading blank too. The old password must match before the new
    // one is stored.
    ASSERT_EQ(accounts.Apply(VARNEL_CMD_MODIFY_PASSWORD,
                             Request({{"userName", " op1"}, {"oldPassword", "a1"}, {"newPassword", "b2"}})),
              0);
    ASSERT_TRUE(accounts.Password(" op1", password));
    EXPECT_EQ(password, QByteArray("b2"));

    // A change keeps the password and the device's reserved flag; a group rename follows its users.
    ASSERT_EQ(accounts.Apply(VARNEL_CMD_MODIFY_GROUP,
                             Request({{"groupName", "user"},
                                      {"group.name", "viewers"},
                                      {"group.rightCount", 2},
                                      {"group.rights.0", "Monitor_01"},
                                      {"group.rights.1", "Replay_02"}})),
              0);
    // Must follow the group rename, because "viewers" does not exist before it. A reserved user
    // may be changed as long as the name stays the same; renaming admin to root is refused in the
    // first test.
    ASSERT_EQ(accounts.Apply(VARNEL_CMD_MODIFY_USER,
                             Request({{"userName", "default"},
                                      {"user.name", "default"},
                                      {"user.group", "viewers"},
                                      {"user.memo", "front desk"},
                                      {"user.reserved", 0},
                                      {"user.shareable", 1}})),
              0);
    const QJsonObject table = Table(accounts);
    // A changed user keeps its place, so "default" is still the second entry.
    user = table.value("users").toArray().at(1).toObject();
    EXPECT_EQ(user.value("memo").toString(), QStringLiteral("front desk"));
    // The request sent 0, yet the flag stays set, just as a sent 1 did not set it for the new
    // user.
    EXPECT_TRUE(user.value("reserved").toBool());
    EXPECT_TRUE(user.value("shareable").toBool());
    // No request moved this user to "viewers"; its group changed only because the group was
    // renamed.
    EXPECT_EQ(table.value("users").toArray().last().toObject().value("group").toString(), QStringLiteral("viewers"));
    ASSERT_TRUE(accounts.Password(" op1", password));
    EXPECT_EQ(password, QByteArray("b2"));

    ASSERT_EQ(accounts.Apply(VARNEL_CMD_DELETE_USER, Request({{"name", " op1"}})), 0);
    EXPECT_EQ(Names(Table(accounts), "users"), (QStringList{"admin", "default"}));
    // A group without users can be deleted. The first test shows the refusal for one that still
    // has some.
    ASSERT_EQ(accounts.Apply(VARNEL_CMD_ADD_GROUP, Request({{"name", "night"}})), 0);
    ASSERT_EQ(accounts.Apply(VARNEL_CMD_DELETE_GROUP, Request({{"name", "night"}})), 0);
    EXPECT_EQ(Names(Table(accounts), "groups"), (QStringList{"admin", "viewers"}));
}
