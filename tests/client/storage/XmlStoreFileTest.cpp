// What the side files' common loader refuses, and that support staff can see why.
#include <gtest/gtest.h>

#include <QFile>

#include "CTempBaseFolder.h"
#include "HostileFiles.h"
#include "XmlTestFiles.h"
#include "base/util/CWriteLogThread.h"
#include "storage/CXmlAlarmLinkManager.h"
#include "storage/CXmlStoreFile.h"

namespace {

QString ErrorLogText()
{
    CWriteLogThread* log = CWriteLogThread::GetInstance();
    log->WaitUntilWritten();
    QFile file(log->FileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

struct XmlStoreFileLog : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(base.IsValid());
        // A writer an earlier case started keeps the file of that case's base folder: this case's
        // lines go to a writer of its own, in this base folder.
        CWriteLogThread::Release();
    }
    void TearDown() override { CWriteLogThread::Release(); }
    CTempBaseFolder base;
    XmlTestFolder folder;
};

} // namespace

TEST_F(XmlStoreFileLog, AFileAboveTheLimitIsRefusedUnreadAndLogged)
{
    // A well-formed file, only far too large: a comment after the root pads it past the limit.
    CXmlAlarmLinkManager sample;
    sample.addAlarmDevice(7, 1, 0);
    const std::string path = folder.Path("alarmlink.xml");
    ASSERT_EQ(sample.saveFile(path.c_str()), 0);
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write("<!--");
        file.write(QByteArray(CXmlStoreFile::kMaxFileBytes + 1024 * 1024, 'x'));
        file.write("-->");
    }
    CXmlAlarmLinkManager held;
    held.addAlarmDevice(3, 2, 0);
    EXPECT_EQ(held.loadFile(path.c_str()), XmlStoreFileFailed);
    EXPECT_NE(held.getAlarmDevice(3, 2, 0), nullptr); // the model stays as it was
    EXPECT_EQ(held.getAlarmDevice(7, 1, 0), nullptr);
    const QString expected =
        QStringLiteral("XML file %1 not loaded: larger than 16777216 bytes\r\n").arg(QString::fromStdString(path));
    EXPECT_TRUE(ErrorLogText().contains(expected)) << ErrorLogText().toStdString();
}

TEST_F(XmlStoreFileLog, AFileThatDoesNotParseIsLoggedAndAMissingOneIsNot)
{
    const std::string broken = folder.Write("backup.xml", "<?xml version=\"1.0\"?>\n<Backup><Plan></Backup>");
    tinyxml2::XMLDocument doc;
    EXPECT_FALSE(CXmlStoreFile::Load(broken.c_str(), doc));
    const std::string missing = folder.Path("backupPeriod.xml");
    EXPECT_FALSE(CXmlStoreFile::Load(missing.c_str(), doc));

    const QString text = ErrorLogText();
    EXPECT_TRUE(text.contains(QStringLiteral("XML file %1 not loaded: XML_ERROR_MISMATCHED_ELEMENT at line 2")
                                  .arg(QString::fromStdString(broken))))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QString::fromStdString(missing)));
}

TEST_F(XmlStoreFileLog, ALinkToADeviceOrAPipeIsRefusedUnreadAndASaveReplacesOnlyTheLink)
{
    const QString linked = QString::fromStdString(folder.Path("alarmlink.xml"));
    const QString pipe = QString::fromStdString(folder.Path("backup.xml"));
    ASSERT_TRUE(LinkTo(linked, QStringLiteral("/dev/zero")));
    ASSERT_TRUE(MakeFifo(pipe));
    tinyxml2::XMLDocument doc;
    EXPECT_FALSE(CXmlStoreFile::Load(QFile::encodeName(linked).constData(), doc));
    EXPECT_FALSE(CXmlStoreFile::Load(QFile::encodeName(pipe).constData(), doc));
    const QString text = ErrorLogText();
    EXPECT_TRUE(text.contains(QStringLiteral("XML file %1 not loaded: not a regular file").arg(linked)))
        << text.toStdString();

    // A file of somebody else that a link in the data folder leads to is never written.
    const QString other = QString::fromStdString(folder.Write("other.xml", "<Other/>"));
    ASSERT_TRUE(LinkTo(linked, other));
    CXmlStoreFile::AddDeclaration(doc);
    doc.InsertEndChild(doc.NewElement("AlarmLink"));
    EXPECT_TRUE(CXmlStoreFile::Save(QFile::encodeName(linked).constData(), doc));
    EXPECT_TRUE(IsRegularFile(linked));
    EXPECT_TRUE(ContentsOf(linked).contains("<AlarmLink/>"));
    EXPECT_EQ(ContentsOf(other), "<Other/>");
    EXPECT_FALSE(CXmlStoreFile::Save(QFile::encodeName(pipe).constData(), doc));
    EXPECT_TRUE(IsFifo(pipe));
}
