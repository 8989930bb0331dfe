// The exported contract: calling order, buffer hand-over through the reference
// flags, VOP kinds without pictures of their own, size changes, the quantiser map
// and the refusal of stream features that are not decoded.
#include "CLumacorRunner.h"
#include "Mpeg4Streams.h"
#include "CTestStreamWriter.h"
#include "Lumacor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Feeds the decoder packets from EncodeMpeg4 and hand-written VOPs from CTestStreamWriter, mostly
// through CLumacorRunner, and checks return codes, reference flags and delivered samples. Expected
// pictures come from ReferenceDecode or from a picture the same decoder delivered earlier. A
// negative result means failure, while a positive one is the number of bytes consumed, even where
// no picture came out, so tests on missing pictures look at the samples too. A second,
// parameterised suite runs a table of layer changes that must be refused. Decoders are created per
// test, but the primitives that MP4_Dec_Init installs are shared by the whole process.
class LumacorInterface : public ::testing::Test
{
protected:
    // Runs once before the suite's first test, because the primitive table must be filled before a
    // decoder uses it.
    static void SetUpTestSuite() { MP4_Dec_Init(0); }

    static std::vector<uint8_t> Concat(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        std::vector<uint8_t> out = a;
        out.insert(out.end(), b.begin(), b.end());
        return out;
    }

    // `gop` is the distance between intra pictures: 12 leaves the short streams here with one at
    // the front, 2 makes pictures 0 and 2 intra, and 1 makes each picture intra.
    static std::vector<std::vector<uint8_t>> Stream(int w, int h, int frames, int gop = 12)
    {
        EncodeOptions o;
        o.width = w;
        o.height = h;
        o.frames = frames;
        o.gop = gop;
        return EncodeMpeg4(o);
    }

    // The stream headers libavcodec puts before the first VOP.
    static std::vector<uint8_t> HeadersOf(const std::vector<uint8_t>& first)
    {
        // Looks for the VOP start code 00 00 01 B6; the bound i + 4 keeps its fourth byte inside
        // the packet.
        for (size_t i = 0; i + 4 <= first.size(); ++i) {
            if (first[i] == 0 && first[i + 1] == 0 && first[i + 2] == 1 && first[i + 3] == 0xB6) {
                return std::vector<uint8_t>(first.begin(), first.begin() + static_cast<ptrdiff_t>(i));
            }
        }
        // Without a VOP the whole packet counts as headers, so a caller that needs the VOP behind
        // them has to compare the sizes.
        return first;
    }
};

TEST_F(LumacorInterface, OpenTakesDefaultsAndRefusesBadArguments)
{
    EXPECT_EQ(MP4_Dec_Open(nullptr), nullptr);
    const MP4_Dec_OpenParam negative = {-16, 144};
    EXPECT_EQ(MP4_Dec_Open(&negative), nullptr);

    // A 0 x 0 decoder is 1920 x 1088: a 1080p stream decodes into buffers of that size.
    CLumacorRunner runner(0, 0, 2);
    ASSERT_NE(runner.Handle(), nullptr);
    EncodeOptions o;
    o.width = 1920;
    o.height = 1080;
    o.frames = 1;
    Picture p;
    EXPECT_GT(runner.Decode(EncodeMpeg4(o)[0], &p), 0);
    EXPECT_EQ(p.width, 1920);
    // 1080 is not a multiple of 16, so 68 macroblock rows (1088 lines) are coded, yet the reported
    // height must be the one from the layer header.
    EXPECT_EQ(p.height, 1080);
}

TEST_F(LumacorInterface, NullArgumentsFailEveryExport)
{
    MP4_Dec_Input input{};
    MP4_Dec_Output output{};
    EXPECT_EQ(MP4_Dec_Decode(nullptr, &input, &output), -1);
    MP4_Dec_OpenParam param = {176, 144};
    // A valid handle makes sure that the failures below come from the other argument.
    void* handle = MP4_Dec_Open(&param);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(MP4_Dec_Decode(handle, nullptr, &output), -1);
    EXPECT_EQ(MP4_Dec_Decode(handle, &input, nullptr), -1);
    EXPECT_EQ(MP4_Dec_Decode(handle, &input, &output), -1); // no picture record
    MP4_Dec_WaterMarkInfo info{};
    EXPECT_EQ(MP4_Dec_WaterMark_Start(nullptr), -1);
    EXPECT_EQ(MP4_Dec_WaterMark_Reset(nullptr), -1);
    EXPECT_EQ(MP4_Dec_WaterMark_Close(nullptr), -1);
    EXPECT_EQ(MP4_Dec_WaterMark_Get(nullptr, &info), -1);
    EXPECT_EQ(MP4_Dec_WaterMark_Get(handle, nullptr), -1);
    MP4_Dec_Close(handle);
    // There is no result to check here; closing a null handle only has to return.
    MP4_Dec_Close(nullptr);
}

TEST_F(LumacorInterface, HeadersAloneKeepTheVolForTheNextBuffer)
{
    const auto packets = Stream(176, 144, 2);
    const auto headers = HeadersOf(packets[0]);
    // Proves that HeadersOf found a VOP; otherwise `vop` below would be empty.
    ASSERT_LT(headers.size(), packets[0].size());
    CLumacorRunner runner(176, 144);
    // No picture came out, so the call reports -1, but the layer it read must stay in force for
    // the next call.
    EXPECT_EQ(runner.Decode(headers, nullptr), -1);
    const std::vector<uint8_t> vop(packets[0].begin() + static_cast<ptrdiff_t>(headers.size()), packets[0].end());
    Picture p;
    EXPECT_GT(runner.Decode(vop, &p), 0);
    EXPECT_EQ(p.width, 176);
}

TEST_F(LumacorInterface, VopBeforeAnyVolConsumesTheBufferWithoutAPicture)
{
    const auto packets = Stream(176, 144, 2);
    CLumacorRunner runner(176, 144);
    Picture p;
    // packets[1] is a P-VOP without stream headers. The full length comes back instead of -1, so a
    // caller that advances by the result steps past it.
    EXPECT_EQ(runner.Decode(packets[1], &p), static_cast<int>(packets[1].size()));
    EXPECT_TRUE(p.y.empty());
    EXPECT_EQ(runner.Flag(runner.LastBuffer()), 0);
}

TEST_F(LumacorInterface, ReferenceFlagsFollowTheReferencePicture)
{
    const auto packets = Stream(176, 144, 2);
    CLumacorRunner runner(176, 144, 3);
    // Choosing the buffers by hand lets the checks below name the flag that must change.
    runner.ForceBuffer(0);
    ASSERT_GT(runner.Decode(packets[0], nullptr), 0);
    EXPECT_EQ(runner.Flag(0), 1);
    runner.ForceBuffer(1);
    ASSERT_GT(runner.Decode(packets[1], nullptr), 0);
    // The P-VOP was predicted from buffer 0 and became the reference itself, so buffer 0 goes back
    // to the caller and buffer 1 is now held.
    EXPECT_EQ(runner.Flag(0), 0);
    EXPECT_EQ(runner.Flag(1), 1);

    // An N-VOP into buffer 2 delivers a copy of the reference and keeps nothing.
    CTestStreamWriter w;
    w.WriteNotCodedVop(1);
    Picture copy;
    runner.ForceBuffer(2);
    EXPECT_GT(runner.Decode(w.Take(), &copy), 0);
    EXPECT_EQ(runner.LastBuffer(), 2);
    EXPECT_EQ(runner.Flag(2), 0);
    EXPECT_EQ(runner.Flag(1), 1);
    EXPECT_EQ(runner.LastTag(), 1002);
    const auto expected = ReferenceDecode(packets);
    // The N-VOP came after the second picture, so its copy must equal expected[1].
    EXPECT_EQ(Compare(copy, expected[1]).differingSamples, 0);
}

TEST_F(LumacorInterface, BidirectionalVopsDeliverACopyOfTheReference)
{
    EncodeOptions o;
    o.width = 176;
    o.height = 144;
    o.frames = 7;
    o.bFrames = 2;
    const auto packets = EncodeMpeg4(o);
    CLumacorRunner runner(176, 144, 3);
    Picture reference;
    int copies = 0;
    for (const auto& packet : packets) {
        const bool bidirectional = [&] {
            // The strict bound leaves room for the byte after the start code, whose top two bits
            // are the VOP type: 0 for I, 1 for P, 2 for B. A byte of 0x80, for example, gives 0x80
            // >> 6 = 2.
            for (size_t i = 0; i + 4 < packet.size(); ++i) {
                if (packet[i] == 0 && packet[i + 1] == 0 && packet[i + 2] == 1 && packet[i + 3] == 0xB6) {
                    return (packet[i + 4] >> 6) == 2;
                }
            }
            return false;
        }();
        Picture p;
        ASSERT_GT(runner.Decode(packet, &p), 0);
        ASSERT_FALSE(p.y.empty());
        if (bidirectional) {
            EXPECT_EQ(Compare(p, reference).differingSamples, 0);
            // No later picture is predicted from a B-VOP, so its buffer is free again at once.
            EXPECT_EQ(runner.Flag(runner.LastBuffer()), 0);
            ++copies;
        } else {
            reference = p;
        }
    }
    // Guards against an encoder run without B-VOPs, in which case the comparison above would never
    // have been made.
    EXPECT_GT(copies, 0);
}

TEST_F(LumacorInterface, InvalidMacroblockCodesFailTheVop)
{
    // `bits` is written `count` bits wide, most significant bit first, directly after the VOP
    // header. For example 0x40 in 8 bits is 0, 1, 000000: coded, mcbpc 1, then the invalid cbpy.
    struct Case {
        const char* name;
        int type;
        uint32_t bits;
        int count;
    };
    const Case cases[] = {
        {"intra mcbpc", 0, 0, 12},  // no I-VOP mcbpc starts with nine zeros
        {"intra cbpy", 0, 0x80, 8}, // mcbpc 1, ac_pred 0, cbpy 000000
        {"inter mcbpc", 1, 0, 12},  // not_coded 0, then nine zeros
        {"inter cbpy", 1, 0x40, 8}, // not_coded 0, mcbpc 1 (inter), cbpy 000000
    };
    for (const Case& c : cases) {
        CTestStreamWriter w;
        w.WriteVol({});
        // Supplies both the layer and a reference picture, so the inter cases fail on their bad
        // code and not for want of a reference.
        w.WriteIntraVop(99, 4, [](int, int) { return std::vector<int>{2}; });
        const auto intra = w.Take();
        w.WriteVopHeader(c.type, 4);
        w.PutBits(c.bits, c.count);
        // Ones after the bad code give the reader real data to go on with, so the failure does not
        // depend on the buffer ending there.
        w.PutBits(0xFFFF, 16);
        CLumacorRunner runner(176, 144);
        ASSERT_GT(runner.Decode(intra, nullptr), 0) << c.name;
        const int held = runner.LastBuffer();
        EXPECT_EQ(runner.Decode(w.Take(), nullptr), -1) << c.name;
        EXPECT_EQ(runner.Flag(runner.LastBuffer()), 0) << c.name;
        // The failure releases the earlier reference as well as the buffer being written.
        EXPECT_EQ(runner.Flag(held), 0) << c.name;
    }
}

TEST_F(LumacorInterface, AllSkippedPVopReproducesTheReference)
{
    const auto packets = Stream(176, 144, 1);
    CLumacorRunner runner(176, 144);
    Picture intra;
    ASSERT_GT(runner.Decode(packets[0], &intra), 0);
    CTestStreamWriter w;
    // The width of the time field in a VOP header follows from the layer's time resolution, so a
    // written VOP can follow libavcodec's headers only if both use the same width; the writer uses
    // 5 bits, for a resolution of 25.
    w.WriteSkippedPVop(99);
    Picture skipped;
    ASSERT_GT(runner.Decode(w.Take(), &skipped), 0);
    EXPECT_EQ(Compare(skipped, intra).differingSamples, 0);
}

TEST_F(LumacorInterface, PicturesNeedingAReferenceFailWithoutOne)
{
    const auto packets = Stream(176, 144, 2);
    const auto headers = HeadersOf(packets[0]);
    // Types 1 and 2 are P and B; neither can be shown without a reference to copy.
    for (int type : {1, 2}) {
        CLumacorRunner runner(176, 144);
        CTestStreamWriter w;
        w.WriteNotCodedVop(type);
        // The headers go in front so that the layer is known. Without them the call would return
        // the buffer's length, as for a VOP before any VOL, and not the -1 that a missing
        // reference gives.
        EXPECT_EQ(runner.Decode(Concat(headers, w.Take()), nullptr), -1) << "N-VOP of type " << type;
        // The same runner is used again: the failed N-VOP must not have left anything behind that
        // a P-VOP could be predicted from.
        EXPECT_EQ(runner.Decode(Concat(headers, packets[1]), nullptr), -1) << "P-VOP after type " << type;
    }
}

TEST_F(LumacorInterface, FailedDecodeDropsTheReferenceUntilTheNextIntraPicture)
{
    // A gop of 2 gives I, P, I, P, so packets[2] can be decoded without the pictures before it.
    const auto packets = Stream(176, 144, 4, 2);
    CLumacorRunner runner(176, 144);
    ASSERT_GT(runner.Decode(packets[0], nullptr), 0);
    const int held = runner.LastBuffer();
    // Twelve bytes keep the start code and the VOP header but cut the macroblock data short.
    std::vector<uint8_t> truncated(packets[1].begin(), packets[1].begin() + 12);
    EXPECT_EQ(runner.Decode(truncated, nullptr), -1);
    EXPECT_EQ(runner.Flag(held), 0);
    EXPECT_EQ(runner.Decode(packets[1], nullptr), -1); // predicted from a released buffer: refused
    Picture intra;
    EXPECT_GT(runner.Decode(packets[2], &intra), 0); // the next I-VOP starts again
    const auto expected = ReferenceDecode(packets);
    EXPECT_EQ(Compare(intra, expected[2]).differingSamples, 0);
}

// An intra picture cut short in the middle of a block, where the levels read so far are
// already dequantised into the macroblock's blocks, must leave nothing there for the next
// picture. Two zero bytes (no code of the intra tables starts with twelve zeros) are put at
// places spread over the picture; the intra picture after it must decode as the reference.
TEST_F(LumacorInterface, IntraPictureAfterADamagedOneDecodesLikeTheReference)
{
    // With a gop of 1 each picture is intra, so whatever is wrong in `next` can only come from
    // state the damaged picture left in the decoder.
    const auto packets = Stream(176, 144, 3, 1);
    const auto expected = ReferenceDecode(packets);
    ASSERT_EQ(expected.size(), 3u);
    const size_t size = packets[1].size();
    int failed = 0;
    // Starting at byte 8 spares the start code and the first header fields. The step spreads the
    // damage over about twelve places: a packet of 6000 bytes is hit at 8, 508 and so on up to
    // 5508.
    for (size_t at = 8; at + 2 < size; at += size / 12) {
        std::vector<uint8_t> damaged = packets[1];
        damaged[at] = 0;
        damaged[at + 1] = 0;
        CLumacorRunner runner(176, 144);
        ASSERT_GT(runner.Decode(packets[0], nullptr), 0);
        // Two zero bytes may also land where the data still reads as valid codes, so a single
        // decode is allowed to succeed; only the total is checked, after the loop.
        failed += runner.Decode(damaged, nullptr) < 0 ? 1 : 0;
        Picture next;
        ASSERT_GT(runner.Decode(packets[2], &next), 0) << "damaged at byte " << at;
        EXPECT_EQ(Compare(next, expected[2]).differingSamples, 0) << "damaged at byte " << at;
    }
    EXPECT_GT(failed, 0); // the damage must have ended some pictures early, or nothing was tried
}

TEST_F(LumacorInterface, SmallerPictureMidStreamIsAbsorbedInTheCall)
{
    const auto large = Stream(352, 288, 3);
    const auto small = Stream(176, 144, 3);
    CLumacorRunner runner(352, 288);
    // The reader is switched on here so that the failing query after the size change shows it was
    // switched off.
    ASSERT_EQ(MP4_Dec_WaterMark_Start(runner.Handle()), 0);
    const auto first = runner.DecodeAll(large);
    const auto second = runner.DecodeAll(small);
    // Three pictures from three packets: the call that met the new size must deliver its picture
    // too, without being repeated.
    ASSERT_EQ(second.size(), 3u);
    const auto expected = ReferenceDecode(small);
    for (size_t i = 0; i < second.size(); ++i) {
        EXPECT_EQ(second[i].width, 176);
        EXPECT_EQ(second[i].height, 144);
        EXPECT_EQ(Compare(second[i], expected[i]).differingSamples, 0) << "picture " << i;
    }
    // The size change re-created the decoder's state and switched the reader off.
    MP4_Dec_WaterMarkInfo info{};
    EXPECT_EQ(MP4_Dec_WaterMark_Get(runner.Handle(), &info), -1);
    // Back to the size that was opened: still within the caller's buffers.
    const auto again = runner.DecodeAll(large);
    EXPECT_EQ(again.size(), 3u);
}

TEST_F(LumacorInterface, PictureLargerThanTheOpenedBuffersIsRefused)
{
    const auto large = Stream(352, 288, 1);
    CLumacorRunner runner(176, 144);
    // The exported functions are called directly because the output record has to be inspected
    // after a failed call.
    MP4_Dec_OpenParam param = {176, 144};
    void* handle = MP4_Dec_Open(&param);
    // The luma of 352 x 288 alone takes 101376 bytes, more than the 100000 here, so the refusal
    // has to come before the picture is written out.
    std::vector<uint8_t> y(100000), u(30000), v(30000);
    int32_t flag = 0;
    MP4_Dec_Picture picture{};
    picture.yBase = y.data();
    picture.uBase = u.data();
    picture.vBase = v.data();
    picture.referenceFlag = &flag;
    MP4_Dec_Input input{&picture, large[0].data(), static_cast<int32_t>(large[0].size()), 0, 0, 0};
    MP4_Dec_Output output{};
    EXPECT_EQ(MP4_Dec_Decode(handle, &input, &output), -1);
    // The size is reported even though the picture is refused, so the caller can learn what the
    // stream needs; `ready` stays 0 and the buffer is not held.
    EXPECT_EQ(output.yWidth, 352);
    EXPECT_EQ(output.yHeight, 288);
    EXPECT_EQ(output.uWidth, 176);
    EXPECT_EQ(output.ready, 0);
    EXPECT_EQ(flag, 0);
    MP4_Dec_Close(handle);
}

TEST_F(LumacorInterface, QuantiserMapHasOneByteRowPerMacroblockRow)
{
    EncodeOptions o;
    // Width and height are left at the defaults of EncodeOptions, which must be 352 x 288 for the
    // map size and the loops below to fit.
    o.frames = 1;
    o.qscale = 7;
    const auto packets = EncodeMpeg4(o);
    CLumacorRunner runner(352, 288);
    // 352 / 16 gives 22 macroblocks per row, and each map row has one byte more, so rows start 23
    // bytes apart; 288 / 16 gives 18 rows. The fill value 0xEE shows which bytes were written.
    std::vector<uint8_t> map(23 * 18 + 8, 0xEE);
    ASSERT_GT(runner.Decode(packets[0], nullptr, 2, map.data()), 0);
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 22; ++x) {
            // A fixed qscale of 7 gives each macroblock the same quantiser. Macroblock 3 of row 2,
            // for example, is at 23 * 2 + 3 = 49.
            EXPECT_EQ(map[static_cast<size_t>(23 * y + x)], 7) << x << "," << y;
        }
        // The extra byte at the end of each row must keep its fill value.
        EXPECT_EQ(map[static_cast<size_t>(23 * y + 22)], 0xEE) << "row " << y;
    }
    // Without flags 2 nothing is written.
    std::vector<uint8_t> untouched(23 * 18, 0xEE);
    ASSERT_GT(runner.Decode(packets[0], nullptr, 0, untouched.data()), 0);
    EXPECT_EQ(untouched, std::vector<uint8_t>(23 * 18, 0xEE));
}

TEST_F(LumacorInterface, QuantisationMatricesBelongToTheirDecoder)
{
    EncodeOptions custom;
    custom.frames = 4;
    custom.mpegQuant = true;
    custom.customMatrices = true;
    EncodeOptions standard = custom;
    standard.customMatrices = false;
    // Another seed makes the second stream differ in content as well as in matrices.
    standard.seed = 5;
    const auto a = EncodeMpeg4(custom);
    const auto b = EncodeMpeg4(standard);
    const auto expectedA = ReferenceDecode(a);
    const auto expectedB = ReferenceDecode(b);
    CLumacorRunner first(352, 288);
    std::vector<Picture> gotA;
    std::vector<Picture> gotB;
    for (size_t i = 0; i < a.size(); ++i) {
        Picture p;
        ASSERT_GT(first.Decode(a[i], &p), 0);
        gotA.push_back(p);
        // Opening and running a second decoder with other matrices between the
        // first decoder's pictures must not change what the first one decodes.
        CLumacorRunner second(352, 288);
        // The second decoder is new in each round, so it has to replay its stream from the start
        // to have the references for picture i. Round 2 decodes b[0], b[1] and b[2] and keeps only
        // the last.
        for (size_t k = 0; k <= i; ++k) {
            Picture q;
            ASSERT_GT(second.Decode(b[k], &q), 0);
            if (k == i) {
                gotB.push_back(q);
            }
        }
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // MPEG-quantised intra blocks: the known mismatch-control difference only.
        EXPECT_GE(Compare(gotA[i], expectedA[i]).psnr, 50.0) << "picture " << i;
        // A wrong matrix would move samples much further than this, so the small allowance still
        // tells the two streams' matrices apart.
        EXPECT_LE(Compare(gotA[i], expectedA[i]).maxAbs, 2) << "picture " << i;
        EXPECT_GE(Compare(gotB[i], expectedB[i]).psnr, 50.0) << "picture " << i;
    }
}

struct RefusalCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits only.
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(CTestStreamWriter::VolOptions&);
};

class LumacorRefusal : public ::testing::TestWithParam<RefusalCase>
{
protected:
    // Repeated here because GoogleTest sets up each suite separately, and a filter may run this
    // one alone.
    static void SetUpTestSuite() { MP4_Dec_Init(0); }
};

TEST_P(LumacorRefusal, LayerIsRefusedAndNoVolIsKept)
{
    CTestStreamWriter w;
    CTestStreamWriter::VolOptions options;
    GetParam().change(options);
    w.WriteVol(options);
    // Taking the bytes now empties the writer, so that `vop` below holds the picture without a
    // layer in front.
    const auto vol = w.Take();
    w.WriteIntraVop(99, 4, [](int, int) { return std::vector<int>{1}; });
    const auto vop = w.Take();
    CLumacorRunner runner(176, 144);
    // A refused layer gives -1, whereas the VOP after it is consumed in full with no picture; the
    // two results tell a refusal from a missing layer.
    EXPECT_EQ(runner.Decode(vol, nullptr), -1);
    Picture p;
    EXPECT_EQ(runner.Decode(vop, &p), static_cast<int>(vop.size())); // still no VOL: nothing delivered
    EXPECT_TRUE(p.y.empty());

    // A refused layer also ends the one before it: its VOPs are not decoded with
    // the earlier layer's parameters.
    CTestStreamWriter good;
    good.WriteVol({});
    good.WriteIntraVop(99, 4, [](int, int) { return std::vector<int>{1}; });
    CLumacorRunner switching(176, 144);
    // First proves that this runner can decode, so the missing picture further down is due to the
    // refused layer.
    ASSERT_GT(switching.Decode(good.Take(), &p), 0);
    EXPECT_EQ(switching.Decode(vol, nullptr), -1);
    Picture after;
    EXPECT_EQ(switching.Decode(vop, &after), static_cast<int>(vop.size()));
    EXPECT_TRUE(after.y.empty());
}

// Entries start from the default options, which decode, and change what one feature needs. Those
// that set version 2 use syntax a version 1 layer cannot carry: it has no fields for quarter
// sample, newpred or reduced resolution, and only one bit for the sprite mode, where the value 2
// needs two.
const RefusalCase kRefusals[] = {
    // clang-format off
    {"VisualObjectNotVideo", [](CTestStreamWriter::VolOptions& o) { o.visualObjectType = 2; }},
    {"BinaryShape", [](CTestStreamWriter::VolOptions& o) { o.shape = 1; }},
    {"BinaryOnlyShape", [](CTestStreamWriter::VolOptions& o) { o.shape = 2; }},
    {"Sprites", [](CTestStreamWriter::VolOptions& o) { o.sprite = 1; }},
    {"GlobalMotionCompensation", [](CTestStreamWriter::VolOptions& o) { o.version = 2; o.sprite = 2; }},
    {"QuarterSample", [](CTestStreamWriter::VolOptions& o) { o.version = 2; o.quarterSample = 1; }},
    {"ComplexityEstimation", [](CTestStreamWriter::VolOptions& o) { o.complexityEstimationDisable = 0; }},
    {"DataPartitioning", [](CTestStreamWriter::VolOptions& o) { o.dataPartitioned = 1; }},
    {"Newpred", [](CTestStreamWriter::VolOptions& o) { o.version = 2; o.newpred = 1; }},
    {"ReducedResolution", [](CTestStreamWriter::VolOptions& o) { o.version = 2; o.reducedResolution = 1; }},
    {"Scalability", [](CTestStreamWriter::VolOptions& o) { o.scalability = 1; }},
    {"ZeroWidth", [](CTestStreamWriter::VolOptions& o) { o.width = 0; }},
    {"ZeroHeight", [](CTestStreamWriter::VolOptions& o) { o.height = 0; }},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Vol, LumacorRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                             // Gives readable names such as
                             // Vol/LumacorRefusal.LayerIsRefusedAndNoVolIsKept/BinaryShape in
                             // place of an index.
                             return std::string(info.param.name);
                         });

TEST_F(LumacorInterface, WrittenLayerOfVersionTwoIsAccepted)
{
    // The control case of the refusal table: the same writer without a refused
    // feature gives a decodable stream.
    CTestStreamWriter w;
    CTestStreamWriter::VolOptions options;
    // Version 2 adds the layer identifier and the fields that several refusal cases switch on,
    // here left at zero. If this stream failed, those refusals would prove nothing about their
    // feature.
    options.version = 2;
    w.WriteVol(options);
    w.WriteIntraVop(99, 4, [](int, int) { return std::vector<int>{1}; });
    CLumacorRunner runner(176, 144);
    Picture p;
    EXPECT_GT(runner.Decode(w.Take(), &p), 0);
    EXPECT_EQ(p.width, 176);
}

TEST_F(LumacorInterface, PacketHeaderExtensionIsReadPast)
{
    // The first level runs from -3 to 3 with macroblock and block (macroblock 5, block 1 gives 6 %
    // 7 - 3 = 3), so data read for the wrong block would change the picture.
    auto levels = [](int mb, int block) { return std::vector<int>{(mb + block) % 7 - 3, 2}; };
    CTestStreamWriter plain;
    plain.WriteVol({});
    plain.WriteIntraVop(99, 4, levels);
    CTestStreamWriter extended;
    extended.WriteVol({});
    extended.WriteIntraVop(99, 4, levels, 40);
    Picture a;
    Picture b;
    CLumacorRunner first(176, 144);
    CLumacorRunner second(176, 144);
    ASSERT_GT(first.Decode(plain.Take(), &a), 0);
    ASSERT_GT(second.Decode(extended.Take(), &b), 0);
    // The packet restarts prediction, so only the decode itself is compared with
    // libavcodec, which reads the same header extension.
    CTestStreamWriter again;
    // Take has already handed out the bytes of `extended`, so the identical stream is written once
    // more for the reference decoder.
    again.WriteVol({});
    again.WriteIntraVop(99, 4, levels, 40);
    const auto expected = ReferenceDecode({again.Take()});
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(Compare(b, expected[0]).differingSamples, 0);
    EXPECT_FALSE(a.y.empty());
}

TEST_F(LumacorInterface, EveryTruncationOfAStreamFailsCleanly)
{
    EncodeOptions o;
    o.width = 176;
    o.height = 144;
    o.frames = 3;
    // Four-vector macroblocks and short video packets let the cuts fall inside vectors and packet
    // headers as well as coefficients.
    o.fourMv = true;
    o.packetBytes = 200;
    const auto packets = EncodeMpeg4(o);
    for (size_t p = 0; p < packets.size(); ++p) {
        // Takes lengths 0, 7, 14 and so on; 0 covers empty input, and the odd step moves the cut
        // through different alignments.
        for (size_t cut = 0; cut < packets[p].size(); cut += 7) {
            // Each cut needs a new decoder that has replayed the earlier packets. A failed decode
            // drops the reference, so with a shared one the later cuts of a P-VOP would be refused
            // for that reason alone.
            CLumacorRunner runner(176, 144);
            for (size_t before = 0; before < p; ++before) {
                runner.Decode(packets[before], nullptr);
            }
            std::vector<uint8_t> part(packets[p].begin(), packets[p].begin() + static_cast<ptrdiff_t>(cut));
            const int result = runner.Decode(part, nullptr);
            // Both -1 and a partial success pass; what must not happen is a result beyond the
            // bytes given, which would send a caller past the end of its buffer.
            EXPECT_LE(result, static_cast<int>(cut));
        }
    }
}

} // namespace
