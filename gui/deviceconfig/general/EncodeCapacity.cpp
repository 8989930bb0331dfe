/*
 * Works out how much of the encoder's capacity a channel's extra stream may use, and turns a
 * bit-rate answer into list entries. extraLimits() reads the encode block, takes the pixel rates
 * of the other streams from the capacity and measures the rest against the resolution table.
 * bitRateTexts() is independent of that and only formats numbers. No state is kept between calls,
 * and the block is only read.
 */
#include "EncodeCapacity.h"

#include "GeneralLayouts.h"

#include "deviceconfig/framework/CBlockFields.h"

#include <algorithm>

using namespace gen::encode;

namespace encodecap {

namespace {

// A resolution code is the index into this table, and the bits of extraMask count the same
// indexes, so rows cannot be reordered. 0x1B has bits 0, 1, 3 and 4 set: D1, HD1, CIF and QCIF.
const Resolution kTable[kRows] = {
    // clang-format off
    {"D1", 405504, 0x1B},          {"HD1", 202752, 0x1A},         {"BCIF", 202752, 0x1C},      {"CIF", 101376, 0x18},
    {"QCIF", 25344, 0x10},         {"VGA", 307200, 0x60},         {"QVGA", 76800, 0x40},       {"SVCD", 230400, 0x80},
    {"QQVGA", 20480, 0x100},       {"ND1", 46080, 0x200},         {"AHD-L/960H", 534528, 0x1B}, {"AHD-M/720P", 921600, 0x1B},
    {"960", 1228800, 0x1B},        {"UXGA", 1920000, 0x1B},       {"AHD-H/1080P", 2073600, 0x81B}, {"WUXGA", 2304000, 0x81B},
    {"2.5M", 2635776, 0x81B},      {"3M", 3145728, 0x81B},        {"5M", 5271552, 0x1B},       {"1080N", 1036800, 0xC19},
    {"4M", 3939840, 0x81B},        {"6M", 6291456, 0},            {"8M", 7990272, 0},          {"12M", 12000000, 0},
    {"4K", 8847360, 0},            {"720N", 460800, 0x18},        {"RES1", 0, 0},              {"RES2", 0, 0},
    {"RES3", 0, 0},                {"RES4", 0, 0},                {"RES5", 0, 0},              {"RES6", 0, 0},
    // clang-format on
};
const Resolution kNone = {"", 0, 0};

// Pixels per second a stream uses: nothing while its video is off. Sums wrap like the
// device's own 32-bit counters.
uint32_t use(const CBlockFields& fields, int channel, int stream)
{
    // The parameter `stream` hides the offset function of that name, hence the qualified call.
    const int at = gen::encode::stream(channel, stream);
    if (!fields.flag(at + kVideoOn))
        return 0;
    return pixels(fields.int32(at + kResolution)) * fields.uint32(at + kFrameRate);
}

} // namespace

const Resolution& row(int code)
{
    return code >= 0 && code < kRows ? kTable[code] : kNone;
}

ExtraLimits extraLimits(const char* block, int size, int channel, uint32_t deviceOffers)
{
    const CBlockFields fields(const_cast<char*>(block), size);
    ExtraLimits out;
    channel = std::clamp(channel, 0, kMaxChannels - 1);
    const int channels = std::clamp(fields.int32(kChannelCount), 0, kMaxChannels);
    const uint32_t capacity = fields.uint32(kCapacity);

    uint32_t remaining = capacity;
    for (int c = 0; c < channels; ++c)
        if (c != channel)
            remaining -= use(fields, c, 0) + use(fields, c, 1);
    // A limit of 0 means the channel has none of its own.
    const uint32_t limit = fields.uint32(kChannelLimits + 4 * channel);
    if (limit != 0 && remaining >= limit)
        remaining = limit;

    const int main = fields.int32(gen::encode::stream(channel, 0) + kResolution);
    const int extraAt = gen::encode::stream(channel, 1);
    int extra = fields.int32(extraAt + kResolution);
    // The masks lie as kRows words per channel, one for each main resolution: channel 2 with main
    // code 3 reads word 32 * 2 + 3 = 67.
    const uint32_t mask = main >= 0 && main < kRows ? fields.uint32(kExtraMasks + 4 * (kRows * channel + main)) : 0;
    int largest = -1;
    // On equal pixel counts the lower code stays, so HD1 wins over BCIF.
    for (int n = 0; n < kRows; ++n)
        if ((mask >> n & 1u) && pixels(n) > 0 && (largest < 0 || pixels(n) > pixels(largest)))
            largest = n;
    if (largest >= 0 && pixels(largest) < pixels(extra))
        extra = largest;
    out.offerMask = mask != 0 ? mask & row(main).extraMask : deviceOffers;

    // Taken off only after the channel limit was applied, because that limit covers the channel's
    // main and extra streams together.
    remaining -= use(fields, channel, 0);
    if (fields.int32(kEqualShare) != 0 && channels > 0) {
        uint32_t extras = 0;
        if (fields.flag(kEqualShareExtra))
            for (int c = 0; c < channels; ++c)
                extras += use(fields, c, 1);
        const uint32_t share = (capacity - extras) / static_cast<uint32_t>(channels);
        if (remaining > share)
            remaining = share;
    }

    const int cap = fields.int32(kVideoStandard) == 0 ? 25 : 30;
    out.resolution = extra;
    out.topRow = extra;
    out.limit = fields.int32(extraAt + kFrameRate);
    // Read as signed, a remainder below zero counts as nothing left, and the values set above are
    // returned.
    const auto signedRemaining = static_cast<int32_t>(remaining);
    if (signedRemaining > 0) {
        const uint32_t each = pixels(extra);
        if (each == 0) {
            out.limit = cap; // a row without pixels costs nothing: the standard's cap limits it
        } else if (static_cast<int64_t>(each) > signedRemaining) {
            out.topRow = -1;
            out.limit = -1;
            return out;
        } else {
            // With 5,000,000 left, D1 gives 5,000,000 / 405,504 = 12 frames; CIF would give 49 and
            // is held to the cap of 25 or 30.
            out.limit = static_cast<int>(std::min<uint32_t>(remaining / each, static_cast<uint32_t>(cap)));
        }
        // A row fits when one frame per second of it does. The search starts from the extra
        // resolution, so topRow never falls below it.
        for (int n = 0; n < kRows; ++n)
            if (static_cast<int64_t>(pixels(n)) <= signedRemaining && pixels(n) > pixels(out.topRow))
                out.topRow = n;
    }
    return out;
}

// An answer holds at most this many values.
constexpr int kMaxBitRates = 32;

QStringList bitRateTexts(const int32_t* values, int reference, int& current)
{
    QStringList texts;
    current = -1;
    if (!values)
        return texts;
    for (int i = 0; i < kMaxBitRates && values[i] > 0; ++i) {
        // The first value at or above the reference marks its place: 700 among 512 and 1024 gives
        // 512, 700, 1024 with entry 1 current.
        if (current < 0 && reference > 0 && values[i] >= reference) {
            current = static_cast<int>(texts.size());
            if (values[i] != reference)
                texts << QString::number(reference);
        }
        texts << QString::number(values[i]);
    }
    if (texts.isEmpty())
        return texts;
    if (reference <= 0) {
        current = 0;
    } else if (current < 0) {
        // The reference lies above all the values, so it goes to the end.
        current = static_cast<int>(texts.size());
        texts << QString::number(reference);
    }
    return texts;
}

} // namespace encodecap
