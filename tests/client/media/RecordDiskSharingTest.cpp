// Two desktop users on one record disk, each in a process of its own as on a shared machine: each
// records into a folder only it can enter, neither reads the other's recordings, and each one's
// start-up recovery files only its own, the older layout's among them. Needs root, to be the two
// users.
#include "media/CRealSession.h"
#include "exports/ClientLifecycle.h"
#include "media/CRecordFileRecovery.h"
#include "media/RecordDisk.h"

#include "base/settings/CDataFile.h"
#include "storage/CStorageManager.h"

#include "IndexedRecordings.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kFirstUser = 4242;
constexpr uid_t kSecondUser = 4243;
constexpr int kFailed = 1;

// Runs `work` as the user `uid` in a child process; 0 when every check there held (the child
// names what failed on its error output).
int AsUser(uid_t uid, const std::function<bool()>& work)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        ::_exit(work() ? 0 : kFailed);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Every step runs, a failed one hiding none after it, and all must hold.
bool All(std::initializer_list<bool> held)
{
    return std::all_of(held.begin(), held.end(), [](bool step) { return step; });
}

bool Check(bool held, const char* what)
{
    if (!held)
        std::fprintf(stderr, "uid %u: %s\n", static_cast<unsigned>(::geteuid()), what);
    return held;
}

struct Mode {
    uid_t owner = 0;
    mode_t bits = 0;
};

Mode ModeOf(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {static_cast<uid_t>(-1), 0};
    return {info.st_uid, static_cast<mode_t>(info.st_mode & 07777)};
}

// What the recorder does for a recording of window `wnd` into this user's folder of the disk:
// the session makes the folders (and then finds no camera to record), the recording file is made
// as the recorder makes it and filled as a stream would fill it.
bool Record(const QString& disk, int wnd, const QString& name)
{
    CRealSession session(1, 0, wnd - 1, MonitorParts().session);
    session.StartRecord(record_disk::RecordPathOf(disk));
    const QString path = QStringLiteral("%1/%2/%3").arg(record_disk::RecordPathOf(disk)).arg(wnd).arg(name);
    if (!Check(CDataFile::CreateOwnerOnly(path), "a recording file cannot be made in the own folder"))
        return false;
    QFile file(path);
    return Check(file.open(QIODevice::WriteOnly) && file.write(QByteArray(50000, 'x')) == 50000,
                 "a recording cannot be written");
}

bool CannotRead(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    return fd < 0;
}

// The user's start-up recovery over the disk, into the user's own index in `data`: what it
// filed, by window.
bool RecoversOnly(const QString& disk, const QString& data, const std::map<int, QStringList>& expected)
{
    CStorageManager store(data, RecordPlans());
    const qint64 before = QDateTime::currentMSecsSinceEpoch() + 100000;
    CRecordFileRecovery::Run(record_disk::RecordPathOf(disk), before, store);
    CRecordFileRecovery::Run(record_disk::SharedRecordPathOf(disk), before, store);
    bool held = true;
    for (int wnd = 1; wnd <= 8; ++wnd) {
        const auto it = expected.find(wnd);
        const QStringList paths = IndexedPaths(store, wnd - 1);
        if (paths != (it == expected.end() ? QStringList() : it->second)) {
            std::fprintf(stderr, "uid %u, window %d filed: %s\n", static_cast<unsigned>(::geteuid()), wnd,
                         qPrintable(paths.join(QLatin1Char(' '))));
            held = false;
        }
    }
    return held;
}

TEST(RecordDiskSharing, TwoDesktopUsersRecordOnOneDiskAndNeitherReadsNorFilesTheOthers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run as two desktop users";
    QTemporaryDir disk;
    QTemporaryDir firstData;
    QTemporaryDir secondData;
    ASSERT_TRUE(disk.isValid() && firstData.isValid() && secondData.isValid());
    const QString root = disk.path();
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(firstData.path()).constData(), kFirstUser, kFirstUser), 0);
    ASSERT_EQ(::chown(QFile::encodeName(secondData.path()).constData(), kSecondUser, kSecondUser), 0);

    // The first user recorded with the older layout: "Records" and its window folders its own and
    // open to reading.
    const QString shared = record_disk::SharedRecordPathOf(root);
    const QString old = shared + QStringLiteral("/7/20240517120000000.h264");
    ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/7")));
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(50000, 'o'));
    }
    for (const QString& path : {shared, shared + QStringLiteral("/7"), old}) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), path == old ? 0644 : 0755), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kFirstUser, kFirstUser), 0);
    }

    // While "Records" is the first user's alone, the second is refused the disk and makes nothing.
    EXPECT_EQ(AsUser(kSecondUser,
                     [&] {
                         const bool refused = Check(record_disk::WhyNotRecordOn(root) == record_disk::kRecordsClosed,
                                                    "the closed disk is offered");
                         CRealSession session(1, 0, 0, MonitorParts().session);
                         session.StartRecord(record_disk::RecordPathOf(root));
                         return refused
                             && Check(!QFileInfo::exists(record_disk::RecordPathOf(root)), "a folder was made");
                     }),
              0);

    const QString firstFolder = shared + QStringLiteral("/u%1").arg(kFirstUser);
    const QString secondFolder = shared + QStringLiteral("/u%1").arg(kSecondUser);
    const QString firstRecording = firstFolder + QStringLiteral("/1/20240517134530000.h264");
    const QString secondRecording = secondFolder + QStringLiteral("/1/20240517140000000.h264");
    const QString secondOtherWindow = secondFolder + QStringLiteral("/3/20240517150000000.h264");

    // The first user starts the new version and records: "Records" opens to all as /tmp is.
    EXPECT_EQ(AsUser(kFirstUser, [&] { return Record(root, 1, QStringLiteral("20240517134530000.h264")); }), 0);
    // Now the second records too, and cannot read the first user's recordings or list its folder.
    EXPECT_EQ(AsUser(kSecondUser,
                     [&] {
                         return All({Check(record_disk::WhyNotRecordOn(root) == record_disk::kMayRecord,
                                           "the shared disk is refused"),
                                     Record(root, 1, QStringLiteral("20240517140000000.h264")),
                                     Record(root, 3, QStringLiteral("20240517150000000.h264")),
                                     Check(CannotRead(firstRecording), "the other user's recording is readable"),
                                     Check(CannotRead(firstFolder), "the other user's folder can be listed")});
                     }),
              0);
    EXPECT_EQ(AsUser(kFirstUser,
                     [&] {
                         return All({Check(CannotRead(secondRecording), "the other user's recording is readable"),
                                     Check(CannotRead(secondFolder), "the other user's folder can be listed")});
                     }),
              0);

    const struct {
        QString path;
        uid_t owner;
        mode_t bits;
    } expected[] = {
        {shared, kFirstUser, 01777},
        {firstFolder, kFirstUser, 0700},
        {firstFolder + QStringLiteral("/1"), kFirstUser, 0700},
        {firstRecording, kFirstUser, 0600},
        {secondFolder, kSecondUser, 0700},
        {secondFolder + QStringLiteral("/1"), kSecondUser, 0700},
        {secondFolder + QStringLiteral("/3"), kSecondUser, 0700},
        {secondRecording, kSecondUser, 0600},
        {secondOtherWindow, kSecondUser, 0600},
    };
    for (const auto& e : expected) {
        const Mode mode = ModeOf(e.path);
        EXPECT_EQ(mode.owner, e.owner) << qPrintable(e.path);
        EXPECT_EQ(mode.bits, e.bits) << qPrintable(e.path) << " has mode " << std::oct << mode.bits;
    }

    // Each user's start-up recovery files its own recordings, the older layout's too, and
    // nothing of the other's.
    EXPECT_EQ(AsUser(kFirstUser,
                     [&] {
                         return RecoversOnly(root, firstData.path(), {{1, {firstRecording}}, {7, {old}}});
                     }),
              0);
    EXPECT_EQ(
        AsUser(kSecondUser,
               [&] {
                   return RecoversOnly(root, secondData.path(), {{1, {secondRecording}}, {3, {secondOtherWindow}}});
               }),
        0);
}

// A user's folder someone else put in its place in the shared "Records" (a link to elsewhere, or
// another user's folder under this user's name) is never recorded into, and the disk is refused.
TEST(RecordDiskSharing, AFolderPlantedUnderThisUsersNameIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run as two desktop users";
    QTemporaryDir disk;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(disk.isValid() && elsewhere.isValid());
    const QString root = disk.path();
    // A disk the administrator opened to the desktop users.
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0777), 0);
    const QString shared = record_disk::SharedRecordPathOf(root);
    const QString planted = shared + QStringLiteral("/u%1").arg(kSecondUser);
    ASSERT_EQ(AsUser(kFirstUser,
                     [&] {
                         return Check(record_disk::MakeRecordPath(record_disk::RecordPathOf(root)),
                                      "the free disk is refused");
                     }),
              0);
    for (const bool link : {true, false}) {
        QFile::remove(planted);
        QDir(planted).removeRecursively();
        ASSERT_EQ(AsUser(kFirstUser,
                         [&] {
                             return link
                                 ? QFile::link(elsewhere.path(), planted)
                                 : QDir().mkdir(planted) && QFile::setPermissions(planted, QFile::Permissions(0x7777));
                         }),
                  0);
        EXPECT_EQ(AsUser(kSecondUser,
                         [&] {
                             const bool refused =
                                 Check(record_disk::WhyNotRecordOn(root)
                                           == (link ? record_disk::kOwnFolderLink : record_disk::kOwnFolderOthers),
                                       "the disk is offered, or refused for another reason");
                             CRealSession session(1, 0, 0, MonitorParts().session);
                             session.StartRecord(record_disk::RecordPathOf(root));
                             return refused
                                 & Check(!record_disk::MakeRecordPath(record_disk::RecordPathOf(root)),
                                         "the planted folder is taken");
                         }),
                  0)
            << (link ? "a link" : "a folder of another user");
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << "recorded through a link";
        EXPECT_FALSE(QFileInfo::exists(planted + QStringLiteral("/1")));
    }
}

} // namespace
