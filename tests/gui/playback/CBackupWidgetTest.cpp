// The backup window over the real library with user admin logged in: a backup replaces what an
// older one left, never follows links, copies databases as consistent snapshots while they are
// written, and reports failed copies; a restore starts Mendrow only once the program has shut
// down; a conversion runs off the GUI thread and never overwrites an AVI.
#include "../ground/FacadeTestSupport.h"
#include "FullDiskRun.h"
#include "HostileFiles.h"
#include "PlaybackTestSupport.h"

#include "playback/CBackupWidget.h"
#include "widgets/DesktopSeams.h"
#include "ground/CAppControl.h"
#include "ground/CAppPaths.h"
#include "shell/COrvaneAppControl.h"
#include "shell/COrvaneStartup.h"
#include "widgets/CMessageBox.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

[[maybe_unused]] const auto* const g_backupWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

constexpr int kBudgetMs = 30000;

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(data);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Backup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_target.isValid());
        m_data = CBackupWidget::userDataFolder(CGlobalLogic::instance(), false);
        ASSERT_FALSE(m_data.isEmpty());
        ASSERT_TRUE(QDir(m_data).exists());
        clearToast();
    }
    void TearDown() override
    {
        DesktopSeams::setDirectoryHandler(nullptr);
        DesktopSeams::setOpenFileHandler(nullptr);
        CAppPaths::setProgramFolder(QString());
        COrvaneStartup::startAfterExit(QString(), {});
    }
    // Fills a field through its Browse button, as the operator does.
    void browse(int which, const QString& answer)
    {
        DesktopSeams::setDirectoryHandler([answer](const QString&) { return answer; });
        QTest::mouseClick(m_page.button(QStringLiteral("Browse"), which), Qt::LeftButton);
    }
    void click(const char* text) { QTest::mouseClick(m_page.button(QString::fromLatin1(text)), Qt::LeftButton); }

    // The roof answers the restore's start-after-exit, as in the program.
    COrvaneAppControl m_roof;
    const CAppControl::CScope m_installed{&m_roof};
    CBackupWidget m_page{CGlobalLogic::instance()};
    QTemporaryDir m_target;
    QString m_data;
};

TEST_F(Backup, ReplacesAnOlderBackupAndNeverFollowsItsLinks)
{
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("victim")), "keep me");
    writeFile(m_data + QStringLiteral("/notes.xml"), "<new/>");
    writeFile(m_target.filePath(QStringLiteral("notes.xml")), "<old/>");
    writeFile(m_target.filePath(QStringLiteral("unrelated.txt")), "mine");
    ASSERT_TRUE(
        QFile::link(outside.filePath(QStringLiteral("victim")), m_target.filePath(QStringLiteral("config.ini"))));
    writeFile(m_data + QStringLiteral("/config.ini"), "[a]\nb=1\n");
    ASSERT_TRUE(QFile::link(outside.path(), m_target.filePath(QStringLiteral("maps"))));

    browse(0, m_target.path());
    EXPECT_EQ(m_page.backupPath()->text(), m_target.path());
    click("Backup");
    EXPECT_EQ(toastText(), QStringLiteral("Backup data succeed"));
    EXPECT_EQ(readFile(m_target.filePath(QStringLiteral("notes.xml"))), "<new/>");
    EXPECT_EQ(readFile(m_target.filePath(QStringLiteral("unrelated.txt"))), "mine");
    EXPECT_FALSE(QFileInfo(m_target.filePath(QStringLiteral("config.ini"))).isSymLink());
    EXPECT_EQ(readFile(outside.filePath(QStringLiteral("victim"))), "keep me");
    const QFileInfo maps(m_target.filePath(QStringLiteral("maps")));
    EXPECT_TRUE(maps.isDir() && !maps.isSymLink());
    // The databases of the library are there as copies.
    EXPECT_TRUE(QFileInfo::exists(m_target.filePath(QStringLiteral("devices.db"))));
    QFile::remove(m_data + QStringLiteral("/notes.xml"));
    QFile::remove(m_data + QStringLiteral("/config.ini"));
}

// The user's data files are private; their backup copies, and what a restore brings back, are
// as private as the originals.
TEST_F(Backup, CopiesKeepTheModesOfTheirOriginals)
{
    const QString maps = m_data + QStringLiteral("/maps");
    ASSERT_TRUE(QDir().mkpath(maps));
    writeFile(m_data + QStringLiteral("/config.ini"), "[a]\nb=1\n");
    writeFile(maps + QStringLiteral("/floor.png"), "png");
    const struct Case {
        const char* file;
        QFile::Permissions mode;
    } cases[] = {
        {"devices.db", QFile::ReadOwner | QFile::WriteOwner},
        {"config.ini", QFile::ReadOwner | QFile::WriteOwner},
        {"maps/floor.png", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther},
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions everyone = owner | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const Case& c : cases) {
        const QString original = m_data + QLatin1Char('/') + QLatin1String(c.file);
        ASSERT_TRUE(QFileInfo::exists(original)) << c.file;
        ASSERT_TRUE(QFile::setPermissions(original, c.mode)) << c.file;
    }

    browse(0, m_target.path());
    click("Backup");
    EXPECT_EQ(toastText(), QStringLiteral("Backup data succeed"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(QFile::permissions(m_target.filePath(QLatin1String(c.file))) & everyone, c.mode);
    }
    QFile::remove(m_data + QStringLiteral("/config.ini"));
    QDir(maps).removeRecursively();
}

TEST_F(Backup, ADatabaseBeingWrittenIsCopiedAsAConsistentSnapshot)
{
    const QString file = m_data + QStringLiteral("/devices.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS probe(id INTEGER PRIMARY KEY, pad TEXT)"));
        QSqlQuery(db).exec(QStringLiteral("DELETE FROM probe"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    std::atomic<bool> stop{false};
    std::atomic<int> committed{0};
    std::thread writer([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            if (db.open()) {
                for (int id = 1; !stop; ++id) {
                    QSqlQuery insert(db);
                    insert.prepare(QStringLiteral("INSERT INTO probe VALUES(?, ?)"));
                    insert.addBindValue(id);
                    insert.addBindValue(QString(200, QLatin1Char('x')));
                    if (!insert.exec())
                        break;
                    committed = id;
                    // The program's writers pause between their writes; a loop that never lets
                    // go of the file could starve the backup's reader on a busy machine.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    });
    ASSERT_TRUE(waitUntil([&] { return committed > 200; }, kBudgetMs));
    const int before = committed;
    browse(0, m_target.path());
    click("Backup");
    stop = true;
    writer.join();
    EXPECT_EQ(toastText(), QStringLiteral("Backup data succeed"));

    QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
    copy.setDatabaseName(m_target.filePath(QStringLiteral("devices.db")));
    ASSERT_TRUE(copy.open());
    QSqlQuery check(copy);
    ASSERT_TRUE(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
    EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));
    QSqlQuery rows(copy);
    ASSERT_TRUE(rows.exec(QStringLiteral("SELECT COUNT(*), MAX(id) FROM probe")) && rows.next());
    EXPECT_GE(rows.value(0).toInt(), before);
    EXPECT_EQ(rows.value(0).toInt(), rows.value(1).toInt()) << "every row up to the last is there";
    copy.close();
    copy = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("copy"));
}

TEST_F(Backup, AFailedCopyIsReportedAndLeavesTheOlderBackup)
{
    // A folder where the copy of logs.db must go: the rename over it fails.
    ASSERT_TRUE(QDir(m_target.path()).mkpath(QStringLiteral("logs.db/old")));
    writeFile(m_target.filePath(QStringLiteral("logs.db/old/kept")), "older");
    ASSERT_TRUE(QFileInfo::exists(m_data + QStringLiteral("/logs.db")));
    browse(0, m_target.path());
    click("Backup");
    // The folder and the first failure's reason, for the operator to act on.
    EXPECT_EQ(toastText(),
              QStringLiteral("Backup data failed: 1 files were not copied to %1: logs.db: Is a directory")
                  .arg(m_target.path()));
    EXPECT_EQ(readFile(m_target.filePath(QStringLiteral("logs.db/old/kept"))), "older");
    const QStringList leftovers =
        QDir(m_target.path()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(' ')).toStdString();
}

// A backup onto a disk that is full, as a memory stick fills with other data: the operator is
// told which folder and why, and no half-made copy is left there. The disk is played by the
// space shim in a run of this program of its own (the case below).
TEST(BackupOnAFullDisk, NamesTheFolderAndItsLackOfRoom)
{
    EXPECT_TRUE(full_disk::RunCase(ORVANE_DISK_SPACE_SHIM, "Backup.DISABLED_IntoTheFullFolder"));
}

// Only in the run above, under the shim.
TEST_F(Backup, DISABLED_IntoTheFullFolder)
{
    const QString full = QString::fromStdString(full_disk::Folder());
    ASSERT_FALSE(full.isEmpty());
    writeFile(m_data + QStringLiteral("/config.ini"), "[a]\nb=1\n");
    browse(0, full);
    click("Backup");
    // Every file fails; the first in name order gives the reason, a database in SQLite's words.
    const QStringList files = QDir(m_data).entryList(
        {QStringLiteral("*.db"), QStringLiteral("*.ini"), QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    ASSERT_TRUE(files.contains(QStringLiteral("config.ini")));
    const QString reason = files.first().endsWith(QStringLiteral(".db")) ? QStringLiteral("database or disk is full")
                                                                         : QStringLiteral("No space left on device");
    EXPECT_EQ(toastText(),
              QStringLiteral("Backup data failed: %1 files were not copied to %2: %3: %4")
                  .arg(files.size())
                  .arg(full, files.first(), reason));
    EXPECT_EQ(full_disk::Contents(), full.toStdString() + "/maps\n");
    QFile::remove(m_data + QStringLiteral("/config.ini"));
}

TEST_F(Backup, PathsAreCheckedBeforeAnythingHappens)
{
    click("Backup");
    EXPECT_EQ(toastText(), QStringLiteral("please select file path"));
    clearToast();
    browse(0, m_target.path());
    browse(0, m_target.filePath(QStringLiteral("it's")));
    EXPECT_EQ(toastText(), QStringLiteral("path name can't contains American single quotes!"));
    EXPECT_EQ(m_page.backupPath()->text(), m_target.path());
    clearToast();
    click("Recovery");
    EXPECT_EQ(toastText(), QStringLiteral("please select file path"));
}

TEST_F(Backup, RestoreWithoutMendrowKeepsTheProgramRunning)
{
    QTemporaryDir program;
    CAppPaths::setProgramFolder(program.path());
    browse(1, m_target.path());
    QEventLoop loop;
    QTimer::singleShot(0, this->m_page.button(QStringLiteral("Recovery")), [this] { click("Recovery"); });
    QTimer::singleShot(500, &loop, [&loop] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7) << "the event loop was not ended";
    EXPECT_EQ(toastText(), QStringLiteral("The restore program Mendrow is missing"));
    EXPECT_TRUE(COrvaneStartup::pendingStartProgram().isEmpty());
}

TEST_F(Backup, RestoreStartsMendrowOnlyAfterTheProgramEnds)
{
    QTemporaryDir program;
    CAppPaths::setProgramFolder(program.path());
    const QString mendrow = program.filePath(QStringLiteral("Mendrow"));
    writeFile(mendrow, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(mendrow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    browse(1, m_target.path());

    // Closing the question without a choice starts nothing.
    whenModal<CMessageBox>([](CMessageBox* box) { box->reject(); });
    click("Recovery");
    EXPECT_TRUE(COrvaneStartup::pendingStartProgram().isEmpty());

    whenModal<CMessageBox>([](CMessageBox* box) {
        for (QPushButton* button : box->panel()->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Yes"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    // The restore ends the program's main loop. Run that loop here, as the program does: a
    // QCoreApplication::exit() outside it would leave every later event loop of this process
    // ending at once.
    QTimer budget;
    budget.setSingleShot(true);
    QObject::connect(&budget, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    budget.start(kBudgetMs);
    QTimer::singleShot(0, &m_page, [this] { click("Recovery"); });
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the event loop ends";
    EXPECT_EQ(COrvaneStartup::pendingStartProgram(), QFileInfo(mendrow).absoluteFilePath());
}

TEST_F(Backup, ConversionRefusesBadInputAndReportsItsResult)
{
    QTemporaryDir recordings;
    const QString source = recordings.filePath(QStringLiteral("clip.h264"));
    writeFile(source, QByteArray(4096, 'n'));
    struct Case {
        QString file;
        QString folder;
        QString toast;
    } cases[] = {
        {QString(), m_target.path(), QStringLiteral("Please select record file format in h264")},
        {recordings.filePath(QStringLiteral("clip.H264")), m_target.path(),
         QStringLiteral("Please select record file format in h264")},
        {source, QString(), QStringLiteral("please select file path")},
        {source, m_target.filePath(QStringLiteral("missing")), QStringLiteral("Directory does not exist")},
    };
    for (const Case& c : cases) {
        clearToast();
        DesktopSeams::setOpenFileHandler([&c](const QString&, const QString&) { return c.file; });
        QTest::mouseClick(m_page.button(QStringLiteral("Browse"), 2), Qt::LeftButton);
        browse(3, c.folder);
        click("H264 to avi Convert");
        EXPECT_EQ(toastText(), c.toast) << c.file.toStdString() << " " << c.folder.toStdString();
    }

    DesktopSeams::setOpenFileHandler([&](const QString&, const QString&) { return source; });
    QTest::mouseClick(m_page.button(QStringLiteral("Browse"), 2), Qt::LeftButton);
    browse(3, m_target.path());
    writeFile(m_target.filePath(QStringLiteral("clip.avi")), "older");
    click("H264 to avi Convert");
    EXPECT_EQ(toastText(), QStringLiteral("The AVI file already exists"));
    EXPECT_EQ(readFile(m_target.filePath(QStringLiteral("clip.avi"))), "older");

    QFile::remove(m_target.filePath(QStringLiteral("clip.avi")));
    QSignalSpy done(&m_page, &CBackupWidget::converted);
    click("H264 to avi Convert");
    EXPECT_FALSE(m_page.button(QStringLiteral("H264 to avi Convert"))->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !done.isEmpty(); }, kBudgetMs));
    EXPECT_LE(done[0][0].toInt(), 0) << "a file that holds no picture";
    EXPECT_EQ(toastText(), QStringLiteral("Convert failed"));
    EXPECT_TRUE(m_page.button(QStringLiteral("H264 to avi Convert"))->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(m_target.filePath(QStringLiteral("clip.avi"))));
}

// A recording chosen that is no file of pictures: a named pipe nobody writes, a link to a device
// that reads without end. The page answers at once, naming the file and why, takes the next
// conversion and leaves nothing in the AVI folder that would refuse it.
TEST_F(Backup, ConversionOfAPipeOrADeviceIsRefusedAtOnceAndNamesIt)
{
    QTemporaryDir recordings;
    const QString fifo = recordings.filePath(QStringLiteral("rec.h264"));
    ASSERT_TRUE(MakeFifo(fifo));
    const QString zero = recordings.filePath(QStringLiteral("zero.h264"));
    ASSERT_TRUE(LinkTo(zero, QStringLiteral("/dev/zero")));
    browse(3, m_target.path());
    for (const QString& source : {fifo, zero}) {
        clearToast();
        DesktopSeams::setOpenFileHandler([source](const QString&, const QString&) { return source; });
        QTest::mouseClick(m_page.button(QStringLiteral("Browse"), 2), Qt::LeftButton);
        QSignalSpy done(&m_page, &CBackupWidget::converted);
        click("H264 to avi Convert");
        ASSERT_TRUE(waitUntil([&] { return !done.isEmpty(); }, kBudgetMs)) << source.toStdString();
        EXPECT_EQ(
            toastText(),
            QStringLiteral("Convert failed: %1 is no regular file; a pipe, a device or a folder cannot be converted.")
                .arg(source));
        EXPECT_TRUE(m_page.button(QStringLiteral("H264 to avi Convert"))->isEnabled());
        EXPECT_EQ(QDir(m_target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList())
            << source.toStdString();
    }
}

} // namespace
