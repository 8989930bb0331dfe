// The account records as the configuration library lays them out, the reader over hostile
// databases, the right keys and the checks every account text passes before it is sent.
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/maintenance/AccountRights.h"
#include "deviceconfig/maintenance/CAccountDatabase.h"
#include "deviceconfig/maintenance/CUserManagerDialog.h"

#include "Varnel.h"
#include "VarnelSchema.h"

#include <gtest/gtest.h>

// Checks each configuration struct against the library's schema for the same command, by total
// size and by the offset of chosen fields. A changed member, order or padding on either side shows
// up as a mismatch.
TEST(AccountLayouts, RecordsLieWhereTheLibraryPutsThem)
{
    using namespace cfg;
    // An element past the first also checks the record size, which an offset into element 0 would
    // not. With 50 groups between byte 6408 and the user count at 329808, a group record is 6468
    // bytes, so group 3 starts at 6408 + 3 * 6468 = 25812.
    const int group3 = CFG_OFFSET(AccountDatabase, groups) + 3 * int(sizeof(GroupRecord));
    const int user59 = CFG_OFFSET(AccountDatabase, users) + 59 * int(sizeof(UserRecord));
    // Field names are schema paths, with array indexes as plain numbers between dots. A right is a
    // 32-byte text, so the last of 200 starts 199 * 32 = 6368 bytes into its array.
    const struct {
        int command;
        int size;
        const char* field;
        int offset;
    } cases[] = {
        {VARNEL_CMD_USERS, int(sizeof(AccountDatabase)), "rights.199", CFG_OFFSET(AccountDatabase, rights) + 199 * 32},
        {VARNEL_CMD_USERS, int(sizeof(AccountDatabase)), "groupCount", CFG_OFFSET(AccountDatabase, groupCount)},
        {VARNEL_CMD_USERS, int(sizeof(AccountDatabase)), "groups.3.name", group3 + CFG_OFFSET(GroupRecord, name)},
        {VARNEL_CMD_USERS, int(sizeof(AccountDatabase)), "groups.3.rights.7",
         group3 + CFG_OFFSET(GroupRecord, rights) + 7 * 32},
        {VARNEL_CMD_USERS, int(sizeof(AccountDatabase)), "userCount", CFG_OFFSET(AccountDatabase, userCount)},
        {VARNEL_CMD_USERS, int(sizeof(AccountDatabase)), "users.59.shareable",
         user59 + CFG_OFFSET(UserRecord, shareable)},
        {VARNEL_CMD_USERS, int(sizeof(AccountDatabase)), "users.59.rights.199",
         user59 + CFG_OFFSET(UserRecord, rights) + 199 * 32},
        {VARNEL_CMD_ADD_USER, int(sizeof(UserRecord)), "password", CFG_OFFSET(UserRecord, password)},
        {VARNEL_CMD_ADD_USER, int(sizeof(UserRecord)), "reserved", CFG_OFFSET(UserRecord, reserved)},
        {VARNEL_CMD_ADD_GROUP, int(sizeof(GroupRecord)), "memo", CFG_OFFSET(GroupRecord, memo)},
        {VARNEL_CMD_MODIFY_USER, int(sizeof(ModifyUser)), "user.shareable",
         CFG_OFFSET(ModifyUser, user) + CFG_OFFSET(UserRecord, shareable)},
        {VARNEL_CMD_MODIFY_USER, int(sizeof(ModifyUser)), "user.group",
         CFG_OFFSET(ModifyUser, user) + CFG_OFFSET(UserRecord, group)},
        {VARNEL_CMD_MODIFY_GROUP, int(sizeof(ModifyGroup)), "group.rights.0",
         CFG_OFFSET(ModifyGroup, group) + CFG_OFFSET(GroupRecord, rights)},
        {VARNEL_CMD_MODIFY_PASSWORD, int(sizeof(ModifyPassword)), "newPassword",
         CFG_OFFSET(ModifyPassword, newPassword)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const varnel::Schema* schema = varnel::SchemaForCommand(c.command);
        // A null schema would be dereferenced next, so the test stops here, and the rows after it
        // do not run.
        ASSERT_NE(schema, nullptr);
        EXPECT_EQ(static_cast<int>(schema->size), c.size);
        const varnel::Field* field = schema->Find(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(static_cast<int>(field->offset), c.offset);
    }
}

TEST(AccountDatabase, CountsAreClampedAndTextsStayInTheirFields)
{
    using namespace cfg;
    // The first four numbers are written into the block and the last four are what the reader must
    // report. The groupRights value goes into every group record and every user record.
    const struct {
        const char* what;
        int rights, groups, users, groupRights;
        int expectedRights, expectedGroups, expectedUsers, expectedGroupRights;
    } cases[] = {
        {"one past each limit", 201, 51, 61, 201, 200, 50, 60, 200},
        {"negative counts", -1, -1, -1, -1, 0, 0, 0, 0},
        {"the largest counts", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 200, 50, 60, 200},
        {"at the limits", 200, 50, 60, 200, 200, 50, 60, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The filler also lands in the counts, where four 'x' bytes read as 0x78787878, or
        // 2021161080. Each count is therefore set explicitly below, including those inside the
        // records.
        QByteArray block(int(sizeof(AccountDatabase)), 'x'); // no terminator anywhere
        CBlockFields fields(block);
        fields.setInt32(CFG_OFFSET(AccountDatabase, rightCount), c.rights);
        fields.setInt32(CFG_OFFSET(AccountDatabase, groupCount), c.groups);
        fields.setInt32(CFG_OFFSET(AccountDatabase, userCount), c.users);
        // All slots are filled, so whichever record ends up last in the clamped list carries the
        // count under test.
        for (int g = 0; g < kMaxAccountGroups; ++g)
            fields.setInt32(CAccountDatabase::groupOffset(g) + CFG_OFFSET(GroupRecord, rightCount), c.groupRights);
        for (int u = 0; u < kMaxAccountUsers; ++u)
            fields.setInt32(CAccountDatabase::userOffset(u) + CFG_OFFSET(UserRecord, rightCount), c.groupRights);
        const CAccountDatabase accounts(block.constData(), static_cast<int>(block.size()));
        EXPECT_EQ(accounts.rights().size(), c.expectedRights);
        ASSERT_EQ(accounts.groups().size(), c.expectedGroups);
        ASSERT_EQ(accounts.users().size(), c.expectedUsers);
        // The negative row yields empty lists, on which last() must not be called.
        if (c.expectedGroups > 0) {
            EXPECT_EQ(accounts.groups().last().rights.size(), c.expectedGroupRights);
            // An unterminated name is its 32 bytes, not what follows them.
            EXPECT_EQ(accounts.groups().last().name, QString(32, QLatin1Char('x')));
            EXPECT_EQ(accounts.users().last().name, QString(32, QLatin1Char('x')));
            EXPECT_EQ(accounts.users().last().rights.size(), c.expectedGroupRights);
        }
    }
    // A block cut short reads what it holds and nothing past it.
    QByteArray shortBlock(CFG_OFFSET(AccountDatabase, groups) + 10, '\0');
    // The block ends ten bytes into the first group, at 6418, yet the count of 50 is within the
    // limit and is kept. Group 49 would start at 6408 + 49 * 6468 = 323340, far past the end, so
    // its name must read as empty.
    CBlockFields(shortBlock).setInt32(CFG_OFFSET(AccountDatabase, groupCount), 50);
    const CAccountDatabase cut(shortBlock.constData(), static_cast<int>(shortBlock.size()));
    EXPECT_EQ(cut.groups().size(), 50);
    EXPECT_TRUE(cut.groups().last().name.isEmpty());
    // A null pointer gives an empty database even when the length claims 100 bytes.
    EXPECT_TRUE(CAccountDatabase(nullptr, 100).users().isEmpty());
}

TEST(AccountRights, HundredKeysInTheirOrderAndUnknownKeysShownAsThemselves)
{
    const QStringList& keys = accountrights::keys();
    ASSERT_EQ(keys.size(), 100);
    EXPECT_EQ(keys.front(), QStringLiteral("Account"));
    EXPECT_EQ(keys.back(), QStringLiteral("ImExport"));
    // The order is not numeric here: 16 stands between 20 and 21. A missing key cannot pass by
    // accident, since indexOf would give -1 and the place after that, 0, belongs to "Account".
    EXPECT_EQ(keys.indexOf(QStringLiteral("Replay_16")), keys.indexOf(QStringLiteral("Replay_20")) + 1);
    EXPECT_EQ(keys.indexOf(QStringLiteral("Replay_21")), keys.indexOf(QStringLiteral("Replay_16")) + 1);
    EXPECT_EQ(keys.indexOf(QStringLiteral("Monitor_32")) - keys.indexOf(QStringLiteral("Monitor_01")), 31);
    const QStringList texts = accountrights::texts();
    ASSERT_EQ(texts.size(), 100);
    // Without a catalogue a key is its own text.
    EXPECT_EQ(accountrights::displayText(QStringLiteral("Backup"), keys, texts), QStringLiteral("Backup"));
    EXPECT_EQ(accountrights::displayText(QStringLiteral("IntelliSearch"), keys, texts),
              QStringLiteral("IntelliSearch"));
    // The texts are matched to the keys by position. Since keys and texts are equal without a
    // catalogue, only a list of different texts shows that the text is returned and not the key.
    EXPECT_EQ(accountrights::displayText(QStringLiteral("Backup"), keys, QStringList(100, QStringLiteral("B"))),
              QStringLiteral("B"));
}

TEST(AccountTexts, NamesAndFieldWidths)
{
    // An ampersand is refused only as the first character after leading spaces, while dots,
    // brackets, percent signs, quotes and backslashes are refused inside a name too. Blank names
    // fail, but a leading or inner space is accepted.
    const struct {
        const char* name;
        bool valid;
    } names[] = {
        {"op1", true},  {" op1", true},  {"a&b", true},   {"&op", false},       {" &op", false},
        {"", false},    {"   ", false},  {"a.b", false},  {"a[b", false},       {"a]b", false},
        {"a%b", false}, {"a\"b", false}, {"a\\b", false}, {"operator 2", true},
    };
    for (const auto& n : names)
        EXPECT_EQ(CUserManagerDialog::validName(QString::fromUtf8(n.name)), n.valid) << n.name;

    const QString three = QString::fromUtf8("\xe4\xb8\xad"); // three bytes in UTF-8
    // The limit is 31 bytes of UTF-8, not 31 characters. Ten three-byte characters and one letter
    // make 31 and fit; a second letter makes 32 and does not. Eleven such characters are already
    // 33 bytes.
    const struct {
        QString text;
        bool fits;
    } widths[] = {
        {QString(31, QLatin1Char('a')), true},
        {QString(32, QLatin1Char('a')), false},
        {three.repeated(10) + QLatin1Char('a'), true},
        {three.repeated(10) + QStringLiteral("ab"), false},
        {three.repeated(11), false},
    };
    for (const auto& w : widths)
        EXPECT_EQ(CUserManagerDialog::fitsField(w.text, QStringLiteral("Group")), w.fits) << w.text.toStdString();
}
