// The player-backed decode channel: its own recordings (AVI from the first key frame, the switch
// to raw H.265, raw files equal to what was fed), volume steps, and playing into a widget until
// stop and close.
#include "media/CDecodeSoftChannel.h"
#include "media/ChannelVolume.h"

#include "CRendaxTestStream.h"
#include "FileSizeLimit.h"
#include "Flumet.h"
#include "QuorilWire.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>

namespace {

QApplication& WidgetApplication()
{
    static int argc = 1;
    static char name[] = "decode-channel-tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's thread storage must outlive the player's threads.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void ProcessEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

Bytes ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
}

uint32_t Le32(const Bytes& data, size_t at)
{
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

struct Chunk {
    std::string id;
    Bytes data;
};

// The chunks of the AVI's movi list, in file order (they follow the 2048 header bytes).
std::vector<Chunk> MoviChunks(const Bytes& avi)
{
    std::vector<Chunk> chunks;
    size_t at = 2048;
    while (at + 8 <= avi.size()) {
        Chunk chunk{std::string(avi.begin() + static_cast<long>(at), avi.begin() + static_cast<long>(at) + 4), {}};
        if (chunk.id == "idx1")
            break;
        const uint32_t size = Le32(avi, at + 4);
        if (at + 8 + size > avi.size())
            break;
        chunk.data.assign(avi.begin() + static_cast<long>(at) + 8, avi.begin() + static_cast<long>(at + 8 + size));
        chunks.push_back(std::move(chunk));
        at += 8 + size + (size & 1);
    }
    return chunks;
}

// Every whole frame Flumet finds in the data, in order.
std::vector<Bytes> ReadFrames(const Bytes& data)
{
    std::vector<Bytes> frames;
    FlumetParser* parser = Flumet_Create(FLUMET_MODE_STREAM, 4 * 1024 * 1024);
    int offset = 0;
    while (offset < static_cast<int>(data.size())) {
        const int taken = Flumet_InputData(parser, data.data() + offset, static_cast<int>(data.size()) - offset);
        if (taken <= 0)
            break;
        offset += taken;
        FlumetFrame frame;
        while (Flumet_GetNextFrame(parser, &frame) == 1)
            frames.emplace_back(frame.data, frame.data + frame.length);
    }
    Flumet_Destroy(parser);
    return frames;
}

class DecodeSoftChannel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_channel.open(0, DecodeSource::MakerStream, 1));
        ASSERT_TRUE(m_channel.StartPreview(0));
    }
    std::string Path(const char* name) const { return QDir(m_dir.path()).filePath(name).toStdString(); }
    // Feeds the bytes as the SDK's thread does: in blocks that cut frames anywhere.
    void FeedInBlocks(const Bytes& data, size_t block = 1000)
    {
        for (size_t at = 0; at < data.size(); at += block)
            m_channel.InputData(0, data.data() + at, static_cast<int>(std::min(block, data.size() - at)), 0, 0, 0,
                                false);
    }

    QTemporaryDir m_dir;
    CDecodeSoftChannel m_channel{30};
};

Bytes Concat(const TestStream& stream, size_t from, bool withAudio)
{
    Bytes all;
    for (size_t i = from; i < stream.frames.size(); ++i) {
        all.insert(all.end(), stream.frames[i].begin(), stream.frames[i].end());
        if (withAudio) {
            const Bytes audio = AudioFrame();
            all.insert(all.end(), audio.begin(), audio.end());
        }
    }
    return all;
}

} // namespace

TEST_F(DecodeSoftChannel, AnAviRecordingStartsAtTheFirstKeyFrame)
{
    const TestStream& stream = EncodedStream(false, 352, 288);
    ASSERT_TRUE(stream.key[25]);
    const std::string path = Path("1/20240506070809000.avi");
    ASSERT_TRUE(m_channel.StartRecord(0, path.c_str()));
    EXPECT_EQ(m_channel.IsRecording(), 1);
    // Joined in the middle of the first group: frames 5-24 and their sound cannot be played.
    FeedInBlocks(Concat(stream, 5, true));
    bool wasH265 = true;
    ASSERT_TRUE(m_channel.StopRecord(0, &wasH265));
    EXPECT_FALSE(wasH265);
    EXPECT_EQ(m_channel.IsRecording(), 0);
    EXPECT_EQ(m_channel.RecordPath(), path);

    const std::vector<Chunk> chunks = MoviChunks(ReadFile(QString::fromStdString(path)));
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front().id, "00dc") << "the file starts with the key frame, not its sound";
    const Bytes& key = stream.frames[25];
    const Bytes& first = chunks.front().data;
    ASSERT_GE(first.size(), key.size() - 16);
    EXPECT_TRUE(std::equal(key.begin() + 16, key.end(), first.end() - static_cast<long>(key.size() - 16)));
    int video = 0, audio = 0;
    for (const Chunk& chunk : chunks) {
        video += chunk.id == "00dc";
        audio += chunk.id == "01wb";
    }
    EXPECT_EQ(video, static_cast<int>(stream.frames.size()) - 25);
    EXPECT_GT(audio, 0);
}

TEST_F(DecodeSoftChannel, AnH265StreamTurnsTheAviRecordingIntoARawFile)
{
    const TestStream& stream = EncodedStream(true, 352, 288);
    const std::string path = Path("2/rec.avi");
    ASSERT_TRUE(m_channel.StartRecord(0, path.c_str()));
    // In blocks that start and end inside frames: the key frame that tells H.265 lies inside one.
    FeedInBlocks(Concat(stream, 3, false), 4096);
    EXPECT_EQ(m_channel.IsRecording(), 1);
    bool wasH265 = false;
    ASSERT_TRUE(m_channel.StopRecord(0, &wasH265));
    EXPECT_TRUE(wasH265);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));

    // The raw file holds the stream from its first key frame on, every frame whole.
    const std::vector<Bytes> frames = ReadFrames(ReadFile(QString::fromStdString(Path("2/rec.h265"))));
    ASSERT_EQ(frames.size(), stream.frames.size() - 25);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], stream.frames[25 + i]) << i;

    // The next recording of the same channel starts as AVI again.
    ASSERT_TRUE(m_channel.StartRecord(0, Path("2/next.avi").c_str()));
    FeedInBlocks(Concat(EncodedStream(false, 352, 288), 0, false));
    ASSERT_TRUE(m_channel.StopRecord(0, &wasH265));
    EXPECT_FALSE(wasH265);
    EXPECT_FALSE(MoviChunks(ReadFile(QString::fromStdString(Path("2/next.avi")))).empty());
}

// An older camera's MPEG-4 Part 2 or MJPEG, relayed in the maker's frames: the AVI writer made
// for H.264 cannot take them, so the recording becomes a raw file too instead of an AVI without
// a picture, and holds every frame whole (a JPEG picture's bytes may look like a frame header).
TEST_F(DecodeSoftChannel, OlderCodecsTurnTheAviRecordingIntoARawFile)
{
    struct Case {
        const char* name;
        quoril::wire::FrameCodec codec;
        Bytes key; // a key frame's payload; P frames follow for MPEG-4
        bool pFrames;
    };
    const Case cases[] = {
        {"mpeg4", quoril::wire::kCodecMpeg4, {0, 0, 1, 0xB0, 1, 0, 0, 1, 0x20, 0x08, 0, 0, 1, 0xB6, 0x10}, true},
        {"mjpeg", quoril::wire::kCodecMjpeg, {0xFF, 0xD8, 0x00, 0x00, 0x01, 0xFC, 0x02, 0x40, 0xFF, 0xD9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> sent;
        for (int i = 0; i < 6; ++i) {
            Bytes frame;
            if (i % 3 == 0 || !c.pFrames) {
                quoril::wire::AppendKeyFrameHeader(frame, 25, 704, 576,
                                                   quoril::wire::PackFrameTime(2024, 5, 6, 7, 8, i),
                                                   static_cast<uint32_t>(c.key.size()), c.codec);
                frame.insert(frame.end(), c.key.begin(), c.key.end());
            } else {
                const Bytes vop{0, 0, 1, 0xB6, 0x50, static_cast<unsigned char>(i)};
                quoril::wire::AppendPFrameHeader(frame, static_cast<uint32_t>(vop.size()));
                frame.insert(frame.end(), vop.begin(), vop.end());
            }
            sent.push_back(frame);
        }
        Bytes all;
        for (const Bytes& frame : sent)
            all.insert(all.end(), frame.begin(), frame.end());
        const std::string path = Path((std::string(c.name) + "/rec.avi").c_str());
        ASSERT_TRUE(m_channel.StartRecord(0, path.c_str()));
        FeedInBlocks(all, 7);
        bool raw = false;
        ASSERT_TRUE(m_channel.StopRecord(0, &raw));
        EXPECT_TRUE(raw);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
        const std::vector<Bytes> frames =
            ReadFrames(ReadFile(QString::fromStdString(Path((std::string(c.name) + "/rec.h265").c_str()))));
        ASSERT_EQ(frames.size(), sent.size());
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i], sent[i]) << i;
    }
}

TEST_F(DecodeSoftChannel, ARawRecordingHoldsEveryBlockFedTheLastAndTheLargeOnesIncluded)
{
    std::mt19937 random(5);
    std::vector<Bytes> blocks;
    for (const size_t size : {size_t{1}, size_t{700}, size_t{1024 * 1024}, size_t{1024 * 1024 + 1}, size_t{3000},
                              size_t{3 * 1024 * 1024}, size_t{17}}) {
        Bytes block(size);
        for (unsigned char& byte : block)
            byte = static_cast<unsigned char>(random());
        blocks.push_back(std::move(block));
    }
    // A framed stream's raw recording starts at a key frame: a P frame before it is left out.
    const Bytes pFrame = {0x00, 0x00, 0x01, 0xFD, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x41};
    Bytes keyFrame = {0x00, 0x00, 0x01, 0xFC, 0x02, 0x19, 0x2C, 0x24, 0, 0, 0, 0, 0x09, 0x00, 0x00, 0x00};
    const Bytes keyPayload = {0x00, 0x00, 0x01, 0x67, 0x42, 0x00, 0x00, 0x01, 0x68};
    keyFrame.insert(keyFrame.end(), keyPayload.begin(), keyPayload.end());
    blocks.insert(blocks.begin(), keyFrame);
    for (const DecodeSource kind : {DecodeSource::MakerStream, DecodeSource::PassThrough}) {
        SCOPED_TRACE(static_cast<int>(kind));
        CDecodeSoftChannel channel(31);
        ASSERT_TRUE(channel.open(0, kind, 1));
        const std::string path = Path(kind == DecodeSource::MakerStream ? "raw/a.h264" : "raw/b.h264");
        ASSERT_TRUE(channel.StartRecord(0, path.c_str()));
        Bytes expected;
        channel.InputData(0, pFrame.data(), static_cast<int>(pFrame.size()), 0, 0, 0, false);
        if (kind == DecodeSource::PassThrough)
            expected = pFrame;
        for (const Bytes& block : blocks) {
            // Random bytes go to the player too: refused or skipped, never a crash.
            channel.InputData(0, block.data(), static_cast<int>(block.size()), 0, 0, 0, false);
            expected.insert(expected.end(), block.begin(), block.end());
        }
        EXPECT_FALSE(channel.InputData(0, nullptr, 10, 0, 0, 0, false));
        EXPECT_FALSE(channel.InputData(0, blocks[0].data(), -1, 0, 0, 0, false));
        ASSERT_TRUE(channel.StopRecord(0, nullptr));
        EXPECT_FALSE(channel.StopRecord(0, nullptr)) << "nothing left to close";
        EXPECT_TRUE(ReadFile(QString::fromStdString(path)) == expected);
    }
}

// A recording whose file stops taking what is written (here at the largest file the process may
// write: EFBIG, as a file system's own limit gives) says why for as long as it runs, in AVI as in
// a raw file, and nothing more reaches that file, also once writes would go through again: what
// it holds stays as it was. The next recording starts with a clean slate.
TEST_F(DecodeSoftChannel, ARecordingWhoseFileRefusesAWriteSaysWhyAndTakesNothingMore)
{
    const Bytes all = Concat(EncodedStream(false, 352, 288), 0, true);
    const Bytes firstHalf(all.begin(), all.begin() + static_cast<long>(all.size() / 2));
    const Bytes secondHalf(all.begin() + static_cast<long>(all.size() / 2), all.end());
    for (const char* name : {"refused.avi", "refused.h264"}) {
        SCOPED_TRACE(name);
        const QString path = QString::fromStdString(Path(name));
        ASSERT_TRUE(m_channel.StartRecord(0, Path(name).c_str()));
        FeedInBlocks(firstHalf);
        EXPECT_EQ(m_channel.RecordError(), 0) << "the file takes what is written";
        const qint64 held = QFileInfo(path).size();
        ASSERT_GT(held, 2048);
        {
            const FileSizeLimit limit(held);
            ASSERT_TRUE(limit.Set());
            FeedInBlocks(secondHalf);
        }
        EXPECT_EQ(m_channel.RecordError(), EFBIG);
        FeedInBlocks(all);
        EXPECT_EQ(m_channel.RecordError(), EFBIG) << "the first failure stays";
        EXPECT_EQ(QFileInfo(path).size(), held);
        EXPECT_TRUE(m_channel.StopRecord(0, nullptr));
        EXPECT_EQ(m_channel.RecordError(), 0) << "no recording runs";

        ASSERT_TRUE(m_channel.StartRecord(0, Path("next.h264").c_str()));
        FeedInBlocks(all);
        EXPECT_EQ(m_channel.RecordError(), 0);
        EXPECT_TRUE(m_channel.StopRecord(0, nullptr));
        QFile::remove(QString::fromStdString(Path("next.h264")));
    }
}

TEST_F(DecodeSoftChannel, ARecordingThatCannotBeOpenedIsRefused)
{
    QFile blocker(QDir(m_dir.path()).filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const char* name : {"file/sub/rec.avi", "file/rec.h264"})
        EXPECT_FALSE(m_channel.StartRecord(0, Path(name).c_str())) << name;
    EXPECT_FALSE(m_channel.StartRecord(0, nullptr));
    EXPECT_FALSE(m_channel.StartRecord(0, ""));
    EXPECT_EQ(m_channel.IsRecording(), 0);
    EXPECT_FALSE(m_channel.StopRecord(0, nullptr));

    // A running recording is not replaced by a second start.
    ASSERT_TRUE(m_channel.StartRecord(0, Path("keep.h264").c_str()));
    EXPECT_FALSE(m_channel.StartRecord(0, Path("other.h264").c_str()));
    EXPECT_TRUE(m_channel.StopRecord(0, nullptr));
    EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).filePath("other.h264")));
}

TEST_F(DecodeSoftChannel, OpenAndCloseFollowTheSourceKind)
{
    EXPECT_TRUE(m_channel.open(0, DecodeSource::MakerStream, 1)) << "already open";
    int width = 0, height = 0;
    EXPECT_FALSE(m_channel.GetPictureSize(0, nullptr, &height));
    EXPECT_TRUE(m_channel.close());
    EXPECT_TRUE(m_channel.close()) << "nothing open";
    EXPECT_FALSE(m_channel.open(0, DecodeSource::File, 1)) << "a file is opened as a file, not as a stream";
    EXPECT_FALSE(m_channel.GetPictureSize(0, &width, &height));
}

// Every vendor's device feeds the player the same framed stream: the source kind each vendor
// row names opens, decodes and tells the picture size the window reports. A vendor added with a
// row is tried here as well.
TEST_F(DecodeSoftChannel, EveryVendorsStreamIsDecodedAndReportsItsPictureSize)
{
    const TestStream& stream = EncodedStream(false, 352, 288);
    for (const Pelk_VendorAbilities& row : kPelkVendors) {
        SCOPED_TRACE(row.name);
        CDecodeSoftChannel channel(33);
        ASSERT_TRUE(channel.open(0, StreamSource(row.streamFraming), 1));
        ASSERT_TRUE(channel.StartPreview(0));
        for (size_t i = 0; i < 3; ++i)
            ASSERT_TRUE(channel.InputData(0, stream.frames[i].data(), static_cast<int>(stream.frames[i].size()), 0, 0,
                                          0, false));
        int width = 0, height = 0;
        EXPECT_TRUE(WaitFor([&] { return channel.GetPictureSize(0, &width, &height); }));
        EXPECT_EQ(width, 352);
        EXPECT_EQ(height, 288);
        EXPECT_TRUE(channel.StopPreview(0));
        EXPECT_TRUE(channel.close());
    }
}

TEST_F(DecodeSoftChannel, VolumeStepsAreClampedAndReadBack)
{
    struct Case {
        int step;
        uint16_t channel;
        int readBack;
    };
    const Case cases[] = {{-5, 0, 1},    {0, 0, 1},       {1, 6553, 1},    {5, 32767, 5},
                          {9, 58981, 9}, {10, 65535, 10}, {11, 65535, 10}, {1000000, 65535, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_TRUE(m_channel.SetVolume(0, VolumeToChannel(c.step)));
        EXPECT_EQ(m_channel.GetVolume(), c.channel);
        EXPECT_EQ(VolumeFromChannel(m_channel.GetVolume()), c.readBack);
    }
}

TEST_F(DecodeSoftChannel, PlaysIntoAWidgetAndLeavesItCleanAfterStopAndClose)
{
    WidgetApplication();
    const QColor background(0, 96, 0);
    QWidget widget;
    widget.resize(352, 288);
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, background);
    widget.setPalette(palette);
    widget.show();
    ProcessEvents();

    const TestStream& stream = EncodedStream(false, 352, 288);
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "stop");
        CDecodeSoftChannel channel(32);
        channel.SetPlayWnd(static_cast<uint64_t>(widget.winId()));
        ASSERT_TRUE(channel.open(0, DecodeSource::MakerStream, 1));
        ASSERT_TRUE(channel.StartPreview(0));
        for (size_t i = 0; i < 3; ++i)
            ASSERT_TRUE(channel.InputData(0, stream.frames[i].data(), static_cast<int>(stream.frames[i].size()), 0, 0,
                                          0, false));
        ASSERT_TRUE(WaitFor([] { return Stats(32).picturesDrawn > 0; }, ProcessEvents));
        ProcessEvents();
        EXPECT_NE(widget.grab().toImage().pixelColor(200, 200), background) << "the picture is shown";
        int width = 0, height = 0;
        ASSERT_TRUE(channel.GetPictureSize(0, &width, &height));
        EXPECT_EQ(width, 352);
        EXPECT_EQ(height, 288);

        if (close)
            ASSERT_TRUE(channel.close());
        else
            ASSERT_TRUE(channel.StopPreview(0));
        const uint32_t drawn = close ? 0 : Stats(32).picturesDrawn;
        for (size_t i = 3; i < 10; ++i)
            channel.InputData(0, stream.frames[i].data(), static_cast<int>(stream.frames[i].size()), 0, 0, 0, false);
        for (int i = 0; i < 20; ++i)
            ProcessEvents();
        EXPECT_EQ(widget.grab().toImage().pixelColor(200, 200), background);
        if (!close) {
            EXPECT_EQ(Stats(32).picturesDrawn, drawn);
            EXPECT_TRUE(channel.close());
        }
    }
}
