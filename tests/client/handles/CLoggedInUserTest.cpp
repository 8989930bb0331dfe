/*
 * Checks how a login maps a user name and account kind to a data folder, which names are refused,
 * and what a refused or cleared login leaves behind. Expected paths are built from the fixture's
 * temporary base folder. The account kind is read through a static call and not from the object,
 * so the fixture clears the login after each test to keep one login from showing in the next.
 */
#include "handles/CLoggedInUser.h"
#include "base/util/TextUtils.h"

#include "CTempBaseFolder.h"

#include <gtest/gtest.h>

namespace {

Pelk_UserInfo User(const char* name, int accountKind)
{
    Pelk_UserInfo user;
    CopyTextBounded(name, user.Name);
    user.accountKind = accountKind;
    return user;
}

class LoggedInUser : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without a usable
    // base folder.
    void SetUp() override { ASSERT_TRUE(m_base.IsValid()); }
    void TearDown() override { m_state.Clear(); }

    // Declared before the login state, so it is constructed first and destroyed last.
    CTempBaseFolder m_base;
    CLoggedInUser m_state;
};

TEST_F(LoggedInUser, BeforeLoginEverythingIsEmpty)
{
    EXPECT_EQ(CLoggedInUser::CurrentAccountKind(), 0);
    EXPECT_TRUE(m_state.DataDir().isEmpty());
    EXPECT_EQ(m_state.User().ID, 0);
    EXPECT_EQ(FieldLength(m_state.User().Name), 0u);
    EXPECT_EQ(m_state.GetProcessRole(), 0);
}

TEST_F(LoggedInUser, DataFolderFollowsTheAccountKind)
{
    struct Case {
        int kind;
        QString folder;
    };
    // Kind 2 has no folder, yet SetUser still succeeds and stores the kind: an empty folder alone
    // does not mean the login was refused.
    const Case cases[] = {
        {0, m_base.FilePath(QStringLiteral("data/users/anna"))},
        {1, m_base.FilePath(QStringLiteral("data/cloudusers/anna"))},
        {2, QString()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_state.SetUser(User("anna", c.kind)));
        EXPECT_EQ(m_state.DataDir(), c.folder) << c.kind;
        EXPECT_EQ(CLoggedInUser::CurrentAccountKind(), c.kind);
        EXPECT_EQ(FieldText(m_state.User().Name), QStringLiteral("anna"));
    }
}

TEST_F(LoggedInUser, NamesThatWouldLeaveOrHideInTheFolderAreRefused)
{
    struct Case {
        const char* name;
        bool safe;
    };
    // A single inner dot passes ("a.b"), but a leading dot or two dots in a row do not, even where
    // ".." is no path component of its own, as in "a..b".
    const Case cases[] = {
        {"anna", true},       {"J\xC3\xBCrgen M\xC3\xBCller", true},
        {"admin2", true},     {"a.b", true},
        {"", false},          {".", false},
        {"..", false},        {".hidden", false},
        {"a/b", false},       {"a\\b", false},
        {"../etc", false},    {"a..b", false},
        {"tab\there", false}, {"line\nfeed", false},
        {"del\x7f", false},   {"c1\xC2\x85", false}, // U+0085, a C1 control
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CLoggedInUser::IsSafeUserName(QString::fromUtf8(c.name)), c.safe) << c.name;
        EXPECT_EQ(CLoggedInUser::DataFolderFor(User(c.name, 0)).isEmpty(), !c.safe) << c.name;
    }
}

TEST_F(LoggedInUser, RefusedNameLeavesTheEarlierLoginInPlace)
{
    ASSERT_TRUE(m_state.SetUser(User("anna", 1)));
    // Name and kind both differ from the first login, so a partly applied change would show in the
    // folder or in the kind.
    EXPECT_FALSE(m_state.SetUser(User("../anna", 0)));
    EXPECT_EQ(m_state.DataDir(), m_base.FilePath(QStringLiteral("data/cloudusers/anna")));
    EXPECT_EQ(CLoggedInUser::CurrentAccountKind(), 1);
    m_state.Clear();
    EXPECT_EQ(CLoggedInUser::CurrentAccountKind(), 0);
    EXPECT_TRUE(m_state.DataDir().isEmpty());
}

TEST_F(LoggedInUser, ProcessRoleIsKept)
{
    m_state.SetProcessRole(CLoggedInUser::RecordingProcess);
    EXPECT_EQ(m_state.GetProcessRole(), 1);
}

} // namespace
