/*
 * Checks, byte by byte, what the AVI writer and its repair leave on disk. Made-up stream frames go
 * through the writer's C calls, then the file is read back whole and its numbers are picked out at
 * fixed offsets: a 2048-byte header, the chunks behind it and the idx1 list at the end. A
 * recording is opened, takes a key frame before anything else counts, and is closed. Some tests
 * also read or set the writer's own fields, or look at the file before the close, to see what a
 * killed process would leave. The repair is held against files that were closed normally.
 */
#include "media/AviFileWriter.h"

#include "AviTestFrames.h"
#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

using namespace avi_test;
using namespace quoril::wire;

namespace {

// The length covers the whole stream frame with its header (16 bytes for a key frame, 8 for a P
// frame), which the writer leaves out of the chunk it stores.
int Write(AviFileWriter* writer, const Bytes& frame, const FlumetFrame& info)
{
    return AviFileWriteFrame(writer, frame.data(), static_cast<int>(frame.size()), &info);
}

// Reads a little-endian number, the byte order of AVI. The bytes are taken as unsigned so that
// values from 0x80 up do not sign-extend, and the top one is widened before its shift, which would
// otherwise reach the sign bit of an int. Nothing checks the range: at + 4 must lie inside the
// file.
uint32_t U32(const QByteArray& file, int at)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.constData() + at);
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint16_t U16(const QByteArray& file, int at)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.constData() + at);
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// A position past the end gives a shorter or empty string, so a truncated file shows up as a
// mismatch in the comparison.
std::string Id(const QByteArray& file, int at)
{
    return file.mid(at, 4).toStdString();
}

// The 16 bytes of an idx1 entry, in file order. The offset counts from the "movi" id at 2044, so
// the first chunk, at 2048, has offset 4. The size leaves out the 8-byte chunk head and the pad
// byte.
struct IndexEntry {
    std::string id;
    uint32_t flags, offset, size;
};

// The idx1 list of a closed file, checked to lie where the movi list ends.
std::vector<IndexEntry> ReadIndex(const QByteArray& file)
{
    // The movi size at 2040 counts from the "movi" id, so adding it to that id's position gives
    // the end of the last chunk. An empty list has size 4 and ends at 2048.
    const int indexAt = kAviMoviOffset + static_cast<int>(U32(file, 2040));
    EXPECT_EQ(Id(file, indexAt), "idx1");
    const uint32_t size = U32(file, indexAt + 4);
    // Behind the 8-byte list head and the entries, a closed file has 16 more bytes that the list
    // size does not count. The check is not a fatal one because those need a function returning
    // void.
    EXPECT_EQ(static_cast<int>(indexAt + 8 + size + 16), file.size());
    std::vector<IndexEntry> entries;
    for (uint32_t at = 0; at + 16 <= size; at += 16) {
        const int entry = indexAt + 8 + static_cast<int>(at);
        entries.push_back({Id(file, entry), U32(file, entry + 4), U32(file, entry + 8), U32(file, entry + 12)});
    }
    return entries;
}

// GoogleTest builds a new fixture for each test, so every test starts in an empty folder of its
// own, which goes away with its files when the test ends.
class AviFileWriterTest : public ::testing::Test
{
protected:
    std::string Path(const char* name = "rec.avi") const { return m_dir.filePath(name).toStdString(); }
    // Reads through a handle of its own. While a writer is still open, this shows what has really
    // left the writer for the file, which the tests of a cut-off recording rely on.
    QByteArray Contents(const char* name = "rec.avi") const
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir m_dir;
};

// A 32-bit header value expected at an offset from the start of the file; the name is there for
// the failure message.
struct Field {
    int offset;
    uint32_t value;
    const char* name;
};

void ExpectIds(const QByteArray& file, const std::vector<std::pair<int, std::string>>& ids)
{
    for (const auto& [offset, id] : ids)
        EXPECT_EQ(Id(file, offset), id) << "at " << offset;
}

void ExpectFields(const QByteArray& file, const std::vector<Field>& fields, const char* where)
{
    for (const Field& field : fields)
        EXPECT_EQ(U32(file, field.offset), field.value) << where << ": " << field.name << " at " << field.offset;
}

// Pins the header of a recording with pictures alone. The space an audio stream list would take is
// part of the JUNK chunk, which fills up to the movi list at 2036.
TEST_F(AviFileWriterTest, HeaderWithoutAudio)
{
    AviFileWriter* writer = AviFileOpen(Path().c_str());
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(Write(writer, KeyFrame(1000), VideoInfo(true)), 0);
    ASSERT_EQ(Write(writer, PFrame(300), VideoInfo(false)), 0);
    ASSERT_EQ(Write(writer, PFrame(200), VideoInfo(false)), 0);
    ASSERT_EQ(AviFileClose(writer), 0);

    const QByteArray file = Contents();
    // Each chunk has an 8-byte head. The key frame's holds 8 bytes more than its payload, so 1000
    // becomes 1008; P frames are stored at their payload size. Here the chunks end at 2048 + 1016
    // + 308 + 208 = 3580.
    const uint32_t dataEnd = 2048 + (1008 + 8) + (300 + 8) + (200 + 8);
    ExpectIds(file,
              {{0, "RIFF"},
               {8, "AVI "},
               {12, "LIST"},
               {20, "hdrl"},
               {24, "avih"},
               {88, "LIST"},
               {96, "strl"},
               {100, "strh"},
               {108, "vids"},
               {112, "H264"},
               {164, "strf"},
               {188, "H264"},
               {212, "JUNK"},
               {2036, "LIST"},
               {2044, "movi"}});
    // The sizes have to nest. The header list starts counting at 20, and 20 + 192 = 212 is where
    // JUNK begins; 212 + 8 + 1816 = 2036 is where the movi list begins. The RIFF size, 3580 + 48 =
    // 3628, counts from byte 8 and so ends with the last index entry. The frame rate is rate over
    // scale, 25000 / 1000 = 25.
    ExpectFields(file,
                 {{4, dataEnd + 3 * 16, "RIFF size"},
                  {16, 192, "header list size"},
                  {28, 56, "avih size"},
                  {32, 40000, "microseconds per frame"},
                  {36, 50000, "bytes per second"},
                  {44, 0x910, "flags"},
                  {48, 3, "total frames"},
                  {56, 1, "streams"},
                  {60, 1048576, "buffer size"},
                  {64, 352, "width"},
                  {68, 288, "height"},
                  {92, 116, "stream list size"},
                  {104, 56, "strh size"},
                  {128, 1000, "scale"},
                  {132, 25000, "rate"},
                  {140, 3, "length"},
                  {148, 0xFFFFFFFF, "quality"},
                  {168, 40, "strf size"},
                  {172, 40, "bitmap header size"},
                  {176, 352, "bitmap width"},
                  {180, 288, "bitmap height"},
                  {192, 352 * 288 * 3, "image size"},
                  {216, 1816, "JUNK size"},
                  {2040, dataEnd - 2044, "movi size"}},
                 "without audio");
    EXPECT_EQ(U16(file, 160), 352);
    EXPECT_EQ(U16(file, 162), 288);
    EXPECT_EQ(U16(file, 184), 1);
    EXPECT_EQ(U16(file, 186), 24);
    // 3580 + 8 + 48 + 16 = 3652: the index head, three entries and the 16 bytes behind them, which
    // the RIFF size leaves out.
    EXPECT_EQ(file.size(), static_cast<int>(dataEnd + 8 + 3 * 16 + 16));
}

// The stream's audio is A-law at one byte a sample, but the file holds 16-bit PCM. The header
// therefore has to describe the decoded sound, and each 320-byte payload becomes a chunk of 640
// bytes.
TEST_F(AviFileWriterTest, HeaderWithAudioDescribesThePcmWritten)
{
    AviFileWriter* writer = AviFileOpen(Path().c_str());
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(Write(writer, KeyFrame(1000), VideoInfo(true)), 0);
    ASSERT_EQ(Write(writer, AudioFrame(320), AudioInfo()), 0);
    ASSERT_EQ(Write(writer, PFrame(300), VideoInfo(false)), 0);
    ASSERT_EQ(Write(writer, AudioFrame(320), AudioInfo()), 0);
    ASSERT_EQ(AviFileClose(writer), 0);

    const QByteArray file = Contents();
    const uint32_t dataEnd = 2048 + (1008 + 8) + (640 + 8) + (300 + 8) + (640 + 8);
    ExpectIds(
        file,
        {{212, "LIST"}, {220, "strl"}, {224, "strh"}, {232, "auds"}, {288, "strf"}, {312, "JUNK"}, {2044, "movi"}});
    // The audio stream list takes 8 + 92 = 100 bytes, so the header list grows from 192 to 292 and
    // JUNK shrinks from 1816 to 1716, which leaves the movi list at the same place. Rate over
    // scale is 16000 / 2 = 8000 samples a second, and the length counts samples, 2 * 320 = 640,
    // not chunks.
    ExpectFields(file,
                 {{4, dataEnd + 4 * 16, "RIFF size"},
                  {16, 292, "header list size"},
                  {48, 2, "total frames"},
                  {56, 2, "streams"},
                  {140, 2, "video length"},
                  {216, 92, "audio list size"},
                  {228, 56, "strh size"},
                  {236, 1, "handler"},
                  {252, 2, "scale"},
                  {256, 16000, "rate"},
                  {264, 640, "length in samples"},
                  {268, 960, "buffer size"},
                  {276, 2, "sample size"},
                  {292, 16, "strf size"},
                  {300, 8000, "samples per second"},
                  {304, 16000, "bytes per second"},
                  {316, 1716, "JUNK size"},
                  {2040, dataEnd - 2044, "movi size"}},
                 "with audio");
    EXPECT_EQ(U16(file, 296), 1);  // PCM
    EXPECT_EQ(U16(file, 298), 1);  // mono
    EXPECT_EQ(U16(file, 308), 2);  // block align
    EXPECT_EQ(U16(file, 310), 16); // bits per sample
}

// The rate comes from the key frames' headers and goes into the file header twice: as whole
// microseconds per frame, rounded down (1000000 / 60 gives 16666), and as frames per 1000 seconds.
// 30 is the exception, written as 29970, that is 29.97 frames a second.
TEST_F(AviFileWriterTest, FrameRateIsTheWholeByte)
{
    struct Case {
        std::vector<int> keyRates;
        uint32_t microseconds;
        uint32_t rate;
    };
    const Case cases[] = {
        {{25}, 40000, 25000},    {{60}, 16666, 60000},
        {{30}, 33333, 29970},    {{50, 0}, 20000, 50000}, // a key frame without a rate keeps the last one
        {{0}, 40000, 25000},                              // none known: 25
        {{0, 15}, 66666, 15000},
    };
    for (const Case& c : cases) {
        AviFileWriter* writer = AviFileOpen(Path().c_str());
        ASSERT_NE(writer, nullptr);
        // Each key frame brings its own rate, and the P frame behind it brings none. The header is
        // checked after the close, so a rate first seen at the second key frame, as in {0, 15},
        // must still reach it.
        for (int rate : c.keyRates) {
            ASSERT_EQ(Write(writer, KeyFrame(100, rate), VideoInfo(true)), 0);
            ASSERT_EQ(Write(writer, PFrame(50), VideoInfo(false)), 0);
        }
        ASSERT_EQ(AviFileClose(writer), 0) << c.keyRates.back();
        const QByteArray file = Contents();
        EXPECT_EQ(U32(file, 32), c.microseconds) << c.keyRates.front();
        EXPECT_EQ(U32(file, 132), c.rate) << c.keyRates.front();
    }
}

// RIFF chunks start at even offsets. An odd chunk gets one zero byte behind it that its size does
// not count, while the next chunk's offset must, or the index would point one byte early.
TEST_F(AviFileWriterTest, OddChunksArePaddedAndTheOffsetsCountThePad)
{
    AviFileWriter* writer = AviFileOpen(Path().c_str());
    ASSERT_NE(writer, nullptr);
    const Bytes key = KeyFrame(101); // chunk of 109 bytes
    const Bytes odd = PFrame(51);
    const Bytes even = PFrame(60);
    ASSERT_EQ(Write(writer, key, VideoInfo(true)), 0);
    ASSERT_EQ(Write(writer, odd, VideoInfo(false)), 0);
    ASSERT_EQ(Write(writer, even, VideoInfo(false)), 0);
    ASSERT_EQ(Write(writer, odd, VideoInfo(false)), 0);
    ASSERT_EQ(AviFileClose(writer), 0);

    const QByteArray file = Contents();
    const std::vector<IndexEntry> index = ReadIndex(file);
    ASSERT_EQ(index.size(), 4u);
    const uint32_t sizes[] = {109, 51, 60, 51};
    // Each step adds the 8-byte head and the padded size: 4, then 4 + 8 + 110 = 122, then 122 + 8
    // + 52 = 182, then 182 + 8 + 60 = 250. The 60-byte chunk needs no pad.
    const uint32_t offsets[] = {4, 4 + 8 + 110, 4 + 8 + 110 + 8 + 52, 4 + 8 + 110 + 8 + 52 + 8 + 60};
    for (size_t i = 0; i < index.size(); ++i) {
        EXPECT_EQ(index[i].id, "00dc") << i;
        EXPECT_EQ(index[i].flags, i == 0 ? 0x10u : 0u) << i;
        EXPECT_EQ(index[i].size, sizes[i]) << i;
        EXPECT_EQ(index[i].offset, offsets[i]) << i;
        // Each entry points at its chunk.
        EXPECT_EQ(Id(file, 2044 + static_cast<int>(offsets[i])), "00dc") << i;
        EXPECT_EQ(U32(file, 2044 + static_cast<int>(offsets[i]) + 4), sizes[i]) << i;
        if (sizes[i] % 2) {
            EXPECT_EQ(file.at(2044 + static_cast<int>(offsets[i] + 8 + sizes[i])), 0) << i << ": pad byte";
        }
    }
    // The key frame's chunk: a marker, the header's date, the payload without its header.
    const QByteArray keyChunk = file.mid(2048 + 8, 109);
    EXPECT_EQ(keyChunk.left(4), QByteArray("\x00\x00\x00\xFD", 4));
    EXPECT_EQ(U32(keyChunk, 4), kTime);
    EXPECT_EQ(keyChunk.mid(8), QByteArray(reinterpret_cast<const char*>(key.data()) + 16, 101));
    EXPECT_EQ(file.mid(2048 + 8 + 110 + 8, 51), QByteArray(reinterpret_cast<const char*>(odd.data()) + 8, 51));
}

// One long audio frame becomes several chunks of at most 1024 samples, and the stream length in
// the header still counts all its samples.
TEST_F(AviFileWriterTest, AudioIsDecodedFromALawAndSplitAt1024Samples)
{
    AviFileWriter* writer = AviFileOpen(Path().c_str());
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(Write(writer, KeyFrame(100), VideoInfo(true)), 0);
    Bytes audio;
    AppendAudioFrameHeader(audio, 2500);
    const unsigned char codes[] = {0xD5, 0x55, 0xAA, 0x2A};
    for (int i = 0; i < 2500; ++i)
        audio.push_back(codes[i % 4]);
    ASSERT_EQ(Write(writer, audio, AudioInfo()), 0);
    ASSERT_EQ(AviFileClose(writer), 0);

    const QByteArray file = Contents();
    const std::vector<IndexEntry> index = ReadIndex(file);
    ASSERT_EQ(index.size(), 4u);
    // 2500 samples split into 1024, 1024 and 452, at two bytes each. Entry 0 of the index is the
    // key frame, hence the i + 1 below.
    const uint32_t sizes[] = {2048, 2048, 904};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(index[i + 1].id, "01wb");
        EXPECT_EQ(index[i + 1].size, sizes[i]);
    }
    EXPECT_EQ(U32(file, 264), 2500u);
    const int samples = 2044 + static_cast<int>(index[1].offset) + 8;
    // The decoded values of the four codes above: the smallest and the largest level A-law has,
    // each with both signs. A swapped sign bit or byte order would show in them.
    const int16_t want[] = {8, -8, 32256, -32256};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<int16_t>(U16(file, samples + 2 * i)), want[i]) << i;
}

// The writer holds 30000 index entries in memory. One chunk more moves them to a side file, and
// the close has to join both parts in order into a single idx1 list.
TEST_F(AviFileWriterTest, The30001stChunkSpillsToTheSideIndexWhichIsGoneAfterClose)
{
    const std::string path = Path();
    const QString sideIndex = QString::fromStdString(path + ".idx");
    AviFileWriter* writer = AviFileOpen(path.c_str());
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(Write(writer, KeyFrame(20), VideoInfo(true)), 0);
    // The key frame was the first chunk, so the loop brings the count to exactly 30000: memory is
    // full, but nothing has spilled yet. The sizes vary between 10 and 12 so that odd and even
    // chunks mix.
    for (int i = 1; i < 30000; ++i)
        ASSERT_EQ(Write(writer, PFrame(10 + i % 3), VideoInfo(false)), 0) << i;
    EXPECT_FALSE(QFile::exists(sideIndex));
    ASSERT_EQ(Write(writer, PFrame(11), VideoInfo(false)), 0);
    // The full block goes out at 16 bytes an entry, 480000 bytes, and the new chunk's entry is the
    // only one in memory.
    EXPECT_EQ(QFile(sideIndex).size(), 30000 * 16);
    EXPECT_EQ(writer->indexCount, 1);
    ASSERT_EQ(AviFileClose(writer), 0);
    EXPECT_FALSE(QFile::exists(sideIndex));

    const QByteArray file = Contents();
    EXPECT_EQ(U32(file, 48), 30001u);
    const std::vector<IndexEntry> index = ReadIndex(file);
    ASSERT_EQ(index.size(), 30001u);
    uint32_t offset = 4;
    for (size_t i = 0; i < index.size(); ++i) {
        // The key frame's 20 bytes are stored as 28. The last chunk was written apart from the
        // loop with 11 bytes, where the loop's formula would give 10 for i = 30000.
        const uint32_t size = i == 0 ? 28 : (i == 30000 ? 11 : 10 + i % 3);
        ASSERT_EQ(index[i].offset, offset) << i;
        ASSERT_EQ(index[i].size, size) << i;
        offset += 8 + size + size % 2;
    }
}

// A player can't decode pictures without a key frame to start from, so frames before the first one
// are refused and leave no trace in the counts, the streams or the index.
TEST_F(AviFileWriterTest, NothingCountsBeforeTheFirstKeyFrame)
{
    AviFileWriter* writer = AviFileOpen(Path().c_str());
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(Write(writer, PFrame(300), VideoInfo(false)), -1);
    EXPECT_EQ(Write(writer, AudioFrame(320), AudioInfo()), -1);
    EXPECT_EQ(writer->videoFrames, 0);
    EXPECT_FALSE(writer->hasAudio);
    // With no frame taken there is no recording to finish: the close reports -1 and adds no index.
    EXPECT_EQ(AviFileClose(writer), -1);
    // The header written at the open stays: an empty movi list.
    const QByteArray empty = Contents();
    ASSERT_EQ(empty.size(), 2048);
    EXPECT_EQ(Id(empty, 0), "RIFF");
    EXPECT_EQ(Id(empty, 2044), "movi");
    EXPECT_EQ(U32(empty, 2040), 4u);
    EXPECT_EQ(U32(empty, 48), 0u);

    writer = AviFileOpen(Path().c_str());
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(Write(writer, AudioFrame(320), AudioInfo()), -1);
    ASSERT_EQ(Write(writer, KeyFrame(100), VideoInfo(true)), 0);
    ASSERT_EQ(AviFileClose(writer), 0);
    const QByteArray file = Contents();
    EXPECT_EQ(U32(file, 48), 1u);
    EXPECT_EQ(U32(file, 56), 1u) << "the refused audio frame made no audio stream";
    EXPECT_EQ(ReadIndex(file).size(), 1u);
}

// Sets the writer's position by hand instead of writing gigabytes. A refused chunk must change
// nothing, neither the counts nor the position, so that the file can still be closed with what it
// holds.
TEST_F(AviFileWriterTest, AChunkThatWouldPassTwoGibibytesIsRefused)
{
    AviFileWriter* writer = AviFileOpen(Path().c_str());
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(Write(writer, KeyFrame(100), VideoInfo(true)), 0);
    // As if nearly 2 GiB of chunks had been written.
    const int64_t written = writer->nextOffset;
    // This leaves 200 bytes below the limit, less than any of the three frames needs: 308 for the
    // P frame, 648 for the decoded audio and 316 for the key frame, heads included.
    writer->nextOffset = kAviMaxFileSize - kAviMoviOffset - 200;
    EXPECT_EQ(Write(writer, PFrame(300), VideoInfo(false)), -1);
    EXPECT_EQ(Write(writer, AudioFrame(320), AudioInfo()), -1);
    EXPECT_EQ(Write(writer, KeyFrame(300), VideoInfo(true)), -1);
    EXPECT_EQ(writer->videoFrames, 1);
    EXPECT_EQ(writer->indexCount, 1);
    EXPECT_FALSE(writer->hasAudio);
    EXPECT_EQ(writer->nextOffset, kAviMaxFileSize - kAviMoviOffset - 200);
    // The true position comes back before the close, so that the list size and the index match the
    // bytes really on disk.
    writer->nextOffset = written;
    ASSERT_EQ(AviFileClose(writer), 0);
    EXPECT_EQ(ReadIndex(Contents()).size(), 1u);
}

// A write the file refuses (here past the largest file the process may write: EFBIG) is kept as
// the writer's error, which tells it from a frame merely passed over; from then on no frame
// reaches the file, also once writes would go through again.
TEST_F(AviFileWriterTest, AFileThatRefusesAWriteKeepsWhyAndTakesNothingMore)
{
    AviFileWriter* writer = AviFileOpen(Path().c_str());
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(Write(writer, KeyFrame(100), VideoInfo(true)), 0);
    // A P frame announced as audio is refused for its content, before any write is tried, so no
    // error may be recorded.
    EXPECT_EQ(Write(writer, PFrame(100), AudioInfo()), -1) << "passed over";
    EXPECT_EQ(writer->writeError, 0);
    const qint64 held = Contents().size();
    {
        // The limit equals the file's present size, so the next byte would pass it. It holds for
        // this block alone; the writes after it could succeed again and must still be refused.
        const FileSizeLimit limit(held);
        ASSERT_TRUE(limit.Set());
        EXPECT_EQ(Write(writer, PFrame(300), VideoInfo(false)), -1);
    }
    EXPECT_EQ(writer->writeError, EFBIG);
    EXPECT_EQ(Write(writer, PFrame(300), VideoInfo(false)), -1);
    EXPECT_EQ(Write(writer, KeyFrame(300), VideoInfo(true)), -1);
    EXPECT_EQ(writer->writeError, EFBIG) << "the first failure stays";
    EXPECT_EQ(writer->videoFrames, 1);
    EXPECT_EQ(Contents().size(), held);
    AviFileClose(writer);
}

// Each refusal must leave the writer usable: the one good key frame in the middle is still taken,
// and the close succeeds with that single frame.
TEST_F(AviFileWriterTest, BadFramesAreRefused)
{
    AviFileWriter* writer = AviFileOpen(Path().c_str());
    ASSERT_NE(writer, nullptr);
    const Bytes key = KeyFrame(100);
    const FlumetFrame keyInfo = VideoInfo(true);
    FlumetFrame other = VideoInfo(false);
    other.frameType = FLUMET_FRAME_OTHER;
    EXPECT_EQ(AviFileWriteFrame(nullptr, key.data(), static_cast<int>(key.size()), &keyInfo), -1);
    EXPECT_EQ(AviFileWriteFrame(writer, nullptr, 100, &keyInfo), -1);
    EXPECT_EQ(AviFileWriteFrame(writer, key.data(), static_cast<int>(key.size()), nullptr), -1);
    // 16 bytes are just the key frame's header, with no payload behind it.
    EXPECT_EQ(AviFileWriteFrame(writer, key.data(), 16, &keyInfo), -1);
    EXPECT_EQ(AviFileWriteFrame(writer, key.data(), -4, &keyInfo), -1);
    // The stream reader's info and the frame's own header must agree on the kind of frame. Both
    // directions are tried, this one before the first key frame and the other after it.
    EXPECT_EQ(Write(writer, PFrame(100), keyInfo), -1) << "a P frame's header is no key frame";
    ASSERT_EQ(Write(writer, key, keyInfo), 0);
    EXPECT_EQ(Write(writer, key, VideoInfo(false)), -1) << "a key frame's header is no P frame";
    EXPECT_EQ(Write(writer, PFrame(100), AudioInfo()), -1);
    EXPECT_EQ(Write(writer, PFrame(100), other), -1);
    EXPECT_EQ(writer->videoFrames, 1);
    EXPECT_EQ(AviFileClose(writer), 0);
    EXPECT_EQ(AviFileClose(nullptr), -1);
}

// Covers the paths an open turns down and the leftovers it clears away. A side index from an
// earlier recording must go, or its entries could end up in the new file's index.
TEST_F(AviFileWriterTest, OpenRefusesWhatItCannotWriteAndRemovesAStaleSideIndex)
{
    EXPECT_EQ(AviFileOpen(nullptr), nullptr);
    EXPECT_EQ(AviFileOpen(""), nullptr);
    EXPECT_EQ(AviFileOpen(Path("missing/rec.avi").c_str()), nullptr);
    // A path the file system takes, but whose side index path would not fit its field.
    QString folder = m_dir.path();
    // Nested folders make the path long while each name stays under the 255 bytes that common file
    // systems allow.
    for (int i = 0; i < 4; ++i)
        folder += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Fills the file name up with letters so that the whole path has the wanted length, with 1
    // character for the slash and 4 for ".avi".
    const auto pathOfLength = [&](int length) {
        const int name = length - static_cast<int>(folder.size()) - 1;
        return (folder + QLatin1Char('/') + QString(name - 4, QLatin1Char('n')) + QStringLiteral(".avi")).toStdString();
    };
    // The side index adds the 4 characters of ".idx". A path of 1019 gives 1023, or 1024 with the
    // terminating zero, and is the longest taken; 1020 is one too many.
    EXPECT_EQ(AviFileOpen(pathOfLength(1020).c_str()), nullptr);
    AviFileWriter* fits = AviFileOpen(pathOfLength(1019).c_str());
    ASSERT_NE(fits, nullptr);
    // Opened but never given a frame, so the close reports -1.
    EXPECT_EQ(AviFileClose(fits), -1);

    QFile stale(QString::fromStdString(Path() + ".idx"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // Five entries' worth of bytes: had they been taken over, the index read at the end would hold
    // more than the one entry expected.
    stale.write(QByteArray(16 * 5, 'S'));
    stale.close();
    AviFileWriter* writer = AviFileOpen(Path().c_str());
    ASSERT_NE(writer, nullptr);
    EXPECT_FALSE(stale.exists());
    ASSERT_EQ(Write(writer, KeyFrame(100), VideoInfo(true)), 0);
    ASSERT_EQ(AviFileClose(writer), 0);
    EXPECT_EQ(ReadIndex(Contents()).size(), 1u);
}

// ---- a recording cut off by a kill or a power failure

TEST_F(AviFileWriterTest, TheFileOnDiskIsAPlayableAviAtEveryKeyFrame)
{
    AviFileWriter* writer = AviFileOpen(Path().c_str());
    ASSERT_NE(writer, nullptr);
    QByteArray file = Contents();
    ASSERT_EQ(file.size(), 2048) << "the header is on disk from the open on";
    ExpectIds(file,
              {{0, "RIFF"}, {8, "AVI "}, {12, "LIST"}, {24, "avih"}, {108, "vids"}, {2036, "LIST"}, {2044, "movi"}});
    EXPECT_EQ(U32(file, 2040), 4u);

    ASSERT_EQ(Write(writer, KeyFrame(1000), VideoInfo(true)), 0);
    ASSERT_EQ(Write(writer, PFrame(300), VideoInfo(false)), 0);
    file = Contents();
    // Every chunk is on disk; the header counts up to the last key frame.
    EXPECT_EQ(file.size(), 2048 + (1008 + 8) + (300 + 8));
    // The P frame's chunk is in the file but not yet in the header. The movi size ends behind the
    // key frame, 4 + 1016 = 1020, so a player that trusts the header sees a complete, if shorter,
    // recording.
    ExpectFields(file,
                 {{48, 1, "total frames"},
                  {140, 1, "length"},
                  {64, 352, "width"},
                  {68, 288, "height"},
                  {2040, 4 + 1008 + 8, "movi size"}},
                 "after the first key frame");

    ASSERT_EQ(Write(writer, KeyFrame(500), VideoInfo(true)), 0);
    file = Contents();
    // The second key frame brings the header up to date with everything before it as well: 3
    // frames and 4 + 1016 + 308 + 516 = 1844 bytes.
    ExpectFields(file, {{48, 3, "total frames"}, {2040, 4 + (1008 + 8) + (300 + 8) + (508 + 8), "movi size"}},
                 "after the second key frame");
    ASSERT_EQ(AviFileClose(writer), 0);
}

// The frames of one recording with every kind of chunk: key frames, P frames (one of odd size)
// and audio.
std::vector<std::pair<Bytes, FlumetFrame>> Recording()
{
    // The order matters to the repair test, which picks its cuts by position: the second key frame
    // is the fifth frame, and an audio chunk comes last.
    return {{KeyFrame(1000), VideoInfo(true)}, {PFrame(301), VideoInfo(false)},  {AudioFrame(320), AudioInfo()},
            {PFrame(200), VideoInfo(false)},   {KeyFrame(700), VideoInfo(true)}, {PFrame(99), VideoInfo(false)},
            {AudioFrame(320), AudioInfo()}};
}

TEST_F(AviFileWriterTest, RepairFinishesACutOffFileAsTheCloseWouldHave)
{
    const auto frames = Recording();
    // What the disk holds when the process dies after the last frame, and the files a close
    // after each number of frames gives.
    AviFileWriter* writer = AviFileOpen(Path("killed.avi").c_str());
    ASSERT_NE(writer, nullptr);
    std::vector<int> chunkEnds;
    for (const auto& [frame, info] : frames) {
        ASSERT_EQ(Write(writer, frame, info), 0);
        // The writer's position counts from the "movi" id, so this sum is the file offset just
        // behind the chunk and its pad byte: 3064 after the key frame, then 3374 after the
        // 301-byte P frame, stored as 8 + 302.
        chunkEnds.push_back(static_cast<int>(kAviMoviOffset + writer->nextOffset));
    }
    // Taken before the close, which would add the index and finish the header.
    const QByteArray killed = Contents("killed.avi");
    ASSERT_EQ(killed.size(), chunkEnds.back());
    AviFileClose(writer);
    std::vector<QByteArray> closed;
    // closed[count - 1] is the file with the first count frames. A repaired file must equal it
    // byte for byte, so header, index and chunks are all compared at once.
    for (size_t count = 1; count <= frames.size(); ++count) {
        const std::string name = "closed" + std::to_string(count) + ".avi";
        writer = AviFileOpen(Path(name.c_str()).c_str());
        ASSERT_NE(writer, nullptr);
        for (size_t i = 0; i < count; ++i)
            Write(writer, frames[i].first, frames[i].second);
        ASSERT_EQ(AviFileClose(writer), 0);
        closed.push_back(Contents(name.c_str()));
    }

    struct Case {
        const char* name;
        int cutAfter;  // bytes of the killed file that reached the disk
        size_t frames; // whole chunks in them
    };
    const int last = chunkEnds.back();
    // The cuts fall inside a chunk's data, inside its 8-byte head and exactly between chunks. In
    // the last case the header was already rewritten at the second key frame and counts 4 pictures
    // where the cut file has 2, so the repair has to go by the chunks it finds and not by the
    // header's counts.
    for (const Case& c : {Case{"every chunk whole", last, frames.size()},
                          Case{"the last chunk cut short", last - 20, frames.size() - 1},
                          Case{"the last chunk's head cut short", chunkEnds[frames.size() - 2] + 5, frames.size() - 1},
                          Case{"cut right behind the second key frame", chunkEnds[4], 5},
                          Case{"one P frame behind the first key frame", chunkEnds[1], 2}}) {
        SCOPED_TRACE(c.name);
        QFile cut(m_dir.filePath(QStringLiteral("cut.avi")));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cut.write(killed.left(c.cutAfter));
        cut.close();
        ASSERT_EQ(AviFileRepair(Path("cut.avi").c_str()), 0);
        // An incomplete last chunk must be gone altogether, since the closed file it is compared
        // with ends at the chunk before.
        EXPECT_EQ(Contents("cut.avi"), closed[c.frames - 1]);
        EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("cut.avi.idx"))));
        // A finished file is left as it is.
        EXPECT_EQ(AviFileRepair(Path("cut.avi").c_str()), 1);
        EXPECT_EQ(Contents("cut.avi"), closed[c.frames - 1]);
    }
}

// Tells the two results without a repair apart: 1 for a file that is not the repair's business,
// left unchanged, and -1 where there is nothing it can make a recording of.
TEST_F(AviFileWriterTest, RepairLeavesOtherFilesAndGivesUpWithoutAKeyFrame)
{
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    // Another writer's AVI (the player's own recordings are such files).
    QByteArray other(4096, '\x11');
    other.replace(0, 4, "RIFF");
    other.replace(8, 4, "AVI ");
    write("other.avi", other);
    EXPECT_EQ(AviFileRepair(Path("other.avi").c_str()), 1);
    EXPECT_EQ(Contents("other.avi"), other);

    // Only a header: nothing was recorded.
    AviFileWriter* writer = AviFileOpen(Path("empty.avi").c_str());
    ASSERT_NE(writer, nullptr);
    // Read before the close, and used again below as a genuine header in front of chunks that make
    // no sense.
    const QByteArray header = Contents("empty.avi");
    AviFileClose(writer);
    EXPECT_EQ(AviFileRepair(Path("empty.avi").c_str()), -1);
    // Chunks that are not the writer's own.
    write("garbage.avi", header + QByteArray("00dcXXXX") + QByteArray(64, '\x7f'));
    // The id is right, but "XXXX" read as a size is 0x58585858, over a billion bytes, with 64
    // behind it. With no whole key frame found, the repair gives up.
    EXPECT_EQ(AviFileRepair(Path("garbage.avi").c_str()), -1);
    // Too short to hold even the 2048-byte header.
    write("short.avi", QByteArray(100, '\0'));
    EXPECT_EQ(AviFileRepair(Path("short.avi").c_str()), -1);
    EXPECT_EQ(AviFileRepair(Path("missing.avi").c_str()), -1);
    EXPECT_EQ(AviFileRepair(nullptr), -1);
}

} // namespace
