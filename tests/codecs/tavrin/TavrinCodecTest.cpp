// Behaviour of the exports: result codes, block buffering across calls, block sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "Tavrin.h"

namespace {

// One coding state for the length of a test.
class CCoder
{
public:
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns from the function and
    // cannot be used in a constructor.
    CCoder() { EXPECT_EQ(IMA_Init(&m_state), 0); }
    ~CCoder() { IMA_Cleanup(m_state); }
    // The destructor hands the state to IMA_Cleanup, so a copy would clean up the same state
    // twice.
    CCoder(const CCoder&) = delete;
    CCoder& operator=(const CCoder&) = delete;
    IMA_State* get() const { return m_state; }

private:
    IMA_State* m_state = nullptr;
};

// Repeatable input: a 440 Hz tone, a sweep whose pitch rises with time, and noise from a fixed
// seed. A shorter signal is the beginning of a longer one. The parts peak at 12000 + 6000 + 1000 =
// 19000, so the cast to 16 bits cannot overflow.
std::vector<int16_t> TestSignal(size_t samples)
{
    std::vector<int16_t> pcm(samples);
    std::mt19937 noise(42);
    for (size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / 8000.0;
        // The remainder is made int before 1000 is taken off; in the generator's unsigned type,
        // values below 1000 would wrap around.
        const double v = 12000.0 * std::sin(2 * M_PI * 440 * t) + 6000.0 * std::sin(2 * M_PI * 1900 * t * t)
            + static_cast<double>(static_cast<int>(noise() % 2001) - 1000);
        pcm[i] = static_cast<int16_t>(v);
    }
    return pcm;
}

// Encodes everything in one call and returns only the bytes of whole blocks; samples of an
// unfinished block stay in the state. The block size is in bytes of PCM, not of ADPCM.
std::vector<uint8_t> Encode(IMA_State* state, std::vector<int16_t> pcm, int32_t pcmBlockBytes)
{
    const int32_t n = pcmBlockBytes / 2;
    // A block of n samples takes a 4-byte header, which holds the first sample, and n - 1
    // half-byte codes. That is 4 + n / 2 bytes for odd and even n alike: 505 gives 256, 1010 gives
    // 509. One block more than needed covers the rounding down.
    std::vector<uint8_t> out((pcm.size() / n + 1) * (4 + n / 2));
    IMA_Buffer in{pcm.data(), static_cast<int32_t>(pcm.size() * 2)};
    int32_t bytes = -1;
    EXPECT_EQ(IMA_Encode(state, &in, pcmBlockBytes, &bytes, out.data()), 0);
    out.resize(bytes);
    return out;
}

// Decodes everything in one call. Here the block size is in ADPCM bytes, and the length the
// decoder reports is in bytes, hence the halving to samples.
std::vector<int16_t> Decode(IMA_State* state, const std::vector<uint8_t>& adpcm, int32_t blockBytes)
{
    // A block of b bytes holds one header sample and two for each of the other b - 4 bytes, so 2 *
    // b - 7: 505 for 256 bytes.
    std::vector<int16_t> pcm((adpcm.size() / blockBytes + 1) * (2 * blockBytes - 7));
    IMA_Buffer out{pcm.data(), -1};
    EXPECT_EQ(IMA_Decode(state, adpcm.data(), static_cast<int32_t>(adpcm.size()), blockBytes, &out), 0);
    pcm.resize(out.length / 2);
    return pcm;
}

} // namespace

TEST(TavrinCodec, NullArgumentsAndEmptyInputGiveTheirCodes)
{
    EXPECT_EQ(IMA_Init(nullptr), 1);
    EXPECT_EQ(IMA_Cleanup(nullptr), 1);

    CCoder coder;
    int16_t sample = 0;
    uint8_t bytes[8];
    // An unlikely value, so that a failing call which wrote the count would show.
    int32_t count = 77;
    IMA_Buffer empty{&sample, 0};
    IMA_Buffer negative{&sample, -2};
    // The length is valid here, so the null pointer alone must cause the refusal, and with code 2
    // rather than the 5 of an empty buffer.
    IMA_Buffer noData{nullptr, 2};
    EXPECT_EQ(IMA_Encode(coder.get(), nullptr, 10, &count, bytes), 2);
    EXPECT_EQ(IMA_Encode(coder.get(), &noData, 10, &count, bytes), 2);
    EXPECT_EQ(IMA_Encode(coder.get(), &empty, 10, &count, bytes), 5);
    EXPECT_EQ(IMA_Encode(coder.get(), &negative, 10, &count, bytes), 5);
    EXPECT_EQ(count, 77) << "an error leaves the byte count as it was";
    IMA_Buffer one{&sample, 2};
    EXPECT_EQ(IMA_Encode(coder.get(), &one, 10, nullptr, bytes), 2);
    EXPECT_EQ(IMA_Encode(coder.get(), &one, 10, &count, nullptr), 2);

    CCoder decoder;
    // The stale 99 shows that the decoder clears the length even when it refuses its input.
    IMA_Buffer out{&sample, 99};
    EXPECT_EQ(IMA_Decode(decoder.get(), nullptr, 4, 8, &out), 2);
    EXPECT_EQ(out.length, 0);
    EXPECT_EQ(IMA_Decode(decoder.get(), bytes, 4, 8, nullptr), 2);
    IMA_Buffer noSamples{nullptr, 0};
    EXPECT_EQ(IMA_Decode(decoder.get(), bytes, 4, 8, &noSamples), 2);
    EXPECT_EQ(IMA_Decode(decoder.get(), bytes, 0, 8, &out), 5);
    out.length = 99;
    // Unlike the encoder, which answers 5 to a negative length, the decoder takes it as success
    // with no output. The length is set to 99 again first, so the 0 must come from this call.
    EXPECT_EQ(IMA_Decode(decoder.get(), bytes, -3, 8, &out), 0);
    EXPECT_EQ(out.length, 0);
}

TEST(TavrinCodec, BlockSizesFollowTheWavLayout)
{
    // Encoded size is 4 + (samples - 1) / 2, rounded up. So 2 samples (4 bytes of PCM) and 3
    // samples (6 bytes) both take 5 bytes, and a single sample is just the header.
    struct Case {
        int32_t pcmBlockBytes;
        int32_t encodedBytes;
    };
    // 505 samples give the common 256-byte block; an even count leaves a final half byte.
    const Case cases[] = {{1010, 256}, {2020, 509}, {4082, 1024}, {2, 4}, {4, 5}, {6, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pcmBlockBytes);
        CCoder encoder;
        const std::vector<uint8_t> adpcm = Encode(encoder.get(), TestSignal(c.pcmBlockBytes / 2), c.pcmBlockBytes);
        EXPECT_EQ(static_cast<int32_t>(adpcm.size()), c.encodedBytes);
    }
    CCoder decoder;
    CCoder encoder;
    const std::vector<uint8_t> adpcm = Encode(encoder.get(), TestSignal(505), 1010);
    EXPECT_EQ(Decode(decoder.get(), adpcm, 256).size(), 505u);
}

TEST(TavrinCodec, PartialBlocksWaitForTheNextCall)
{
    CCoder encoder;
    // Three whole blocks and 200 samples over: 100 go in with the first call and 1615 with the
    // second, so the first block is made from both calls.
    const std::vector<int16_t> pcm = TestSignal(505 * 3 + 200);
    std::vector<uint8_t> out(4 * 256);
    int32_t bytes = -1;
    IMA_Buffer head{const_cast<int16_t*>(pcm.data()), 2 * 100};
    ASSERT_EQ(IMA_Encode(encoder.get(), &head, 1010, &bytes, out.data()), 0);
    EXPECT_EQ(bytes, 0) << "a partial block produces nothing";
    IMA_Buffer rest{const_cast<int16_t*>(pcm.data()) + 100, static_cast<int32_t>(2 * (pcm.size() - 100))};
    ASSERT_EQ(IMA_Encode(encoder.get(), &rest, 1010, &bytes, out.data()), 0);
    EXPECT_EQ(bytes, 3 * 256) << "three whole blocks, the fourth waits";

    CCoder whole;
    const std::vector<uint8_t> reference = Encode(whole.get(), pcm, 1010);
    ASSERT_EQ(reference.size(), 3u * 256);
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), out.begin()));
}

TEST(TavrinCodec, RandomSlicesGiveTheSameOutputAsOneCall)
{
    const std::vector<int16_t> pcm = TestSignal(2041 * 5 + 17);
    for (int32_t blockBytes : {256, 1024}) {
        SCOPED_TRACE(blockBytes);
        // PCM bytes of the block that encodes to blockBytes: 1010 for 256, 4082 for 1024.
        const int32_t pcmBlockBytes = 2 * (2 * blockBytes - 7);
        CCoder whole;
        const std::vector<uint8_t> adpcm = Encode(whole.get(), pcm, pcmBlockBytes);
        CCoder wholeDecoder;
        const std::vector<int16_t> decoded = Decode(wholeDecoder.get(), adpcm, blockBytes);

        std::mt19937 rng(static_cast<unsigned>(blockBytes));
        CCoder sliced;
        std::vector<uint8_t> encoded;
        std::vector<uint8_t> out(adpcm.size() + blockBytes);
        for (size_t at = 0; at < pcm.size();) {
            // Slices run from 1 to 700 samples. Against blocks of 505 some calls finish a block
            // and others only add to the held samples; blocks of 2041 need at least three calls.
            const size_t n = std::min<size_t>(1 + rng() % 700, pcm.size() - at);
            IMA_Buffer in{const_cast<int16_t*>(pcm.data()) + at, static_cast<int32_t>(2 * n)};
            int32_t bytes = 0;
            ASSERT_EQ(IMA_Encode(sliced.get(), &in, pcmBlockBytes, &bytes, out.data()), 0);
            encoded.insert(encoded.end(), out.begin(), out.begin() + bytes);
            at += n;
        }
        EXPECT_EQ(encoded, adpcm);

        CCoder slicedDecoder;
        std::vector<int16_t> samples;
        // Up to blockBytes - 1 bytes may be held from earlier calls on top of a slice of at most
        // 900. For 256 that is 1155 bytes, or 4 whole blocks, and the buffer has room for 5.
        std::vector<int16_t> buffer((900 / blockBytes + 2) * (2 * blockBytes - 7));
        for (size_t at = 0; at < adpcm.size();) {
            // Slices are counted in bytes, so a cut may fall inside a block header as well as
            // between codes.
            const size_t n = std::min<size_t>(1 + rng() % 900, adpcm.size() - at);
            IMA_Buffer o{buffer.data(), 0};
            ASSERT_EQ(IMA_Decode(slicedDecoder.get(), adpcm.data() + at, static_cast<int32_t>(n), blockBytes, &o), 0);
            samples.insert(samples.end(), buffer.begin(), buffer.begin() + o.length / 2);
            at += n;
        }
        EXPECT_EQ(samples, decoded);
    }
}

TEST(TavrinCodec, UnusableBlockSizesAreRefused)
{
    int16_t pcm[8] = {};
    uint8_t bytes[64] = {};
    int32_t count = 0;
    IMA_Buffer in{pcm, sizeof(pcm)};
    {
        CCoder encoder;
        EXPECT_EQ(IMA_Encode(encoder.get(), &in, 1, &count, bytes), 2) << "less than one sample";
        EXPECT_EQ(IMA_Encode(encoder.get(), &in, 0, &count, bytes), 2);
        EXPECT_EQ(IMA_Encode(encoder.get(), &in, -8, &count, bytes), 2);
        // The first accepted call fixes the block size for this state. Its 16 bytes fill half of
        // the 32-byte block and stay held.
        ASSERT_EQ(IMA_Encode(encoder.get(), &in, 32, &count, bytes), 0) << "still usable after a refusal";
        EXPECT_EQ(IMA_Encode(encoder.get(), &in, 8, &count, bytes), 2) << "the block size changed";
        EXPECT_EQ(IMA_Encode(encoder.get(), &in, 64, &count, bytes), 2);
        IMA_Buffer last{pcm, 16};
        EXPECT_EQ(IMA_Encode(encoder.get(), &last, 32, &count, bytes), 0);
        // The 8 held samples and these 8 complete one block of 16: a 4-byte header and 15 codes in
        // 8 bytes.
        EXPECT_EQ(count, 12);
    }
    {
        CCoder decoder;
        IMA_Buffer out{pcm, 0};
        EXPECT_EQ(IMA_Decode(decoder.get(), bytes, 8, 3, &out), 2) << "no room for the header";
        EXPECT_EQ(IMA_Decode(decoder.get(), bytes, 8, -1, &out), 2);
        EXPECT_EQ(IMA_Decode(decoder.get(), bytes, 8, INT32_MAX, &out), 2) << "PCM size would overflow";
        // Half a header: nothing can be decoded yet, but the block size is now fixed at 4. The
        // next accepted call brings the other two bytes.
        ASSERT_EQ(IMA_Decode(decoder.get(), bytes, 2, 4, &out), 0);
        EXPECT_EQ(IMA_Decode(decoder.get(), bytes, 2, 5, &out), 2) << "the block size changed";
        ASSERT_EQ(IMA_Decode(decoder.get(), bytes, 2, 4, &out), 0);
        EXPECT_EQ(out.length, 2) << "a 4-byte block is a header alone: one sample";
    }
}

TEST(TavrinCodec, DecoderClampsHeaderIndexAndPredictor)
{
    // Fields of a 5-byte block: the first sample, low byte first, then the step index and one byte
    // with two codes. The low half is decoded first, so it alone decides the second sample.
    struct Case {
        uint8_t first[2];
        uint8_t index;
        uint8_t code;
        int16_t expected; // the second sample
    };
    const Case cases[] = {
        // index 200 is taken as 88 (step 32767): code 7 adds 32767 + 16383 + 8191 + 4095.
        {{0x00, 0x00}, 200, 0x07, 32767},
        {{0x00, 0x00}, 88, 0x0F, -32768},
        {{0xFF, 0x7F}, 10, 0x07, 32767},
        {{0x00, 0x80}, 10, 0x0F, -32768},
        // step 7 at index 0: code 0 adds 7 >> 3 = 0, code 7 adds 0 + 7 + 3 + 1.
        {{0x64, 0x00}, 0, 0x07, 111},
        {{0x64, 0x00}, 0, 0x00, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.index));
        CCoder decoder;
        const uint8_t block[5] = {c.first[0], c.first[1], c.index, 0, c.code};
        int16_t pcm[3] = {};
        IMA_Buffer out{pcm, 0};
        ASSERT_EQ(IMA_Decode(decoder.get(), block, 5, 5, &out), 0);
        // Three samples of two bytes: the header's and one for each half of the code byte.
        ASSERT_EQ(out.length, 6);
        EXPECT_EQ(pcm[1], c.expected);
    }
}

// The textbook form of the decoder, one code and one branch per bit at a time: the measure
// for the table-driven one, which takes a byte at a time and skips the clamp in blocks that
// never reach full scale.
std::vector<int16_t> TextbookDecode(const std::vector<uint8_t>& block)
{
    static const int kSteps[89] = {
        7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
        31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
        130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
        544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
        2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
        9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    static const int kAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    // The cast restores the sign: bytes 00 80 make 0x8000, which is -32768.
    int predictor = static_cast<int16_t>(block[0] | (block[1] << 8));
    int index = block[2] > 88 ? 88 : block[2];
    std::vector<int16_t> pcm{static_cast<int16_t>(predictor)};
    for (size_t i = 4; i < block.size(); ++i) {
        // The low half of a byte comes before the high half in time.
        for (const int code : {block[i] & 0x0F, block[i] >> 4}) {
            const int step = kSteps[index];
            // Each part is shifted, and so rounded down, on its own. Step 7 with code 7 gives 0 +
            // 7 + 3 + 1 = 11, whereas a single 7 * 15 / 8 would give 13 and drift from the format.
            int diff = step >> 3;
            if (code & 4)
                diff += step;
            if (code & 2)
                diff += step >> 1;
            if (code & 1)
                diff += step >> 2;
            predictor += (code & 8) ? -diff : diff;
            if (predictor > 32767)
                predictor = 32767;
            if (predictor < -32768)
                predictor = -32768;
            // The index moves only after the sample is made, so a code changes the step of the
            // next sample, not its own. Magnitudes 0 to 3 lower it by one, 4 to 7 raise it by 2 to
            // 8.
            index += kAdjust[code & 7];
            if (index < 0)
                index = 0;
            if (index > 88)
                index = 88;
            pcm.push_back(static_cast<int16_t>(predictor));
        }
    }
    return pcm;
}

TEST(TavrinCodec, RandomBlocksFromEveryStartIndexMatchTheTextbookDecoder)
{
    // Loud codes (bit 2 set) drive the predictor into the clamp; quiet ones keep it inside,
    // so both of the decoder's walks are taken from every starting step.
    std::mt19937 random(7);
    for (int index = 0; index <= 88; ++index) {
        for (const bool loud : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "index " << index << (loud ? " loud" : " quiet"));
            std::vector<uint8_t> block(256);
            block[0] = static_cast<uint8_t>(random());
            block[1] = static_cast<uint8_t>(random());
            block[2] = static_cast<uint8_t>(index);
            for (size_t i = 4; i < block.size(); ++i) {
                const uint8_t byte = static_cast<uint8_t>(random());
                // The masks act on both codes of the byte: 0x44 sets bit 2 in each, so the index
                // climbs to 88, and 0xBB clears it, so the index falls to 0.
                block[i] = loud ? static_cast<uint8_t>(byte | 0x44) : static_cast<uint8_t>(byte & 0xBB);
            }
            CCoder decoder;
            EXPECT_EQ(Decode(decoder.get(), block, static_cast<int32_t>(block.size())), TextbookDecode(block));
        }
    }
}

TEST(TavrinCodec, EncoderCarriesTheStepIndexIntoTheNextHeader)
{
    CCoder encoder;
    // Exactly two blocks of a square wave that changes sign every four samples, so the steps must
    // grow large to follow it.
    std::vector<int16_t> pcm(2 * 505);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = (i / 4) % 2 ? 30000 : -30000;
    const std::vector<uint8_t> adpcm = Encode(encoder.get(), pcm, 1010);
    ASSERT_EQ(adpcm.size(), 512u);
    EXPECT_EQ(adpcm[2], 0) << "a fresh encoder starts at index 0";
    EXPECT_GT(adpcm[256 + 2], 40) << "the loud first block has raised the index";
    EXPECT_EQ(adpcm[256 + 3], 0);

    // By the second block the coder follows the full-scale square wave.
    CCoder decoder;
    const std::vector<int16_t> decoded = Decode(decoder.get(), adpcm, 256);
    ASSERT_EQ(decoded.size(), pcm.size());
    double error = 0;
    // The first block is left out, since its steps still have to grow from index 0. The limit of
    // 6000 is a tenth of the wave's 60000 swing.
    for (size_t i = 505; i < pcm.size(); ++i)
        error += std::abs(decoded[i] - pcm[i]);
    EXPECT_LT(error / 505, 6000.0);
}
