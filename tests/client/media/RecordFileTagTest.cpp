// The tag a recording keeps beside it names its camera; the record folder is the operator's,
// so what stands there under a tag's name may be anything.
#include "media/RecordFileTag.h"

#include "HostileFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

TEST(RecordFileTag, ATagThatIsNoRegularFileIsNoTagAndIsNeverRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString recording = dir.filePath(QStringLiteral("cam1.avi"));
    // A link to a device that reads without end, and a pipe nobody writes: either held the
    // start-up's recovery (and the client) before it came up.
    const std::function<bool(const QString&)> makers[] = {
        [](const QString& path) { return LinkTo(path, QStringLiteral("/dev/zero")); },
        [](const QString& path) { return MakeFifo(path); },
    };
    for (const auto& make : makers) {
        ASSERT_TRUE(make(record_file_tag::PathOf(recording)));
        record_file_tag::Tag read{9, 9, 9};
        EXPECT_FALSE(record_file_tag::Read(recording, read));
        EXPECT_EQ(read.device, 9);
    }
}

TEST(RecordFileTag, WritingThroughALinkReplacesTheLinkNotWhatItLeadsTo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString recording = dir.filePath(QStringLiteral("cam1.avi"));
    const QString other = dir.filePath(QStringLiteral("other"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a tag");
    file.close();
    ASSERT_TRUE(LinkTo(record_file_tag::PathOf(recording), other));

    ASSERT_TRUE(record_file_tag::Write(recording, {3, 1, record_file_tag::kManualRecordType}));
    EXPECT_EQ(ContentsOf(other), "not a tag");
    EXPECT_TRUE(IsRegularFile(record_file_tag::PathOf(recording)));
    record_file_tag::Tag read;
    ASSERT_TRUE(record_file_tag::Read(recording, read));
    EXPECT_EQ(read.device, 3);
    EXPECT_EQ(read.channel, 1);
}

} // namespace
