/*
 * Checks that an instance can be claimed by one holder at a time for each user and base folder.
 * Most tests make a pair of keys, let a first party claim them, and watch tryClaim refuse a second
 * until the first gives up, quits, is killed or is destroyed. The first party is an object in this
 * process or a separate holder process, and a stranger's shared memory segment must not count as
 * one. Other tests steer XDG_RUNTIME_DIR and TMPDIR to see where the lock files go; these
 * variables belong to the whole process, so a scope guard puts them back.
 */
#include "CSingleInstance.h"
#include "InstanceHolderProcess.h"
#include "SingleInstanceKeys.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <sys/ipc.h>
#include <sys/stat.h>
#include <sys/shm.h>
#include <unistd.h>

namespace {

// Sets an environment variable for one scope.
class EnvironmentGuard
{
public:
    // The old value is read in the initializer list, before the body overwrites it.
    EnvironmentGuard(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the callers pass literals.
    const char* m_name;
    QByteArray m_old;
    // qgetenv gives an empty array both for an empty variable and for an unset one; this flag
    // tells them apart when restoring.
    bool m_had;
};

// A System V shared memory segment that some other program holds on the key this Qt's
// QSharedMemory makes of `name`: a key file in the temporary folder, and ftok's key of it,
// which keeps 16 bits of the file's inode. A file of another user that gets a freed inode
// back lands on the same key.
class ForeignSegment
{
public:
    // Rebuilds the key file's name: the letters of `name`, then the SHA-1 of all of it in hex.
    // "Ab-1" gives "qipc_sharedmemory_Ab" followed by 40 digits.
    explicit ForeignSegment(const QString& name)
    {
        QString file = QStringLiteral("qipc_sharedmemory_");
        for (const QChar ch : name)
            if ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
                || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')))
                file += ch;
        // The letters alone would be the same for two names that differ only in digits, such as a
        // user number; the hash keeps them apart.
        file += QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex());
        m_keyFile = QDir::tempPath() + QLatin1Char('/') + file;
        // ftok needs a file that exists, so opening it for writing creates it; the temporary QFile
        // closes it again at once.
        QFile(m_keyFile).open(QIODevice::WriteOnly);
        const key_t key = ::ftok(QFile::encodeName(m_keyFile).constData(), 'Q');
        // IPC_EXCL makes this fail if the key is taken, so an m_id of 0 or more means a segment
        // made here, which the destructor may remove.
        m_id = ::shmget(key, 8, IPC_CREAT | IPC_EXCL | 0600);
        if (m_id >= 0)
            m_address = ::shmat(m_id, nullptr, SHM_RDONLY);
    }
    ~ForeignSegment()
    {
        // shmat reports failure as -1 cast to a pointer, while null means it was not called;
        // neither may be detached.
        if (m_address != reinterpret_cast<void*>(-1) && m_address)
            ::shmdt(m_address);
        // A System V segment outlives its process unless it is removed.
        if (m_id >= 0)
            ::shmctl(m_id, IPC_RMID, nullptr);
        QFile::remove(m_keyFile);
    }
    bool held() const { return m_id >= 0 && m_address && m_address != reinterpret_cast<void*>(-1); }

private:
    QString m_keyFile;
    int m_id = -1;
    void* m_address = nullptr;
};

TEST(SingleInstanceKeys, AreScopedByUserAndBaseFolder)
{
    const QString uid = QString::number(::getuid());
    const SingleInstanceKeys keys = singleInstanceKeys(QStringLiteral("Orvane"), QStringLiteral("/srv/orvane"));
    EXPECT_TRUE(keys.guardKey.startsWith(QStringLiteral("Orvane-") + uid + QLatin1Char('-')));
    EXPECT_TRUE(keys.instanceKey.startsWith(QStringLiteral("SystemObject-") + uid + QLatin1Char('-')));

    struct Case {
        const char* name;
        QString application;
        QString base;
        bool same;
    };
    // The base folder must be compared in a normal form: "/srv/orvane/" and "/srv/./orvane" have
    // to give the keys of "/srv/orvane", while "/srv/orvane2" must change both keys.
    const Case cases[] = {
        {"same folder spelt with a trailing slash", QStringLiteral("Orvane"), QStringLiteral("/srv/orvane/"), true},
        {"same folder spelt with a dot", QStringLiteral("Orvane"), QStringLiteral("/srv/./orvane"), true},
        {"another base folder", QStringLiteral("Orvane"), QStringLiteral("/srv/orvane2"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SingleInstanceKeys other = singleInstanceKeys(c.application, c.base);
        EXPECT_EQ(other.guardKey == keys.guardKey, c.same);
        EXPECT_EQ(other.instanceKey == keys.instanceKey, c.same);
    }
}

TEST(SingleInstance, ACopyOnAnotherBaseFolderIsNotRefused)
{
    testApplication();
    // The process number keeps test runs going on at the same time from refusing each other.
    const QString tag = QStringLiteral("KestrupTest-%1").arg(QCoreApplication::applicationPid());
    const SingleInstanceKeys held = singleInstanceKeys(tag, QStringLiteral("/tmp/") + tag + QStringLiteral("-a"));
    InstanceHolderProcess holder(held);
    // Without the wait, sameFolder could claim before the other process does.
    ASSERT_TRUE(holder.waitUntilHeld());

    CSingleInstance sameFolder(held);
    EXPECT_FALSE(sameFolder.tryClaim());
    // Differs from the held keys only in the base folder, "-b" instead of "-a".
    CSingleInstance otherFolder(singleInstanceKeys(tag, QStringLiteral("/tmp/") + tag + QStringLiteral("-b")));
    EXPECT_TRUE(otherFolder.tryClaim());
}

// No runtime folder, and another user's folder (or anything not private) at our name in the
// temporary folder: the guard must still hold, in the base folder, for Orvane and Kestrup alike.
TEST(SingleInstance, AForeignFolderAtOurTemporaryNameMovesTheLocksIntoTheBaseFolder)
{
    testApplication();
    QTemporaryDir temporary;
    QTemporaryDir base;
    ASSERT_TRUE(temporary.isValid() && base.isValid());
    const QString taken = temporary.filePath(QStringLiteral("orvane-%1").arg(::geteuid()));
    ASSERT_TRUE(QDir().mkpath(taken));
    // Another user's folder: a folder of another owner, or one open to others.
    const bool root = ::geteuid() == 0;
    // Only root can give a folder away. For another user the mode 0777 below is what makes it
    // unfit.
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), 4242, 4242), 0);
    }
    // Set explicitly because the umask limits the mode mkpath gives.
    ASSERT_EQ(::chmod(QFile::encodeName(taken).constData(), 0777), 0);
    EnvironmentGuard noRuntime("XDG_RUNTIME_DIR", QByteArray());
    EnvironmentGuard tmp("TMPDIR", QFile::encodeName(temporary.path()));

    const SingleInstanceKeys keys = singleInstanceKeys(QStringLiteral("Orvane"), base.path());
    EXPECT_EQ(CSingleInstance::lockFolder(keys.baseFolder), base.filePath(QStringLiteral(".instance-locks")));
    // Started after both guards, so that holder and second claimant work out their lock folder
    // under the same variables.
    InstanceHolderProcess running(keys); // Orvane
    ASSERT_TRUE(running.waitUntilHeld());
    CSingleInstance second(keys);
    EXPECT_FALSE(second.tryClaim());
    // A refused claim can still name who holds the instance.
    EXPECT_EQ(second.holderPid(), running.pid());
    ASSERT_TRUE(running.quit());
    EXPECT_TRUE(second.tryClaim());
    EXPECT_TRUE(QDir(taken).isEmpty()) << "nothing of ours went into the other user's folder";
}

// Two objects in one process must exclude each other too. Classic fcntl record locks would not do
// that, since they belong to the process and do not conflict within it.
TEST(SingleInstance, SecondClaimInOneProcessFailsUntilTheFirstGivesUp)
{
    testApplication();
    const SingleInstanceKeys keys = privateKeys("inprocess");
    CSingleInstance first(keys);
    CSingleInstance second(keys);
    ASSERT_TRUE(first.tryClaim());
    EXPECT_FALSE(second.tryClaim());
    // The refused attempt must leave the first claim untouched.
    EXPECT_TRUE(first.isClaimed());
    first.giveUp();
    EXPECT_TRUE(second.tryClaim());
}

TEST(SingleInstance, ClaimSucceedsOnlyAfterTheHoldingProcessEnds)
{
    testApplication();
    const SingleInstanceKeys keys = privateKeys("quit");
    InstanceHolderProcess holder(keys);
    ASSERT_TRUE(holder.waitUntilHeld());

    CSingleInstance probe(keys);
    // tryClaim is asked here between lock() and unlock(), and after the holder quits without them;
    // it has to answer rightly both ways.
    ASSERT_TRUE(probe.lock());
    EXPECT_FALSE(probe.tryClaim());
    EXPECT_FALSE(probe.tryClaim()); // asking again changes nothing while it runs
    probe.unlock();

    ASSERT_TRUE(holder.quit());
    EXPECT_TRUE(probe.tryClaim());
}

TEST(SingleInstance, SegmentOfAKilledProcessDoesNotBlock)
{
    testApplication();
    const SingleInstanceKeys keys = privateKeys("killed");
    InstanceHolderProcess holder(keys);
    ASSERT_TRUE(holder.waitUntilHeld());
    // A killed process runs no cleanup, so what it leaves behind must not count as a holder.
    ASSERT_TRUE(holder.kill());

    CSingleInstance probe(keys);
    EXPECT_TRUE(probe.tryClaim());
}

TEST(SingleInstance, WhatOtherProgramsHoldInTheSystemDoesNotRefuse)
{
    testApplication();
    const SingleInstanceKeys keys = privateKeys("stranger");
    ForeignSegment stranger(keys.instanceKey);
    // Without the segment in place the rest would pass and prove nothing.
    ASSERT_TRUE(stranger.held());

    CSingleInstance first(keys);
    ASSERT_TRUE(first.lock());
    EXPECT_TRUE(first.tryClaim());
    first.unlock();
    CSingleInstance second(keys);
    // The stranger must not switch the guard off either: a real claim still refuses the next one.
    EXPECT_FALSE(second.tryClaim());
}

TEST(SingleInstance, AProgramStartedByTheHolderDoesNotKeepTheClaim)
{
    // The updater and a restarted copy are started while Orvane holds its instance.
    testApplication();
    const SingleInstanceKeys keys = privateKeys("child");
    // Held by pointer so that the holder can be destroyed while the child is still running.
    auto holder = std::make_unique<CSingleInstance>(keys);
    ASSERT_TRUE(holder->tryClaim());
    QProcess child;
    // A child inherits descriptors not marked close-on-exec, and a lock tied to an open file lasts
    // until its last copy is closed. For 300 seconds this one could keep such a lock.
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(child.waitForStarted());
    holder.reset();

    CSingleInstance next(keys);
    EXPECT_TRUE(next.tryClaim());
    child.kill();
    child.waitForFinished();
}

TEST(SingleInstance, LockFilesGoWhereOnlyThisUserReaches)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString privateRuntime = temp.path() + QStringLiteral("/run");
    const QString sharedRuntime = temp.path() + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkpath(privateRuntime) && QDir().mkpath(sharedRuntime));
    QFile::setPermissions(privateRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(sharedRuntime,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::WriteOther
                              | QFile::ExeOther);
    const QString tempFolder = temp.path() + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(tempFolder));
    // Not created in this test: the permission change after the loop relies on the lockFolder
    // calls having made it.
    const QString ownInTemp = tempFolder + QStringLiteral("/orvane-%1").arg(::geteuid());
    EnvironmentGuard tmpdir("TMPDIR", QFile::encodeName(tempFolder));

    struct Case {
        const char* name;
        QByteArray runtime;
        QString folder;
    };
    // Only an absolute, existing runtime folder closed to others is used; the other three rows
    // fall back to the folder in TMPDIR.
    const Case cases[] = {
        {"the runtime folder", QFile::encodeName(privateRuntime), privateRuntime},
        {"a runtime folder others may write", QFile::encodeName(sharedRuntime), ownInTemp},
        {"a relative runtime folder", "run", ownInTemp},
        {"a runtime folder that is missing", QFile::encodeName(temp.path() + QStringLiteral("/gone")), ownInTemp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass, so each row starts from the original value.
        EnvironmentGuard runtime("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(CSingleInstance::lockFolder(), c.folder);
    }

    // A folder of ours in the temporary one that others may open is not used: the instance is
    // then not guarded, and a copy still starts.
    QFile::setPermissions(ownInTemp,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::WriteOther
                              | QFile::ExeOther);
    // With no runtime folder the choice falls on the folder in TMPDIR, which is now open to
    // others.
    EnvironmentGuard runtime("XDG_RUNTIME_DIR", QByteArray());
    // No base folder is passed here, so there is no third place to turn to, unlike in the test
    // with a foreign folder.
    EXPECT_EQ(CSingleInstance::lockFolder(), QString());
    CSingleInstance unguarded(privateKeys("unguarded"));
    EXPECT_TRUE(unguarded.tryClaim());
}

} // namespace
