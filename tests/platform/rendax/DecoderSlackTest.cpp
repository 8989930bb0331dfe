// The blocks of the H.264 decoder that stay mostly zero, their zero pages given back after key
// frames: found for H.264 streams of a test picture and of a camera's settings, not for H.265
// (whose scratch has no slack), and every picture decodes the same; a decoded picture's fields
// that take the shape of the packet's record neither hide the scratch nor are taken for one.
#include "CFrameSplitter.h"
#include "CDecoderSlack.h"
#include "CRendaxTestStream.h"
#include "DecodedPictures.h"
#include "ZeroPages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
}

namespace {

struct ContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

struct Decoded {
    std::vector<uint64_t> pictures;
    size_t firstKeyBytes = 0; // given back after the first key frame
    size_t firstKeyAgain = 0; // given back by a second trim right after it
};

// Decodes the stream on one thread, as a port does, trimming after each key frame if asked.
Decoded Decode(const TestStream& stream, bool h265, bool trim)
{
    Decoded out;
    const AVCodec* codec = avcodec_find_decoder(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    std::unique_ptr<AVCodecContext, ContextFree> decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder)
        return out;
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return out;
    CDecoderSlack slack;
    bool firstKey = true;
    const auto pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    DecodeStream(
        decoder.get(), stream, [&](AVFrame* picture) { out.pictures.push_back(PictureHash(*picture)); },
        [&](size_t i) {
            if (!trim || !stream.key[i])
                return;
            const size_t pages = slack.Trim(decoder.get());
            if (firstKey) {
                out.firstKeyBytes = pages * pageSize;
                out.firstKeyAgain = slack.Trim(decoder.get()) * pageSize;
            }
            firstKey = false;
        });
    return out;
}

struct SlackCase {
    const char* name;
    bool h265;
    Scene scene;
    size_t leastBytes; // given back after the first key frame
};

class DecoderSlack : public ::testing::TestWithParam<SlackCase>
{
};

TEST_P(DecoderSlack, ZeroPagesGoBackOnceAndThePicturesStayTheSame)
{
    const SlackCase& c = GetParam();
    const TestStream& stream = EncodedStream(c.h265, 352, 288, 50, 25, c.scene);
    const Decoded plain = Decode(stream, c.h265, false);
    const Decoded trimmed = Decode(stream, c.h265, true);
    ASSERT_EQ(plain.pictures.size(), stream.frames.size());
    EXPECT_EQ(trimmed.pictures, plain.pictures);
    EXPECT_GE(trimmed.firstKeyBytes, c.leastBytes);
    if (c.leastBytes == 0) {
        EXPECT_EQ(trimmed.firstKeyBytes, 0u);
    }
    // What was given back is not looked at again until the decoder allocates anew.
    EXPECT_EQ(trimmed.firstKeyAgain, 0u);
}

// Of the scratch's 280 KB a CIF key frame writes a few pages, and the parameter set's tables
// for what the stream does not use stay zero.
INSTANTIATE_TEST_SUITE_P(Codecs, DecoderSlack,
                         ::testing::Values(SlackCase{"H264TestPicture", false, Scene::Bars, 360 * 1024},
                                           SlackCase{"H264Camera", false, Scene::Camera, 360 * 1024},
                                           SlackCase{"H265", true, Scene::Bars, 0}),
                         [](const ::testing::TestParamInfo<SlackCase>& info) { return info.param.name; });

TEST(DecoderSlackTrim, ADecoderWithoutPacketsIsLeftAlone)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    ASSERT_NE(codec, nullptr);
    std::unique_ptr<AVCodecContext, ContextFree> decoder(avcodec_alloc_context3(codec));
    ASSERT_TRUE(decoder);
    ASSERT_EQ(avcodec_open2(decoder.get(), codec, nullptr), 0);
    CDecoderSlack slack;
    EXPECT_EQ(slack.Trim(decoder.get()), 0u);
    EXPECT_EQ(slack.Trim(nullptr), 0u);
}

// Resident pages of the pages that [data, data + size) touches.
size_t ResidentPagesOf(const void* data, size_t size)
{
    const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = start / pageSize * pageSize;
    const size_t length = start + size - first;
    std::vector<unsigned char> pages((length + pageSize - 1) / pageSize);
    if (mincore(reinterpret_cast<void*>(first), length, pages.data()) != 0)
        return 0;
    size_t resident = 0;
    for (unsigned char page : pages)
        resident += page & 1;
    return resident;
}

// What the H.264 decoder keeps of the last packet, laid out as libavcodec lays it out.
struct PacketRecord {
    void* units;
    unsigned char* scratch;
    void* scratchShared;
    int32_t scratchAllocated;
    int32_t scratchUsed;
    int32_t unitCount;
    int32_t unitsAllocated;
};

// A decoded picture's fields that take the packet record's shape: its frame's owners (the codec
// context twice), no progress, then two pointers whose halves read as a size above the scratch's
// least and as counts. The values are those of a run in which the allocator had placed the
// picture's table reference low in its region.
struct PictureFields {
    void* owners[2];
    void* progress;
    uint64_t grainFrame;
    uint64_t tableReference;
};
constexpr uint64_t kGrainFrame = 0x616000049580ULL;
constexpr uint64_t kTableReference = 0x609000005d80ULL;

struct AvFree {
    void operator()(void* block) const { av_free(block); }
};
using AvBlock = std::unique_ptr<unsigned char, AvFree>;

AvBlock AllocZeroed(size_t size)
{
    return AvBlock(static_cast<unsigned char*>(av_mallocz(size)));
}

// A decoder's private context written by hand: a picture's fields at `picturesAt`, and the packet
// record at `kPacketAt` if asked, whose scratch holds `kWritten` bytes of three units. The
// picture's owner stands for the codec context, which starts with its class; it is as large as a
// scratch here, so that a search taking the picture for a packet finds a resident block to trim.
class StrayRecordDecoder
{
public:
    static constexpr size_t kContextSize = 64 * 1024;
    static constexpr size_t kPacketAt = 0x2000;
    static constexpr size_t kScratchSize = 300 * 1024;
    static constexpr size_t kWritten = 3000;
    static constexpr size_t kUnitSize = 96; // more than a unit of libavcodec takes

    // `packetAt` places the packet record elsewhere; `secondPacketAt`, when not 0, adds a second
    // packet record there, with a scratch and units of its own.
    StrayRecordDecoder(size_t picturesAt, bool packet, size_t packetAt = kPacketAt, size_t secondPacketAt = 0)
        : m_decoder(avcodec_alloc_context3(nullptr))
        , m_context(AllocZeroed(kContextSize))
        , m_owner(AllocZeroed(kScratchSize))
        , m_scratch(AllocZeroed(kScratchSize))
        , m_units(AllocZeroed(4 * kUnitSize))
        , m_secondScratch(AllocZeroed(kScratchSize))
        , m_secondUnits(AllocZeroed(4 * kUnitSize))
    {
        if (!m_decoder || !m_context || !m_owner || !m_scratch || !m_units || !m_secondScratch || !m_secondUnits)
            return;
        const void* ownerClass = avcodec_get_class();
        std::memcpy(m_owner.get(), &ownerClass, sizeof ownerClass);
        for (size_t i = 0; i < kWritten; ++i)
            m_scratch.get()[i] = static_cast<unsigned char>(1 + i % 251);
        PictureFields picture{{m_owner.get(), m_owner.get()}, nullptr, kGrainFrame, kTableReference};
        std::memcpy(m_context.get() + picturesAt, &picture, sizeof picture);
        if (packet)
            WritePacket(packetAt, m_scratch.get(), m_units.get());
        if (secondPacketAt != 0)
            WritePacket(secondPacketAt, m_secondScratch.get(), m_secondUnits.get());
        m_decoder->priv_data = m_context.get();
    }
    ~StrayRecordDecoder()
    {
        // The context is this fixture's, not the codec's to free.
        if (m_decoder)
            m_decoder->priv_data = nullptr;
    }
    StrayRecordDecoder(const StrayRecordDecoder&) = delete;
    StrayRecordDecoder& operator=(const StrayRecordDecoder&) = delete;

    bool Ready() const { return m_decoder && m_decoder->priv_data; }
    AVCodecContext* Decoder() { return m_decoder.get(); }
    // The scratch still holds what the units wrote and zeros after it.
    bool ScratchIntact() const
    {
        const unsigned char* scratch = m_scratch.get();
        for (size_t i = 0; i < kScratchSize; ++i) {
            if (scratch[i] != (i < kWritten ? static_cast<unsigned char>(1 + i % 251) : 0))
                return false;
        }
        return true;
    }
    // The owner's pages are all resident, as cleared: none was given back as if it were a scratch.
    bool OwnerWhole() const
    {
        const auto pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const auto start = reinterpret_cast<uintptr_t>(m_owner.get());
        const size_t pages = (start + kScratchSize + pageSize - 1) / pageSize - start / pageSize;
        return ResidentPagesOf(m_owner.get(), kScratchSize) == pages;
    }

private:
    void WritePacket(size_t at, unsigned char* scratch, unsigned char* units)
    {
        for (size_t i = 0; i < kWritten; ++i)
            scratch[i] = static_cast<unsigned char>(1 + i % 251);
        // Each unit starts with where its unescaped bytes are in the scratch.
        for (size_t unit = 0; unit < 3; ++unit) {
            unsigned char* bytes = scratch + unit * 1000;
            std::memcpy(units + unit * kUnitSize, &bytes, sizeof bytes);
        }
        PacketRecord record{units, scratch, nullptr, static_cast<int32_t>(kScratchSize), static_cast<int32_t>(kWritten),
                            3,     4};
        std::memcpy(m_context.get() + at, &record, sizeof record);
    }

    std::unique_ptr<AVCodecContext, ContextFree> m_decoder;
    AvBlock m_context;
    AvBlock m_owner;
    AvBlock m_scratch;
    AvBlock m_units;
    AvBlock m_secondScratch;
    AvBlock m_secondUnits;
};

struct StrayCase {
    const char* name;
    size_t picturesAt;
    bool packet;
};

class DecoderSlackStrayRecord : public ::testing::TestWithParam<StrayCase>
{
};

// A record of the packet's shape that is no packet record neither hides the scratch nor is taken
// for it: the scratch's zero pages go back wherever the other lies, and alone it is left alone.
TEST_P(DecoderSlackStrayRecord, OnlyThePacketsOwnScratchGoesBack)
{
    const StrayCase& c = GetParam();
    StrayRecordDecoder fixture(c.picturesAt, c.packet);
    ASSERT_TRUE(fixture.Ready());
    const auto pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    CDecoderSlack slack;
    const size_t given = slack.Trim(fixture.Decoder());
    if (c.packet) {
        // All but the pages the units wrote and the two the block only partly covers.
        const size_t zeroPages = (StrayRecordDecoder::kScratchSize - StrayRecordDecoder::kWritten) / pageSize;
        EXPECT_GE(given, zeroPages - 3);
    } else {
        EXPECT_EQ(given, 0u);
    }
    EXPECT_TRUE(fixture.OwnerWhole());
    EXPECT_TRUE(fixture.ScratchIntact());
}

INSTANTIATE_TEST_SUITE_P(Codecs, DecoderSlackStrayRecord,
                         ::testing::Values(StrayCase{"BeforeThePacket", 0x100, true},
                                           StrayCase{"AfterThePacket", 0x3000, true},
                                           StrayCase{"WithoutAPacket", 0x100, false}),
                         [](const ::testing::TestParamInfo<StrayCase>& info) { return info.param.name; });

// The packet record is a field of the decoder's context: once one decoder found it, the next of
// the same codec looks there first, and searches the context only when that field holds none.
struct KnownPlaceCase {
    const char* name;
    size_t packetAt;
    size_t secondPacketAt;
};

class DecoderSlackKnownPlace : public ::testing::TestWithParam<KnownPlaceCase>
{
};

TEST_P(DecoderSlackKnownPlace, ALaterDecoderLooksWhereTheFirstFoundItsRecord)
{
    const KnownPlaceCase& c = GetParam();
    const auto pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t zeroPages = (StrayRecordDecoder::kScratchSize - StrayRecordDecoder::kWritten) / pageSize;
    StrayRecordDecoder first(0x100, true);
    ASSERT_TRUE(first.Ready());
    CDecoderSlack firstSlack;
    ASSERT_GE(firstSlack.Trim(first.Decoder()), zeroPages - 3);

    StrayRecordDecoder later(0x100, true, c.packetAt, c.secondPacketAt);
    ASSERT_TRUE(later.Ready());
    CDecoderSlack slack;
    EXPECT_GE(slack.Trim(later.Decoder()), zeroPages - 3);
    EXPECT_TRUE(later.OwnerWhole());
    EXPECT_TRUE(later.ScratchIntact());
}

// Elsewhere, the search finds the record; where the field holds one, a second record of the same
// shape elsewhere in the context no longer makes the search give the scratch up.
INSTANTIATE_TEST_SUITE_P(Codecs, DecoderSlackKnownPlace,
                         ::testing::Values(KnownPlaceCase{"SamePlace", StrayRecordDecoder::kPacketAt, 0},
                                           KnownPlaceCase{"Elsewhere", 0x5000, 0},
                                           KnownPlaceCase{"SamePlaceAndAnotherRecord", StrayRecordDecoder::kPacketAt,
                                                          0x6000}),
                         [](const ::testing::TestParamInfo<KnownPlaceCase>& info) { return info.param.name; });

// The place a search finds replaces the one known before, so a decoder whose record moved is
// looked at where the last search found it: a second record elsewhere then changes nothing.
TEST(DecoderSlackKnownPlaceMoves, ThePlaceTheLastSearchFoundIsLookedAtFirst)
{
    const auto pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t zeroPages = (StrayRecordDecoder::kScratchSize - StrayRecordDecoder::kWritten) / pageSize;
    constexpr size_t kMoved = 0x5000;
    for (size_t at : {StrayRecordDecoder::kPacketAt, kMoved}) {
        StrayRecordDecoder earlier(0x100, true, at);
        ASSERT_TRUE(earlier.Ready());
        CDecoderSlack earlierSlack;
        ASSERT_GE(earlierSlack.Trim(earlier.Decoder()), zeroPages - 3);
    }
    StrayRecordDecoder later(0x100, true, kMoved, 0x6000);
    ASSERT_TRUE(later.Ready());
    CDecoderSlack slack;
    EXPECT_GE(slack.Trim(later.Decoder()), zeroPages - 3);
    EXPECT_TRUE(later.OwnerWhole());
    EXPECT_TRUE(later.ScratchIntact());
}

// Resident pages of the decoder's private context.
size_t ResidentPages(AVCodecContext& decoder)
{
    return ResidentPagesOf(decoder.priv_data, malloc_usable_size(decoder.priv_data));
}

// The port gives back the context's zero pages once the decoder opens; looking for the records
// must not map them again (a read of a page given back does).
TEST(DecoderSlackTrim, TheSearchLeavesThePagesGivenBackAlone)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    ASSERT_NE(codec, nullptr);
    std::unique_ptr<AVCodecContext, ContextFree> decoder(avcodec_alloc_context3(codec));
    ASSERT_TRUE(decoder);
    decoder->thread_count = 1;
    ASSERT_EQ(avcodec_open2(decoder.get(), codec, nullptr), 0);
    RendaxReturnZeroPagesOfBlock(decoder->priv_data);
    const TestStream& stream = EncodedStream(false, 352, 288);
    CFrameSplitter splitter;
    splitter.Feed(stream.frames[0].data(), stream.frames[0].size());
    CFrameSplitter::Frame frame;
    ASSERT_TRUE(splitter.Next(frame));
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    ASSERT_EQ(av_new_packet(packet.get(), static_cast<int>(frame.payloadSize)), 0);
    std::copy(frame.payload, frame.payload + frame.payloadSize, packet->data);
    ASSERT_EQ(avcodec_send_packet(decoder.get(), packet.get()), 0);
    const size_t before = ResidentPages(*decoder);
    ASSERT_GT(before, 0u);
    CDecoderSlack slack;
    EXPECT_GT(slack.Trim(decoder.get()), 0u);
    EXPECT_LE(ResidentPages(*decoder), before);
}

} // namespace
