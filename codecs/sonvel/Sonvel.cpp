// The exports and the frame driver: format detection, ADTS and ADIF headers, the implicit
// channel mapping and the loop over the syntax elements of a raw data block.
#include "Sonvel.h"

#include <atomic>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "CAacBitReader.h"
#include "AacChannelStream.h"
#include "AacSpectral.h"
#include "AacState.h"
#include "AacSynthesis.h"

// The records are read by hosts built separately: their layout is fixed (64-bit build).
static_assert(sizeof(AAC_DEC_Context) == 120, "AAC_DEC_Context layout");
static_assert(offsetof(AAC_DEC_Context, rawOutput) == 16, "AAC_DEC_Context layout");
static_assert(offsetof(AAC_DEC_Context, fillData) == 40, "AAC_DEC_Context layout");
static_assert(offsetof(AAC_DEC_Context, previousElementId) == 56, "AAC_DEC_Context layout");
static_assert(offsetof(AAC_DEC_Context, adtsBlocksLeft) == 76, "AAC_DEC_Context layout");
static_assert(offsetof(AAC_DEC_Context, channels) == 84, "AAC_DEC_Context layout");
static_assert(offsetof(AAC_DEC_Context, frameCount) == 112, "AAC_DEC_Context layout");
static_assert(sizeof(AAC_DEC_FrameInfo) == 36, "AAC_DEC_FrameInfo layout");
static_assert(offsetof(AAC_DEC_FrameInfo, outputSamples) == 20, "AAC_DEC_FrameInfo layout");

namespace sonvel {
namespace {

enum Result : int32_t { kOk = 0, kNoContext = 1, kBadArgument = 2, kNeedMoreData = 4, kDecodeError = 5 };

enum Format : int32_t { kFormatUnknown = 0, kFormatAdts = 1, kFormatAdif = 2 };

const int32_t kSampleRates[12] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
const int32_t kConfigChannels[8] = {-1, 1, 2, 3, 4, 5, 6, 8};
const int kElementChannels[8] = {1, 2, 0, 1, 0, 0, 0, 0};
constexpr int kProfileLowComplexity = 1;
constexpr int kAdtsFixedHeaderBytes = 7;
constexpr int kBytesPerChannelFrame = 2048;

int32_t FindSyncWord(const uint8_t* bytes, int32_t count)
{
    for (int32_t i = 0; i + 1 < count; ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] & 0xF0) == 0xF0)
            return i;
    }
    return -1;
}

void ReadProgramConfig(CAacBitReader& br, ProgramConfig& p)
{
    p.tag = static_cast<uint8_t>(br.Get(4));
    p.profile = static_cast<uint8_t>(br.Get(2));
    p.sfIndex = static_cast<uint8_t>(br.Get(4));
    p.numFront = static_cast<uint8_t>(br.Get(4));
    p.numSide = static_cast<uint8_t>(br.Get(4));
    p.numBack = static_cast<uint8_t>(br.Get(4));
    p.numLfe = static_cast<uint8_t>(br.Get(2));
    p.numAssoc = static_cast<uint8_t>(br.Get(3));
    p.numCc = static_cast<uint8_t>(br.Get(4));
    if ((p.monoMixdown = static_cast<uint8_t>(br.Bit())))
        p.monoMixdownElement = static_cast<uint8_t>(br.Get(4));
    if ((p.stereoMixdown = static_cast<uint8_t>(br.Bit())))
        p.stereoMixdownElement = static_cast<uint8_t>(br.Get(4));
    if ((p.matrixMixdown = static_cast<uint8_t>(br.Bit()))) {
        p.matrixMixdownIdx = static_cast<uint8_t>(br.Get(2));
        p.pseudoSurround = static_cast<uint8_t>(br.Bit());
    }
    for (int i = 0; i < p.numFront; ++i) {
        p.frontIsCpe[i] = static_cast<uint8_t>(br.Bit());
        p.frontTag[i] = static_cast<uint8_t>(br.Get(4));
    }
    for (int i = 0; i < p.numSide; ++i) {
        p.sideIsCpe[i] = static_cast<uint8_t>(br.Bit());
        p.sideTag[i] = static_cast<uint8_t>(br.Get(4));
    }
    for (int i = 0; i < p.numBack; ++i) {
        p.backIsCpe[i] = static_cast<uint8_t>(br.Bit());
        p.backTag[i] = static_cast<uint8_t>(br.Get(4));
    }
    for (int i = 0; i < p.numLfe; ++i)
        p.lfeTag[i] = static_cast<uint8_t>(br.Get(4));
    for (int i = 0; i < p.numAssoc; ++i)
        p.assocTag[i] = static_cast<uint8_t>(br.Get(4));
    for (int i = 0; i < p.numCc; ++i) {
        p.ccIndependent[i] = static_cast<uint8_t>(br.Bit());
        p.ccTag[i] = static_cast<uint8_t>(br.Get(4));
    }
    br.Align();
    br.Skip(8 * static_cast<int64_t>(br.Get(8))); // comment
}

int ProgramChannels(const ProgramConfig& p)
{
    int n = p.numLfe;
    for (int i = 0; i < p.numFront; ++i)
        n += 1 + p.frontIsCpe[i];
    for (int i = 0; i < p.numSide; ++i)
        n += 1 + p.sideIsCpe[i];
    for (int i = 0; i < p.numBack; ++i)
        n += 1 + p.backIsCpe[i];
    return n;
}

void ReadBytes(CAacBitReader& br, uint8_t* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = static_cast<uint8_t>(br.Get(8));
}

// What a header sets up for the frames after it.
void StartStream(AAC_DEC_Context* ctx, int channels, int sfIndex, int profile)
{
    ctx->bitRate = 0;
    ctx->previousElementId = -1;
    ctx->currentElementId = -1;
    ctx->currentElementTag = -1;
    ctx->channels = channels;
    ctx->sampleRate = kSampleRates[sfIndex];
    ctx->sbrPresent = 0;
    ctx->profile = profile;
}

// Reads (and with `decode`, also renders into `out`) one raw data block. `channels`
// receives the channels its elements carry.
int32_t DecodeRawBlock(AAC_DEC_Context* ctx, CAacBitReader& br, int16_t* out, bool decode, int* channels)
{
    AAC_DEC_State& st = *ctx->state;
    const int limit = decode ? st.channelsInForce : 2;
    if (decode && st.channelsInForce > 0) {
        // The block's PCM is written last. Its lines asked for now arrive while the block is
        // decoded, so a buffer the host has not touched lately does not hold the writes up.
        const char* pcm = reinterpret_cast<const char*>(out);
        const int bytes = st.channelsInForce * 1024 * static_cast<int>(sizeof(int16_t));
        for (int at = 0; at < bytes; at += 64)
            __builtin_prefetch(pcm + at, 1);
    }
    int first = 0;
    for (;;) {
        if (br.Overrun())
            return kNeedMore;
        const int id = static_cast<int>(br.Get(3));
        ctx->previousElementId = ctx->currentElementId;
        ctx->currentElementId = id;
        if (id == kEnd)
            break;
        switch (id) {
        case kSce:
        case kLfe:
            ctx->currentElementTag = static_cast<int32_t>(br.Get(4));
            st.commonWindow = 0;
            st.msMaskPresent = 0;
            break;
        case kCpe: {
            ctx->currentElementTag = static_cast<int32_t>(br.Get(4));
            st.commonWindow = static_cast<int32_t>(br.Bit());
            st.msMaskPresent = 0;
            if (!st.commonWindow)
                break;
            if (ReadIcsInfo(br, st.ch[0].ics, st.sfIndex) != kFrameOk)
                return kBadElement;
            st.msMaskPresent = static_cast<int32_t>(br.Get(2));
            if (st.msMaskPresent == 3)
                return kBadElement; // reserved
            if (st.msMaskPresent == 1) {
                const IcsInfo& ics = st.ch[0].ics;
                for (int g = 0; g < ics.numWindowGroups; ++g)
                    for (int b = 0; b < ics.maxSfb; ++b)
                        st.msUsed[g * 15 + b] = static_cast<uint8_t>(br.Bit());
            }
            break;
        }
        case kCce:
            // Coupling channels are not supported; guessing past one would misparse the rest.
            return kBadElement;
        case kDse: {
            ctx->currentElementTag = static_cast<int32_t>(br.Get(4));
            const bool align = br.Bit() != 0;
            int count = static_cast<int>(br.Get(8));
            if (count == 255)
                count += static_cast<int>(br.Get(8));
            if (align)
                br.Align();
            ReadBytes(br, st.dse, count);
            st.dseBytes = count;
            break;
        }
        case kPce:
            ReadProgramConfig(br, st.pce);
            break;
        case kFil: {
            int count = static_cast<int>(br.Get(4));
            if (count == 15)
                count += static_cast<int>(br.Get(8)) - 1;
            ReadBytes(br, st.fill, count);
            ctx->fillData = st.fill;
            ctx->fillBytes = count;
            ctx->fillExtensionType = 0;
            ctx->currentElementTag = -1;
            break;
        }
        default:
            break;
        }
        if (br.Overrun())
            return kNeedMore;
        const int n = kElementChannels[id];
        if (n == 0)
            continue;
        if (first + n > limit)
            return kBadChannelCount;
        const bool common = id == kCpe && st.commonWindow;
        for (int c = 0; c < n; ++c) {
            const int32_t r = ReadChannelStream(ctx, br, c, common);
            if (r != kFrameOk)
                return r;
        }
        if (decode) {
            for (int c = 0; c < n; ++c)
                DequantizeChannel(ctx, c);
            if (id == kCpe)
                StereoProcess(st);
            for (int c = 0; c < n; ++c) {
                ApplyNoise(st, c, id == kCpe);
                ApplyTns(st, c);
                SynthesizeChannel(ctx, c, first + c);
            }
        }
        first += n;
    }
    br.Align();
    if (br.Overrun())
        return kNeedMore;
    if (decode) {
        // A block that carries fewer channels than are in force gives silence there, not
        // whatever the host's buffer held.
        for (int c = first; c < st.channelsInForce; ++c)
            memset(st.output[c], 0, sizeof(st.output[c]));
        EmitPcm(st, st.channelsInForce, out);
    }
    *channels = first;
    return kFrameOk;
}

int32_t ReadAdifHeader(AAC_DEC_Context* ctx, const uint8_t* data, int32_t bytes, int32_t* used)
{
    AAC_DEC_State& st = *ctx->state;
    CAacBitReader br(data, bytes);
    AdifHeader h;
    memset(&h, 0, sizeof(h));
    br.Skip(32);
    h.copyrightIdPresent = static_cast<uint8_t>(br.Bit());
    if (h.copyrightIdPresent)
        ReadBytes(br, h.copyrightId, 9);
    h.originalCopy = static_cast<uint8_t>(br.Bit());
    h.home = static_cast<uint8_t>(br.Bit());
    h.bitstreamType = static_cast<uint8_t>(br.Bit());
    h.bitRate = br.Get(23);
    h.numPce = static_cast<uint8_t>(br.Get(4) + 1);
    for (int i = 0; i < h.numPce; ++i) {
        if (h.bitstreamType == 0)
            h.bufferFullness = br.Get(20);
        ReadProgramConfig(br, h.pce[i]);
        if (br.Overrun())
            return kNeedMore;
    }
    br.Align();
    if (br.Overrun())
        return kNeedMore;
    int channels = 0;
    const int sfIndex = h.pce[0].sfIndex;
    for (int i = 0; i < h.numPce; ++i) {
        const ProgramConfig& p = h.pce[i];
        if (p.profile != kProfileLowComplexity || p.numCc != 0)
            return kBadAdifHeader;
        if (p.sfIndex != sfIndex || p.sfIndex >= 12)
            return kBadAdifHeader;
        channels += ProgramChannels(p);
    }
    st.adif = h;
    st.adifHeaderRead = 1;
    st.sfIndex = sfIndex;
    st.channelsInForce = channels;
    StartStream(ctx, channels, sfIndex, h.pce[0].profile);
    *used = br.BytePosition();
    return kFrameOk;
}

int32_t DecodeAdifBlock(AAC_DEC_Context* ctx, const uint8_t** pos, int32_t* left, int16_t* out)
{
    AAC_DEC_State& st = *ctx->state;
    if (!st.adifHeaderRead) {
        int32_t used = 0;
        const int32_t r = ReadAdifHeader(ctx, *pos, *left, &used);
        if (r != kFrameOk)
            return r;
        // The header is taken even when no block follows yet: it is never read twice.
        *pos += used;
        *left -= used;
    }
    if (st.channelsInForce < 1 || st.channelsInForce > 2)
        return kBadChannelCount;
    if (*left <= 0)
        return kNeedMore;
    // Blocks carry no length: read the block once to learn that it is whole, so that a
    // short read changes nothing and the same bytes can be offered again.
    int channels = 0;
    CAacBitReader probe(*pos, *left);
    int32_t r = DecodeRawBlock(ctx, probe, out, false, &channels);
    if (r != kFrameOk)
        return r;
    CAacBitReader br(*pos, *left);
    ctx->tnsUsed = 0;
    ctx->pnsUsed = 0;
    r = DecodeRawBlock(ctx, br, out, true, &channels);
    if (r != kFrameOk)
        return r;
    const int32_t used = br.BytePosition();
    *pos += used;
    *left -= used;
    ++ctx->frameCount;
    return kFrameOk;
}

int32_t DecodeAdtsFrame(AAC_DEC_Context* ctx, const uint8_t** pos, int32_t* left, int16_t* out, int32_t* blocks)
{
    AAC_DEC_State& st = *ctx->state;
    const int32_t skip = FindSyncWord(*pos, *left);
    if (skip < 0)
        return kNeedMore;
    const uint8_t* frame = *pos + skip;
    const int32_t available = *left - skip;
    if (available < kAdtsFixedHeaderBytes)
        return kNeedMore;

    CAacBitReader br(frame, available);
    AdtsHeader h;
    br.Skip(12);
    h.id = static_cast<uint8_t>(br.Bit());
    h.layer = static_cast<uint8_t>(br.Get(2));
    h.protectionAbsent = static_cast<uint8_t>(br.Bit());
    h.profile = static_cast<uint8_t>(br.Get(2));
    h.sfIndex = static_cast<uint8_t>(br.Get(4));
    h.privateBit = static_cast<uint8_t>(br.Bit());
    h.channelConfig = static_cast<uint8_t>(br.Get(3));
    h.originalCopy = static_cast<uint8_t>(br.Bit());
    h.home = static_cast<uint8_t>(br.Bit());
    h.copyrightIdBit = static_cast<uint8_t>(br.Bit());
    h.copyrightIdStart = static_cast<uint8_t>(br.Bit());
    h.frameLength = static_cast<uint16_t>(br.Get(13));
    h.bufferFullness = static_cast<uint16_t>(br.Get(11));
    h.rawBlocks = static_cast<uint8_t>(br.Get(2) + 1);
    h.crc = 0;
    if (h.layer != 0 || h.profile != kProfileLowComplexity || h.sfIndex >= 12)
        return kBadAdtsHeader;
    // With CRC protection a multi-block frame also lists where its later blocks start.
    const int32_t headerBytes = kAdtsFixedHeaderBytes + (h.protectionAbsent ? 0 : 2 + 2 * (h.rawBlocks - 1));
    if (h.frameLength < headerBytes)
        return kBadAdtsHeader;
    // Only a whole frame is decoded, so that a short read changes nothing.
    if (available < h.frameLength)
        return kNeedMore;
    if (!h.protectionAbsent) {
        br.Skip(16 * (h.rawBlocks - 1));
        h.crc = static_cast<uint16_t>(br.Get(16));
    }

    st.adts = h;
    st.sfIndex = h.sfIndex;
    if (!st.implicitMapping)
        st.channelsInForce = kConfigChannels[h.channelConfig];
    StartStream(ctx, st.channelsInForce, h.sfIndex, h.profile);
    ctx->adtsBlocksLeft = h.rawBlocks;

    CAacBitReader body(frame, h.frameLength);
    body.Skip(8 * static_cast<int64_t>(headerBytes));
    if (st.channelsInForce < 0) {
        // Channel configuration 0: count the channels of the first block's elements.
        CAacBitReader probe = body;
        int channels = 0;
        const int32_t r = DecodeRawBlock(ctx, probe, out, false, &channels);
        if (r != kFrameOk)
            return r == kNeedMore ? kBadElement : r;
        if (channels <= 0)
            return kNoChannels;
        st.channelsInForce = channels;
        st.implicitMapping = 1;
        ctx->channels = channels;
    }
    if (st.channelsInForce < 1 || st.channelsInForce > 2)
        return kBadChannelCount;

    ctx->tnsUsed = 0;
    ctx->pnsUsed = 0;
    for (int b = 0; b < h.rawBlocks; ++b) {
        --ctx->adtsBlocksLeft;
        int channels = 0;
        const int32_t r = DecodeRawBlock(ctx, body, out + b * 1024 * st.channelsInForce, true, &channels);
        // The frame is whole: running out of bits inside it is damage, not a short read.
        if (r != kFrameOk)
            return r == kNeedMore ? kBadElement : r;
        if (!h.protectionAbsent && h.rawBlocks > 1)
            body.Skip(16);
        if (body.Overrun())
            return kBadElement;
        ++ctx->frameCount;
    }
    *pos += skip + h.frameLength;
    *left -= skip + h.frameLength;
    *blocks = h.rawBlocks;
    return kFrameOk;
}

// Decodes the next frame; *blocks receives the raw data blocks it held.
int32_t DecodeFrame(AAC_DEC_Context* ctx, const uint8_t** pos, int32_t* left, int16_t* out, int32_t* blocks)
{
    if (ctx == nullptr || ctx->state == nullptr)
        return kNoState;
    *blocks = 0;
    if (ctx->format == kFormatUnknown) {
        if (*left < 4)
            return kNeedMore;
        ctx->format = memcmp(*pos, "ADIF", 4) == 0 ? kFormatAdif : kFormatAdts;
    }
    if (ctx->format == kFormatAdts)
        return DecodeAdtsFrame(ctx, pos, left, out, blocks);
    const int32_t r = DecodeAdifBlock(ctx, pos, left, out);
    if (r == kFrameOk)
        *blocks = 1;
    return r;
}

// The description of the last decoded frame; all zero without a context.
void GetFrameInfo(const AAC_DEC_Context* ctx, AAC_DEC_FrameInfo* info)
{
    memset(info, 0, sizeof(*info));
    if (ctx == nullptr)
        return;
    const int factor = ctx->sbrPresent ? 2 : 1;
    info->bitRate = ctx->bitRate;
    info->channels = ctx->channels;
    info->sampleRate = ctx->sampleRate;
    info->outputSampleRate = ctx->sampleRate * factor;
    info->bitsPerSample = 16;
    info->outputSamples = ctx->channels * 1024 * factor;
    info->profile = ctx->profile;
    info->tnsUsed = ctx->tnsUsed;
    info->pnsUsed = ctx->pnsUsed;
}

} // namespace
} // namespace sonvel

extern "C" {

namespace sonvel {
namespace {

// A player opens a decoder for each clip it plays. The memory of the decoder closed last is
// kept for the next open (one per process, taken and given back atomically, so decoders in
// other threads never share it): the next decoder then starts on memory the cache and the page
// tables still hold, not on fresh pages from the allocator.
std::atomic<AAC_DEC_State*> g_spareState{nullptr};

AAC_DEC_State* TakeState()
{
    AAC_DEC_State* st = g_spareState.exchange(nullptr, std::memory_order_acquire);
    return st != nullptr ? st : static_cast<AAC_DEC_State*>(malloc(sizeof(AAC_DEC_State)));
}

void GiveBackState(AAC_DEC_State* st)
{
    free(g_spareState.exchange(st, std::memory_order_acq_rel));
}

// Puts a state, fresh or left by a closed decoder, into the state of a new decoder: everything
// that carries from call to call or frame to frame is zero. The work buffers of a frame's
// synthesis (more than half the state) are written before they are read in every frame, so
// they are left as they are.
void ResetState(AAC_DEC_State& st)
{
    static_assert(offsetof(AAC_DEC_State, work) > offsetof(AAC_DEC_State, previousShape)
                      && offsetof(AAC_DEC_State, kernels) > offsetof(AAC_DEC_State, output),
                  "the work buffers lie together after the carried state");
    memset(&st, 0, offsetof(AAC_DEC_State, work));
    st.kernels = nullptr;
}

} // namespace
} // namespace sonvel

int32_t AAC_DEC_Init(void)
{
    return 0;
}

// Gives back the memory kept for the next open.
int32_t AAC_DEC_DeInit(void)
{
    sonvel::GiveBackState(nullptr);
    return AAC_DEC_Init();
}

int32_t AAC_DEC_Open(AAC_DEC_Context** context)
{
    if (context == nullptr)
        return sonvel::kNoContext;
    AAC_DEC_Context* ctx = static_cast<AAC_DEC_Context*>(calloc(1, sizeof(AAC_DEC_Context)));
    AAC_DEC_State* st = sonvel::TakeState();
    if (ctx == nullptr || st == nullptr) {
        free(ctx);
        free(st);
        return sonvel::kDecodeError;
    }
    sonvel::ResetState(*st);
    st->kernels = &sonvel::OpenedSynthesisKernels();
    ctx->state = st;
    ctx->channels = -1;
    ctx->previousElementId = -1;
    ctx->currentElementId = -1;
    ctx->currentElementTag = -1;
    *context = ctx;
    return sonvel::kOk;
}

int32_t AAC_DEC_Close(AAC_DEC_Context* context)
{
    if (context == nullptr)
        return sonvel::kNoContext;
    sonvel::GiveBackState(context->state);
    free(context);
    return sonvel::kOk;
}

int32_t AAC_DEC_Decode(AAC_DEC_Context* context, const uint8_t* input, int16_t* output, int32_t length,
                       int32_t* consumed, int32_t* produced)
{
    if (context == nullptr)
        return sonvel::kNoContext;
    if (input == nullptr || output == nullptr || consumed == nullptr || produced == nullptr || length <= 0)
        return sonvel::kBadArgument;
    const uint8_t* pos = input;
    int32_t left = length;
    int64_t bytes = 0;
    int32_t result = sonvel::kOk;
    // The largest output one frame can add: four raw blocks of two channels.
    constexpr int64_t kMaxFrameBytes = 4 * 2 * sonvel::kBytesPerChannelFrame;
    while (left > 0 && bytes + kMaxFrameBytes <= INT32_MAX) {
        int32_t blocks = 0;
        const int32_t r = sonvel::DecodeFrame(context, &pos, &left, output + bytes / 2, &blocks);
        if (r == sonvel::kNoState) {
            result = sonvel::kNoContext;
            break;
        }
        if (r == sonvel::kNeedMore) {
            result = sonvel::kNeedMoreData;
            break;
        }
        if (r != sonvel::kFrameOk) {
            result = sonvel::kDecodeError;
            break;
        }
        AAC_DEC_FrameInfo info;
        sonvel::GetFrameInfo(context, &info);
        bytes += static_cast<int64_t>(blocks) * info.bitsPerSample * info.outputSamples / 8;
    }
    *consumed = length - left;
    *produced = static_cast<int32_t>(bytes);
    return result;
}

} // extern "C"
