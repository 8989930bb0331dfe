// The one reader and writer of files in a data folder, against what may stand there instead
// of the program's own file.
#include "CDataFile.h"

#include "HostileFiles.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <sys/stat.h>

namespace {

int ModeOf(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

void Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class DataFile : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

TEST_F(DataFile, ReadTakesRegularFilesUpToTheBoundOnly)
{
    Put(path("small"), "twelve bytes");
    Put(path("large"), QByteArray(13, 'x'));
    Put(path("target"), "via the link");
    ASSERT_TRUE(LinkTo(path("to-zero"), "/dev/zero"));
    ASSERT_TRUE(LinkTo(path("to-target"), path("target")));
    ASSERT_TRUE(LinkTo(path("dangling"), path("nowhere")));
    ASSERT_TRUE(MakeFifo(path("fifo")));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
    struct Case {
        const char* name;
        CDataFile::eRead expected;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"small", CDataFile::ReadOk, "twelve bytes"},     {"large", CDataFile::ReadTooLarge, {}},
        {"to-target", CDataFile::ReadOk, "via the link"}, {"to-zero", CDataFile::ReadNotRegular, {}},
        {"fifo", CDataFile::ReadNotRegular, {}},          {"folder", CDataFile::ReadNotRegular, {}},
        {"dangling", CDataFile::ReadMissing, {}},         {"absent", CDataFile::ReadMissing, {}},
    };
    for (const Case& c : cases) {
        QByteArray bytes = "left over";
        EXPECT_EQ(CDataFile::Read(path(c.name), 12, bytes), c.expected) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
    }
    // A reader that refuses links refuses every one, whatever it leads to.
    for (const Case& c : cases) {
        const bool link = QFileInfo(path(c.name)).isSymLink();
        QByteArray bytes = "left over";
        EXPECT_EQ(CDataFile::Read(path(c.name), 12, bytes, CDataFile::RefuseLinks),
                  link ? CDataFile::ReadLink : c.expected)
            << c.name;
        EXPECT_EQ(bytes, link ? QByteArray() : c.bytes) << c.name;
    }
}

TEST_F(DataFile, ReadOfAFileWhoseSizeIsNotKnownStopsPastTheBound)
{
    // /proc files say they are empty and are as long as they are read.
    QByteArray bytes;
    EXPECT_EQ(CDataFile::Read(QStringLiteral("/proc/self/maps"), 16, bytes), CDataFile::ReadTooLarge);
    EXPECT_EQ(CDataFile::Read(QStringLiteral("/proc/self/maps"), 1 << 20, bytes), CDataFile::ReadOk);
    EXPECT_FALSE(bytes.isEmpty());
}

TEST_F(DataFile, WriteReplacesALinkItselfAndNeverADeviceOrAPipe)
{
    Put(path("target"), "not ours");
    ASSERT_TRUE(LinkTo(path("linked"), path("target")));
    EXPECT_TRUE(CDataFile::Write(path("linked"), "ours"));
    EXPECT_TRUE(IsRegularFile(path("linked")));
    EXPECT_EQ(ContentsOf(path("linked")), "ours");
    EXPECT_EQ(ModeOf(path("linked")), 0600);
    EXPECT_EQ(ContentsOf(path("target")), "not ours");

    ASSERT_TRUE(MakeFifo(path("fifo")));
    EXPECT_FALSE(CDataFile::Write(path("fifo"), "ours"));
    EXPECT_TRUE(IsFifo(path("fifo")));
    // No temporary file is left behind by a refusal.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 3);
}

TEST_F(DataFile, MakeOwnerOnlyRegularGivesQtsWritersARegularFileOfTheOwner)
{
    Put(path("target"), "[A]\nkey=1\n");
    ::chmod(QFile::encodeName(path("target")).constData(), 0644);
    ASSERT_TRUE(LinkTo(path("to-target"), path("target")));
    // A pipe of the folder stands for a device: a broken writer must not replace a device of
    // the system when the test runs as root.
    ASSERT_TRUE(MakeFifo(path("fifo")));
    ASSERT_TRUE(LinkTo(path("to-fifo"), path("fifo")));
    Put(path("open"), "[A]\n");
    ::chmod(QFile::encodeName(path("open")).constData(), 0644);

    EXPECT_TRUE(CDataFile::MakeOwnerOnlyRegular(path("to-target")));
    EXPECT_EQ(ContentsOf(path("to-target")), "[A]\nkey=1\n"); // a copy of what it led to
    EXPECT_EQ(ModeOf(path("target")), 0644);                  // which keeps its rights
    EXPECT_TRUE(CDataFile::MakeOwnerOnlyRegular(path("to-fifo")));
    EXPECT_TRUE(IsRegularFile(path("to-fifo")));
    EXPECT_EQ(ContentsOf(path("to-fifo")), "");
    EXPECT_TRUE(CDataFile::MakeOwnerOnlyRegular(path("absent")));
    EXPECT_TRUE(CDataFile::MakeOwnerOnlyRegular(path("open")));
    for (const char* name : {"to-target", "to-fifo", "absent", "open"})
        EXPECT_EQ(ModeOf(path(name)), 0600) << name;
    EXPECT_FALSE(CDataFile::MakeOwnerOnlyRegular(path("fifo")));
    EXPECT_TRUE(IsFifo(path("fifo")));
}

} // namespace

TEST_F(DataFile, QtsSettingsReadNothingFromAPipeOrADeviceAndNeverWait)
{
    ASSERT_TRUE(MakeFifo(path("fifo.ini")));
    ASSERT_TRUE(LinkTo(path("zero.ini"), "/dev/zero"));
    Put(path("plain.ini"), "[A]\nkey=1\n");
    for (const char* name : {"fifo.ini", "zero.ini"}) {
        const QSettings settings(CDataFile::SettingsFileName(path(name)), QSettings::IniFormat);
        EXPECT_TRUE(settings.allKeys().isEmpty()) << name;
    }
    EXPECT_EQ(CDataFile::SettingsFileName(path("plain.ini")), path("plain.ini"));
    // Qt's class would read a huge file whole: it is neither read nor made ready for a write.
    QFile huge(path("huge.ini"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(CDataFile::kMaxSettingsBytes + 1)); // sparse: no disk is used
    huge.close();
    EXPECT_TRUE(QSettings(CDataFile::SettingsFileName(path("huge.ini")), QSettings::IniFormat).allKeys().isEmpty());
    EXPECT_FALSE(CDataFile::MakeOwnerOnlyRegular(path("huge.ini")));
    EXPECT_EQ(CDataFile::SettingsFileName(path("absent.ini")), path("absent.ini"));
    EXPECT_EQ(QSettings(CDataFile::SettingsFileName(path("plain.ini")), QSettings::IniFormat).value("A/key"), 1);
}

// Every settings writer of the library makes the file ready with MakeOwnerOnlyRegular and then
// lets Qt's class save it, which waits without end for "<file>.lock": what stands under that
// name must never hold the save.
TEST_F(DataFile, WhatTakesTheSettingsLockNameNeverHoldsASave)
{
    const QString file = path("config.ini");
    const QString lock = file + ".lock";
    const struct {
        const char* what;
        std::function<bool()> plant;
        bool saved;
    } cases[] = {
        {"pipe", [&] { return MakeFifo(lock); }, true},
        {"link to a pipe", [&] { return MakeFifo(path("fifo")) && LinkTo(lock, path("fifo")); }, true},
        {"dangling link", [&] { return LinkTo(lock, path("nowhere")); }, true},
        {"folder", [&] { return QDir().mkpath(lock); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put(file, "[A]\nkey=1\n");
        ASSERT_TRUE(c.plant());
        ASSERT_EQ(CDataFile::MakeOwnerOnlyRegular(file), c.saved);
        if (c.saved) {
            // On a thread of its own, so a save that waits fails the test instead of holding it.
            auto finished = std::make_shared<std::promise<bool>>();
            std::future<bool> result = finished->get_future();
            std::thread([file, finished] {
                QSettings settings(file, QSettings::IniFormat);
                settings.setValue("A/key", 2);
                settings.sync();
                finished->set_value(settings.status() == QSettings::NoError);
            }).detach();
            ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the save waits";
            EXPECT_TRUE(result.get());
            EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("A/key"), 2);
            EXPECT_TRUE(IsFifo(path("fifo")) || !QFile::exists(path("fifo"))); // what a link led to stays
        } else {
            EXPECT_TRUE(QFileInfo(lock).isDir()); // may hold someone's files
            ASSERT_TRUE(QDir(lock).removeRecursively());
        }
        QFile::remove(path("fifo"));
    }
}
