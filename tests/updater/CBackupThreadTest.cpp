/*
 * Copies small installation trees made in a temporary folder and compares what arrives, entry by
 * entry. The tests use the copier in two ways: startBackup runs the walk in a thread, so they wait
 * for it before they read succeeded() and errorText(), while copyFolder does the same work in the
 * calling thread and returns the result. The fixture supplies the source and a target that lies
 * inside it, as in a real installation. The later tests make one entry fail and check what was
 * copied before it, that nothing was copied after it and which reason is reported.
 */
#include "CBackupThread.h"
#include "FileSizeLimit.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

// The target lies below the source, in its "backups" folder. A walk that did not leave that folder
// out would meet its own output. The temporary root is new for each test and is removed with the
// fixture.
class BackupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testApplication();
        ASSERT_TRUE(m_root.isValid());
        m_source = m_root.path() + QStringLiteral("/install");
        m_target = m_root.path() + QStringLiteral("/install/backups/20261212_120000");
        ASSERT_TRUE(QDir().mkpath(m_source));
        // The updater makes the backups folder before the walk creates the stamped one.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_target).absolutePath()));
    }

    // Creates a file below the source together with its parent folders. A failed assertion in here
    // ends only this helper, not the test that called it. The content reaches the disk when the
    // file object closes at the end.
    void write(const QString& relative, const QByteArray& content = "x")
    {
        const QString path = m_source + QLatin1Char('/') + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Every entry below `folder`, relative to it, hidden ones and links included.
    static QStringList tree(const QString& folder)
    {
        // The iterator gives no fixed order, so the list is sorted before it is compared. The
        // System filter is what makes links without a target appear, and links to folders are
        // listed but not entered.
        QStringList entries;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << QDir(folder).relativeFilePath(it.next());
        entries.sort();
        return entries;
    }

    QTemporaryDir m_root;
    QString m_source;
    QString m_target;
};

TEST_F(BackupFixture, CopiesTheTreeAndLeavesOutListedFolders)
{
    // Covers both sides of the filter. Folders named data, datas, updates, backups and backup are
    // left out at any depth, as the one below skin/dark/deep shows. Other names are copied,
    // including "Data" with its capital letter.
    write(QStringLiteral("Orvane"), "program");
    write(QStringLiteral("lib/libPelkClient.so"), "library");
    write(QStringLiteral("data/users/admin/map.xml"));
    write(QStringLiteral("datas/cache"));
    write(QStringLiteral("update")); // a file of a listed name is copied
    write(QStringLiteral("updates/20261212_110000/setup.run"));
    write(QStringLiteral("backups/20261201_090000/Orvane"));
    write(QStringLiteral("backup/old"));
    write(QStringLiteral("Data/kept")); // names compare case-sensitively
    write(QStringLiteral("skin/dark/deep/backup/skipped"));
    write(QStringLiteral("skin/dark/deep/style.ss"));
    write(QStringLiteral(".hidden")); // no hidden attribute here: a dot-file is part of the installation
    write(QStringLiteral(".config/settings.ini"));
    // Gives the program its execute permission, which the copy must keep; a restored program could
    // not start without it.
    QFile::setPermissions(m_source + QStringLiteral("/Orvane"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    CBackupThread backup;
    int finished = 0;
    // A direct connection runs the counter in the thread that emits the signal. A queued one would
    // need an event loop, which this test does not run, and the count would stay 0. The count is
    // read only after wait() has returned.
    QObject::connect(
        &backup, &CBackupThread::backupFinish, &backup, [&] { ++finished; }, Qt::DirectConnection);
    backup.startBackup(m_source, m_target);
    ASSERT_TRUE(backup.wait(60000));

    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(backup.succeeded()) << backup.errorText().toStdString();
    const QStringList expected{QStringLiteral(".config"),
                               QStringLiteral(".config/settings.ini"),
                               QStringLiteral(".hidden"),
                               QStringLiteral("Data"),
                               QStringLiteral("Data/kept"),
                               QStringLiteral("Orvane"),
                               QStringLiteral("lib"),
                               QStringLiteral("lib/libPelkClient.so"),
                               QStringLiteral("skin"),
                               QStringLiteral("skin/dark"),
                               QStringLiteral("skin/dark/deep"),
                               QStringLiteral("skin/dark/deep/style.ss"),
                               QStringLiteral("update")};
    // The whole lists are compared, so an entry too many fails as surely as a missing one.
    // Left-out folders must not even appear empty.
    EXPECT_EQ(tree(m_target), expected);
    QFile copied(m_target + QStringLiteral("/Orvane"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("program"));
    EXPECT_TRUE(copied.permissions() & QFileDevice::ExeOwner);
}

TEST_F(BackupFixture, CopiesLinksAsLinksWithoutFollowingThem)
{
    // The folder stands beside the installation, so its contents could reach the backup only
    // through the link.
    const QString outside = m_root.path() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/big")));
    QFile secret(outside + QStringLiteral("/big/file"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.close();
    write(QStringLiteral("lib/libx.so.1"), "library");
    // A relative link between neighbours, as libraries use them. Its text must stay relative, so
    // that the copied link leads to the copied library and not back to the source.
    ASSERT_EQ(::symlink("libx.so.1", QFile::encodeName(m_source + QStringLiteral("/lib/libx.so")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(m_source + QStringLiteral("/shared")).constData()),
              0);
    // A link without a target cannot be copied by opening it, and it must not stop the backup
    // either.
    ASSERT_EQ(::symlink("missing-target", QFile::encodeName(m_source + QStringLiteral("/dangling")).constData()), 0);

    CBackupThread backup;
    ASSERT_TRUE(backup.copyFolder(m_source, m_target, true)) << backup.errorText().toStdString();

    const struct {
        const char* name;
        QString target;
    } links[] = {{"lib/libx.so", QStringLiteral("libx.so.1")},
                 {"shared", outside},
                 {"dangling", QStringLiteral("missing-target")}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        const QString copy = m_target + QLatin1Char('/') + QLatin1String(link.name);
        // Asks for the link itself. A test for existence would follow it and answer false for the
        // dangling one.
        ASSERT_TRUE(QFileInfo(copy).isSymLink());
        char text[4096] = {};
        // Reads the stored text of the link, where Qt would give a resolved absolute path.
        // readlink adds no terminating zero, so the returned length decides how much of the buffer
        // is used.
        const ssize_t length = ::readlink(QFile::encodeName(copy).constData(), text, sizeof text - 1);
        ASSERT_GT(length, 0);
        EXPECT_EQ(QString::fromLocal8Bit(text, static_cast<int>(length)), link.target);
    }
}

// The progress counts "." and ".." as entries, so a folder with nothing in it reports 1 of 2 and 2
// of 2. The total is never 0 here, and the empty folder is still created in the copy.
TEST_F(BackupFixture, EmptyFolderReportsItsTwoDotEntries)
{
    const QString empty = m_root.path() + QStringLiteral("/empty");
    const QString copy = m_root.path() + QStringLiteral("/copy");
    ASSERT_TRUE(QDir().mkpath(empty));
    CBackupThread backup;
    std::vector<std::pair<qint64, qint64>> progress;
    QObject::connect(
        &backup, &CBackupThread::updateBackupProgress, &backup,
        [&](qint64 entry, qint64 count) { progress.emplace_back(entry, count); }, Qt::DirectConnection);
    ASSERT_TRUE(backup.copyFolder(empty, copy, true)) << backup.errorText().toStdString();
    const std::vector<std::pair<qint64, qint64>> expected{{1, 2}, {2, 2}};
    EXPECT_EQ(progress, expected);
    EXPECT_TRUE(QFileInfo(copy).isDir());
    EXPECT_TRUE(tree(copy).isEmpty());
}

TEST_F(BackupFixture, FailedEntryStopsTheWalkAndIsReported)
{
    // The names fix the order of the walk: a.txt is copied before b is reached, and c.txt would
    // come after it.
    write(QStringLiteral("a.txt"));
    write(QStringLiteral("b/inner.txt"));
    write(QStringLiteral("c.txt"));
    // Where the folder b must go, a file stands in the way.
    ASSERT_TRUE(QDir().mkpath(m_target));
    // A folder cannot be created where a file of the same name exists, so the copy of b fails, for
    // root as well.
    QFile blocker(m_target + QStringLiteral("/b"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    CBackupThread backup;
    int finished = 0;
    QObject::connect(
        &backup, &CBackupThread::backupFinish, &backup, [&] { ++finished; }, Qt::DirectConnection);
    backup.startBackup(m_source, m_target);
    ASSERT_TRUE(backup.wait(60000));

    // The finish signal comes once after a failure too. It says only that the walk has ended;
    // succeeded() tells how.
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(backup.succeeded());
    EXPECT_TRUE(backup.errorText().contains(QStringLiteral("/b"))) << backup.errorText().toStdString();
    // What was copied before the failure stays in the target, so a failed backup is a partial one
    // and not an empty folder.
    EXPECT_TRUE(QFileInfo::exists(m_target + QStringLiteral("/a.txt")));
    EXPECT_FALSE(QFileInfo::exists(m_target + QStringLiteral("/c.txt")));
}

// A disk that fills during the backup: the operator is asked whether to install without a whole
// backup, and must read the system's reason (a full disk) rather than a bare "cannot be copied".
TEST_F(BackupFixture, AFileThatCannotGrowNamesTheSystemsReason)
{
    write(QStringLiteral("a.txt"));
    // Three times the limit set below, while the other two files hold one byte each and fit
    // easily.
    write(QStringLiteral("lib/libOrvaneGui.so"), QByteArray(300000, 'g'));
    write(QStringLiteral("z.txt"));

    CBackupThread backup;
    {
        // The wait stays inside this block so that the limit lasts as long as the thread is
        // copying. Leaving the block earlier would end the limit's object while the large file may
        // still be being written.
        const FileSizeLimit full(100000);
        ASSERT_TRUE(full.Set());
        backup.startBackup(m_source, m_target);
        ASSERT_TRUE(backup.wait(60000));
    }

    EXPECT_FALSE(backup.succeeded());
    // The message names the source file and ends in the system's own text for EFBIG, the error of
    // a write past the size limit. That text is fetched at run time, because it depends on the
    // system and its language.
    const QString expected = QStringLiteral("The file \"%1/lib/libOrvaneGui.so\" cannot be copied: %2")
                                 .arg(m_source, QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(backup.errorText().toStdString(), expected.toStdString());
    EXPECT_TRUE(QFileInfo::exists(m_target + QStringLiteral("/a.txt")));
    // The cut copy is not left to take room a restore would count on; the walk ends there.
    EXPECT_FALSE(QFileInfo::exists(m_target + QStringLiteral("/lib/libOrvaneGui.so")));
    EXPECT_FALSE(QFileInfo::exists(m_target + QStringLiteral("/z.txt")));
}

TEST_F(BackupFixture, UnreadableFileStopsTheWalk)
{
    // Root may read a file whatever its permissions are, so the failure this test needs would not
    // occur.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    write(QStringLiteral("a.txt"));
    write(QStringLiteral("b.txt"));
    write(QStringLiteral("c.txt"));
    // Only the permission to write is left, so opening b.txt for reading fails while its name is
    // still listed.
    QFile::setPermissions(m_source + QStringLiteral("/b.txt"), QFileDevice::WriteOwner);

    CBackupThread backup;
    EXPECT_FALSE(backup.copyFolder(m_source, m_target, true));
    EXPECT_TRUE(backup.errorText().contains(QStringLiteral("b.txt")));
    // As with the blocked folder, the file before the failure is there and the one after it was
    // never reached.
    EXPECT_TRUE(QFileInfo::exists(m_target + QStringLiteral("/a.txt")));
    EXPECT_FALSE(QFileInfo::exists(m_target + QStringLiteral("/c.txt")));
}

} // namespace
