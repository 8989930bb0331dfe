/*
 * Runs the user account store on a SQLite file in a temporary folder and checks its result codes,
 * what it holds after a reload and how a password looks in the table. Each test has its own
 * folder, and most call readAllUsers first, after which an "admin" account exists. The tests about
 * saving open another store on the same folder, and SqlValue reads the table without going through
 * the store.
 */
#include "StoreTestUtil.h"

#include "base/util/TextUtils.h"
#include "storage/CUserInfoManager.h"

#include <gtest/gtest.h>

namespace {

Pelk_UserInfo User(const char* name, const char* password, int right = 3)
{
    Pelk_UserInfo user;
    CopyTextBounded(name, user.Name);
    CopyTextBounded(password, user.Password);
    user.Type = 1;
    user.Right = right;
    return user;
}

QString UsersDb(const QTemporaryDir& dir)
{
    return dir.path() + "/data/users/users.db";
}

} // namespace

TEST(UserStore, AdministratorIsCreatedOnceAndCanLogIn)
{
    QTemporaryDir dir;
    {
        // This scope closes the first store before the second opens, so what `again` sees can only
        // come from the file.
        CUserInfoManager store(dir.path());
        ASSERT_TRUE(store.readAllUsers());
        Pelk_UserInfo admin;
        ASSERT_TRUE(store.getUserInfoByName("admin", admin));
        EXPECT_EQ(admin.Type, 0);
        EXPECT_EQ(admin.Right, 65535);
        EXPECT_EQ(admin.accountKind, 0);
        EXPECT_STREQ(admin.Password, "tovek");
        EXPECT_EQ(store.checkPassword("admin", "tovek"), 1);
        EXPECT_TRUE(store.removeUser("admin"));
    }
    CUserInfoManager again(dir.path());
    ASSERT_TRUE(again.readAllUsers());
    EXPECT_EQ(again.userCount(), 0); // a removed administrator does not come back
    // With no row left, SqlValue never assigns its value and the QVariant stays invalid.
    EXPECT_FALSE(SqlValue(UsersDb(dir), "SELECT Password FROM Users").isValid());
}

TEST(UserStore, PasswordChecks)
{
    QTemporaryDir dir;
    CUserInfoManager store(dir.path());
    store.readAllUsers();
    struct Case {
        const char* name;
        const char* password;
        int expected;
    };
    // A wrong password for a known name gives -7, an unknown name -8. "Admin" gets -8, so names
    // are compared by case as well as passwords.
    const Case cases[] = {
        {"admin", "tovek", 1}, {"admin", "Tovek", -7}, {"admin", "", -7}, {"Admin", "tovek", -8}, {"nobody", "x", -8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.checkPassword(c.name, c.password), c.expected) << c.name << "/" << c.password;
    // 512 is one bit of the administrator's 65535; the result is the right asked for, not 1.
    EXPECT_EQ(store.checkRight("admin", 512), 512);
    EXPECT_EQ(store.checkRight("nobody", 1), -8);
}

TEST(UserStore, AddEditRemoveResults)
{
    QTemporaryDir dir;
    CUserInfoManager store(dir.path());
    store.readAllUsers();
    int anna = store.addUser(User("anna", "pw1"));
    int bert = store.addUser(User("bert", "pw2"));
    EXPECT_GT(anna, 0);
    EXPECT_EQ(bert, anna + 1);
    EXPECT_EQ(store.addUser(User("anna", "other")), 0);
    EXPECT_EQ(store.userCount(), 3);

    Pelk_UserInfo rename = User("bert", "pw9", 7);
    EXPECT_EQ(store.editUser(anna, rename), -2); // name held by another account
    Pelk_UserInfo changed = User("anna-maria", "pw9", 7);
    changed.Type = 0;
    EXPECT_EQ(store.editUser(anna, changed), 1);
    EXPECT_EQ(changed.Type, 1); // the type never changes
    Pelk_UserInfo ghost = User("ghost", "x");
    // Id 999 belongs to nobody, which gives 0, distinct from the -2 for a name already taken.
    EXPECT_EQ(store.editUser(999, ghost), 0);

    EXPECT_FALSE(store.removeUser("nobody"));
    EXPECT_TRUE(store.removeUser("bert"));
    EXPECT_FALSE(store.removeUserById(999));

    // `store` is still open here, so its changes must have reached the file without waiting for
    // its destructor.
    CUserInfoManager reloaded(dir.path());
    ASSERT_TRUE(reloaded.readAllUsers());
    Pelk_UserInfo out;
    ASSERT_TRUE(reloaded.getUserInfoByName("anna-maria", out));
    EXPECT_STREQ(out.Password, "pw9");
    EXPECT_EQ(out.Right, 7);
    EXPECT_FALSE(reloaded.getUserInfoByName("bert", out));
}

TEST(UserStore, TextsAndLongPasswordsRoundTrip)
{
    QTemporaryDir dir;
    // A quote could end an SQL literal, %1 could be taken as a QString::arg placeholder, and the
    // last name needs characters outside ASCII.
    const char* names[] = {"O'Neil", "50%1 %2", "Jürgen 李"};
    const char* longPassword = "this password is longer than thirty-two characters!";
    {
        CUserInfoManager store(dir.path());
        for (const char* name : names)
            ASSERT_GT(store.addUser(User(name, longPassword)), 0) << name;
    }
    CUserInfoManager store(dir.path());
    ASSERT_TRUE(store.readAllUsers());
    for (const char* name : names) {
        EXPECT_EQ(store.checkPassword(name, longPassword), 1) << name;
    }
    QString stored = SqlValue(UsersDb(dir), "SELECT Password FROM Users WHERE Name='O''Neil'").toString();
    EXPECT_FALSE(stored.contains("password"));
}

TEST(UserStore, WalkCopiesInIdOrder)
{
    QTemporaryDir dir;
    CUserInfoManager store(dir.path());
    store.readAllUsers();
    store.addUser(User("b", "1"));
    Pelk_UserInfo out;
    ASSERT_TRUE(store.getFirstUser(out));
    EXPECT_STREQ(out.Name, "admin");
    ASSERT_TRUE(store.getNextUser(out));
    EXPECT_STREQ(out.Name, "b");
    EXPECT_FALSE(store.getNextUser(out));
}
