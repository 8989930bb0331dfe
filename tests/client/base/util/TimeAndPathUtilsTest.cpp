/*
 * Checks the time conversions, directory creation, semaphore draining, relative paths and log
 * appends of the base utilities against fixed expected values. The time tests that depend on a
 * zone first construct a ScopedTimeZone, because local time is derived from the process-wide TZ
 * variable. It must outlive the conversions in its test, and its destructor puts the earlier zone
 * back for the tests that follow. The file tests work inside a QTemporaryDir, which deletes its
 * contents when it goes out of scope.
 */
#include "base/util/PathUtils.h"
#include "base/util/TimeUtils.h"

#include "FileMode.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Runs the test body in a given time zone and restores the previous one.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* zone)
    {
        // getenv may return a pointer into the environment that setenv invalidates, so the value
        // is copied into m_old before TZ is replaced.
        const char* old = std::getenv("TZ");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        setenv("TZ", zone, 1);
        // Changing TZ alone is not enough: tzset makes the C library reread it, and localtime_r is
        // not required to do so itself.
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_hadOld)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells an unset TZ from an empty one. The destructor must unset the variable in the first
    // case, since an empty TZ is a setting of its own.
    bool m_hadOld = false;
    std::string m_old;
};

DateTimeFields Fields(int year, int month, int day, int hour, int minute, int second)
{
    DateTimeFields f;
    f.year = year;
    f.month = month;
    f.day = day;
    f.hour = hour;
    f.minute = minute;
    f.second = second;
    return f;
}

// Uses EXPECT rather than ASSERT so that one run reports every differing field. The spare member
// is not compared.
void ExpectFields(const DateTimeFields& f, int year, int month, int day, int hour, int minute, int second)
{
    EXPECT_EQ(f.year, year);
    EXPECT_EQ(f.month, month);
    EXPECT_EQ(f.day, day);
    EXPECT_EQ(f.hour, hour);
    EXPECT_EQ(f.minute, minute);
    EXPECT_EQ(f.second, second);
}

TEST(TimeUtils, ConvertsBothWaysInUtc)
{
    ScopedTimeZone zone("UTC0");
    const DateTimeFields f = Fields(2017, 2, 28, 10, 0, 0);
    EXPECT_EQ(TimeFromDateTime(f), 1488276000);
    DateTimeFields back;
    // A marker value that shows whether the conversion overwrites a member it does not own.
    back.spare = 77;
    ASSERT_TRUE(DateTimeFromTime(&back, 1488276000));
    ExpectFields(back, 2017, 2, 28, 10, 0, 0);
    EXPECT_EQ(back.spare, 77); // never touched
}

TEST(TimeUtils, NextDayCrossesMonthAndLeapDay)
{
    ScopedTimeZone zone("UTC0");
    struct Case {
        DateTimeFields from;
        DateTimeFields to;
    };
    // The time of day must survive the step. 28 February leads to 1 March in 2017 but to the 29th
    // in the leap year 2016, and 31 December also advances the year.
    const Case cases[] = {
        {Fields(2017, 2, 28, 10, 0, 0), Fields(2017, 3, 1, 10, 0, 0)},
        {Fields(2016, 2, 28, 23, 59, 59), Fields(2016, 2, 29, 23, 59, 59)},
        {Fields(2016, 12, 31, 0, 0, 0), Fields(2017, 1, 1, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        DateTimeFields to;
        ASSERT_EQ(NextDay(c.from, &to), 0);
        ExpectFields(to, c.to.year, c.to.month, c.to.day, c.to.hour, c.to.minute, c.to.second);
    }
}

TEST(TimeUtils, SummerLocalTimeConvertsToTheRightInstant)
{
    // Central Europe, summer: 12:00 local is 10:00 UTC.
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // The conversion has to work out daylight saving from the date. Taking noon as winter time
    // (UTC+1) would give 1593601200, one hour too late.
    const int64_t t = TimeFromDateTime(Fields(2020, 7, 1, 12, 0, 0));
    EXPECT_EQ(t, 1593597600);
    DateTimeFields back;
    ASSERT_TRUE(DateTimeFromTime(&back, t));
    ExpectFields(back, 2020, 7, 1, 12, 0, 0);
}

TEST(PathUtils, MakeDirPathCreatesEveryMissingLevel)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const std::string base = QDir(root.path()).absolutePath().toStdString();
    EXPECT_TRUE(MakeDirPath(base + "/a/b/c"));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(base + "/a/b/c")).isDir());
    EXPECT_TRUE(MakeDirPath(base + "\\x\\y\\")); // separators of the other kind
    // Looking the result up with forward slashes proves that the backslashes became directory
    // levels; on POSIX systems they could otherwise be part of a single name.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(base + "/x/y")).isDir());
    EXPECT_TRUE(MakeDirPath(base + "/a/b/c")); // already there
}

TEST(PathUtils, MakeDirPathReportsALevelItCannotCreate)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A regular file stands where a directory level is needed, so nothing can be created beneath
    // it.
    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(MakeDirPath(root.filePath(QStringLiteral("file/sub")).toStdString()));
    EXPECT_FALSE(MakeDirPath(""));
    // A single name of 5000 characters exceeds the usual 255-byte limit for a file name.
    EXPECT_FALSE(MakeDirPath(std::string(5000, 'a')));
}

TEST(PathUtils, DrainSemaphoreTakesWhatIsAvailable)
{
    QSemaphore semaphore(3);
    EXPECT_TRUE(DrainSemaphore(semaphore));
    EXPECT_EQ(semaphore.available(), 0);
    // Draining an empty semaphore must succeed at once; an unconditional acquire would hang here.
    EXPECT_TRUE(DrainSemaphore(semaphore));
}

TEST(TimeUtils, LocalTimeAndMakeTimeAreInverse)
{
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        int64_t time;
        int year, month, day, hour;
    };
    // Winter and summer time, and an instant past 2038.
    const Case cases[] = {{1488276000, 2017, 2, 28, 11}, {1593597600, 2020, 7, 1, 12}, {4102444800, 2100, 1, 1, 1}};
    for (const Case& c : cases) {
        std::tm local{};
        ASSERT_TRUE(LocalTime(c.time, &local));
        EXPECT_EQ(local.tm_year + 1900, c.year);
        EXPECT_EQ(local.tm_mon + 1, c.month);
        EXPECT_EQ(local.tm_mday, c.day);
        EXPECT_EQ(local.tm_hour, c.hour);
        // Comes after the field checks because MakeTime can rewrite the struct it is given, as the
        // case below shows.
        EXPECT_EQ(MakeTime(&local), c.time);
    }
    // MakeTime normalises: 31 February is 3 March (2017 is no leap year).
    std::tm odd{};
    // tm_year counts from 1900 and tm_mon from 0, so this is February 2017. Its 28 days leave 31 -
    // 28 = 3, hence 3 March. The -1 in tm_isdst leaves daylight saving to the library.
    odd.tm_year = 117;
    odd.tm_mon = 1;
    odd.tm_mday = 31;
    odd.tm_hour = 12;
    odd.tm_isdst = -1;
    EXPECT_NE(MakeTime(&odd), -1);
    EXPECT_EQ(odd.tm_mon, 2);
    EXPECT_EQ(odd.tm_mday, 3);
    EXPECT_FALSE(LocalTime(0, nullptr));
    EXPECT_EQ(MakeTime(nullptr), -1);
}

TEST(PathUtils, PathFromAppParentIsRelativeToTheProgramFolder)
{
    struct Case {
        const char* program;
        const char* path;
        const char* expected;
    };
    // The program folder's parent is cut from the front of the path and ".." put in its place: for
    // /opt/orvane/bin the parent is /opt/orvane, so /opt/orvane/data/users becomes ../data/users.
    // A path outside the parent keeps all its parts after "../".
    const Case cases[] = {
        {"/opt/orvane/bin", "/opt/orvane/data/users", "../data/users"},
        {"/opt/orvane/bin/", "/opt/orvane/bin/config.ini", "../bin/config.ini"},
        {"/opt/orvane/bin", "/opt/orvane", ".."},
        {"/opt/orvane/bin", "/opt/Orvane/data", "../opt/Orvane/data"}, // case-sensitive: not inside
        {"/bin", "/var/x", "../var/x"},                                // the root is removed as nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathFromAppParent(QString::fromUtf8(c.path), QString::fromUtf8(c.program)),
                  QString::fromUtf8(c.expected))
            << c.program << " " << c.path;
}

// Appends to a log go to the file its path names at the moment, even when the file was
// removed, moved away or opened up by someone else between two appends.
TEST(PathUtils, AppendFollowsTheFileThePathNames)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("device.log"));
    // The "<missing>" result keeps a file that cannot be opened distinct from an empty one.
    const auto read = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };

    ASSERT_TRUE(AppendToOwnerOnlyFile(path, "a"));
    ASSERT_TRUE(AppendToOwnerOnlyFile(path, "b"));
    EXPECT_EQ(read(path), QByteArray("ab"));

    // A handle kept open from the earlier appends would still write to the removed file, so "c"
    // would never appear under this path.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(AppendToOwnerOnlyFile(path, "c"));
    EXPECT_EQ(read(path), QByteArray("c"));

    const QString moved = path + QStringLiteral(".old");
    // An open handle follows a renamed file, so a stale one would add "d" to the moved log.
    ASSERT_TRUE(QFile::rename(path, moved));
    ASSERT_TRUE(AppendToOwnerOnlyFile(path, "d"));
    EXPECT_EQ(read(path), QByteArray("d"));
    EXPECT_EQ(read(moved), QByteArray("c"));

    // Read access for others must be withdrawn by the next append, without losing the "d" already
    // there.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    ASSERT_TRUE(AppendToOwnerOnlyFile(path, "e"));
    EXPECT_EQ(read(path), QByteArray("de"));
    EXPECT_EQ(FileMode(path), 0600);

    // Rotation moves the full file aside and starts an empty one.
    ASSERT_TRUE(AppendToOwnerOnlyFile(path, "fgh", 4));
    // The file held 2 bytes and 3 more would pass the limit of 4, so "de" moves to the .1 file
    // first and the new text is kept whole.
    EXPECT_EQ(read(path), QByteArray("fgh"));
    EXPECT_EQ(read(path + QStringLiteral(".1")), QByteArray("de"));

    // More files than are kept open at once: each still gets its own lines.
    for (int round = 0; round < 2; ++round) {
        // Visiting all six files before returning to the first makes the second round reach files
        // whose handles may have been given up meanwhile. File 3 must end as "33".
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(AppendToOwnerOnlyFile(folder.filePath(QStringLiteral("f%1").arg(i)), QByteArray::number(i)));
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(read(folder.filePath(QStringLiteral("f%1").arg(i))), QByteArray::number(i).repeated(2)) << i;
}

} // namespace
