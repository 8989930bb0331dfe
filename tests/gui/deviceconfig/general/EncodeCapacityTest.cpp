// The arithmetic the general pages keep away from their widgets: what the extra stream may
// still use, the bit-rate list of an answer, the version number, zones and exposure times.
#include "deviceconfig/general/CCameraParamConfig.h"
#include "deviceconfig/general/CSystemConfig.h"
#include "deviceconfig/general/CSystemVersion.h"
#include "deviceconfig/general/EncodeCapacity.h"
#include "deviceconfig/general/GeneralLayouts.h"

#include "deviceconfig/framework/CBlockFields.h"

#include "Varnel.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

using namespace gen::encode;

namespace {

// An encode block with two channels: channel 0 main at CIF 25 fps (video on), channel 1 the
// one whose extra stream is asked about, main at D1, extra at CIF.
struct EncodeBlock {
    // Members are initialised in the order they are declared, so `bytes` has to stand before
    // `fields`, which is built over it. The block starts as zeros, which means a stream nobody
    // sets has its video off and costs nothing.
    QByteArray bytes = QByteArray(kSize, '\0');
    CBlockFields fields{bytes};
    EncodeBlock()
    {
        fields.setInt32(kChannelCount, 2);
        setStream(0, 0, 3, 25, true);
        setStream(1, 0, 0, 0, false);
        setStream(1, 1, 3, 10, true);
        // The masks form one table of 32-bit values, `kRows` of them to a channel, indexed by the
        // main stream's resolution. Entry `kRows * 1 + 0` is channel 1 with a D1 main stream. 0x1B
        // is binary 11011: rows 0, 1, 3 and 4 are allowed and row 2 is not.
        fields.setInt32(kExtraMasks + 4 * (kRows * 1 + 0), 0x1B); // D1 main allows D1, HD1, CIF, QCIF
    }
    // Writes just the three values the capacity sum depends on here. A case calls it again after
    // the constructor to overwrite a stream, so the last call wins.
    void setStream(int channel, int s, int resolution, int fps, bool on)
    {
        const int at = stream(channel, s);
        fields.setInt32(at + kResolution, resolution);
        fields.setInt32(at + kFrameRate, fps);
        fields.setFlag(at + kVideoOn, on);
    }
    // The question is put for channel 1, without the optional fourth argument, the rows offered
    // earlier.
    encodecap::ExtraLimits limits() const { return encodecap::extraLimits(bytes.constData(), kSize, 1); }
};

} // namespace

// The pages read and write blocks by byte offset instead of through the library's structs. A
// struct that grows or shifts would still compile and then put values in the wrong fields, so a
// changed library header has to fail here first.
TEST(EncodeLayout, OffsetsMatchTheConfigurationLibrary)
{
    EXPECT_EQ(sizeof(ENCODE_CONFIG_INFO), static_cast<std::size_t>(kSize));
    EXPECT_EQ(offsetof(ENCODE_CONFIG_INFO, channels), static_cast<std::size_t>(kChannels));
    EXPECT_EQ(offsetof(ENCODE_CONFIG_INFO, deviceCapacity), static_cast<std::size_t>(kCapacity));
    EXPECT_EQ(offsetof(ENCODE_CONFIG_INFO, extraMasks), static_cast<std::size_t>(kExtraMasks));
    EXPECT_EQ(offsetof(ENCODE_CONFIG_INFO, snapshotResolutions), static_cast<std::size_t>(kSnapMask));
    EXPECT_EQ(offsetof(ENCODE_CONFIG_INFO, snapshotResolutionsOld), static_cast<std::size_t>(kSnapMaskFallback));
    EXPECT_EQ(offsetof(ENCODE_CONFIG_INFO, profiles), static_cast<std::size_t>(kProfiles));
    EXPECT_EQ(offsetof(ENCODE_CONFIG_INFO, extraCompressions), static_cast<std::size_t>(kExtraCompressions));
    EXPECT_EQ(offsetof(GENERAL_CONFIG_INFO, dstStart), static_cast<std::size_t>(gen::general::kDstStart));
    EXPECT_EQ(offsetof(GENERAL_CONFIG_INFO, language), static_cast<std::size_t>(gen::general::kLanguage));
    EXPECT_EQ(offsetof(PTZ_CONFIG_INFO, protocols), static_cast<std::size_t>(gen::ptz::kProtocols));
    EXPECT_EQ(offsetof(CAMERA_PARAM_INFO, exposureTimes), static_cast<std::size_t>(gen::camera::kExposureTimes));
    EXPECT_EQ(offsetof(CAMERA_PARAM_INFO, fisheyeScene), static_cast<std::size_t>(gen::camera::kFisheyeScene));
    EXPECT_EQ(offsetof(SYSTEM_VIRSION_INFO, extraText), static_cast<std::size_t>(gen::version::kExtraText));
}

// Capacity is counted in pixels per second, written as multiples of one CIF frame. Channel 0 uses
// 25 CIF frames, so 65 leave 40 for the extra stream, and the PAL cap lowers that to 25. With 32
// there are 7 left, and 7 is the answer.
TEST(EncodeCapacity, TheExtraStreamGetsWhatTheOthersLeave)
{
    constexpr uint32_t kCif = 101376;
    struct Case {
        const char* name;
        std::function<void(EncodeBlock&)> setup;
        // For `limit` and `topRow`, -1 stands for no answer. `resolution` is the extra resolution
        // after the mask is applied, so it differs from the one set only when the mask does not
        // allow that one.
        int limit, topRow, resolution; // the top row: the largest one frame of which fits
    } const cases[] = {
        {"PAL, 40 CIF frames left: 1 to 25", [](EncodeBlock& b) { b.fields.setUint32(kCapacity, 65 * kCif); }, 25, 20,
         3},
        {"NTSC caps at 30",
         [](EncodeBlock& b) {
             // The same 40 frames are left as in the PAL case, yet the answer is 30: the video
             // standard sets the cap, not the capacity.
             b.fields.setUint32(kCapacity, 65 * kCif);
             b.fields.setInt32(kVideoStandard, 1);
         },
         30, 20, 3},
        {"a few frames left", [](EncodeBlock& b) { b.fields.setUint32(kCapacity, 32 * kCif); }, 7, 10, 3},
        {"the channel's own limit",
         [](EncodeBlock& b) {
             // The device would leave 1000 - 25 = 975 frames, but the second 32-bit channel limit,
             // channel 1's, allows 12, and the smaller number wins.
             b.fields.setUint32(kCapacity, 1000 * kCif);
             b.fields.setUint32(kChannelLimits + 4, 12 * kCif);
         },
         12, 19, 3},
        {"nothing fits: no top row, rate kept", [](EncodeBlock& b) { b.fields.setUint32(kCapacity, 25 * kCif + 10); },
         -1, -1, 3},
        {"a row of no pixels takes the standard's cap",
         [](EncodeBlock& b) {
             b.fields.setUint32(kCapacity, 65 * kCif);
             // Row 26 has no pixel count, so a rate cannot be had by dividing by its frame size.
             // The answer falls back to the PAL cap of 25.
             b.setStream(1, 1, 26, 10, true);
         },
         25, 20, 26},
        {"no channels: no equal share, no division",
         [](EncodeBlock& b) {
             // With a count of 0 no stream is subtracted, so all 40 frames remain. Equal share is
             // switched on as well, because dividing the capacity by the channel count would then
             // be a division by zero.
             b.fields.setUint32(kCapacity, 40 * kCif);
             b.fields.setInt32(kChannelCount, 0);
             b.fields.setInt32(kEqualShare, 1);
         },
         25, 20, 3},
        {"a channel count of 200 counts 64 channels",
         [](EncodeBlock& b) {
             b.fields.setUint32(kCapacity, 65 * kCif);
             // The count is held to the 64 channels the block has room for. Channels 2 to 63 are
             // zeros with video off, so the result is that of two channels: 65 - 25 = 40.
             b.fields.setInt32(kChannelCount, 200);
         },
         25, 20, 3},
        {"equal share of two channels",
         [](EncodeBlock& b) {
             // The 200 frames are split between two channels instead of being reduced by what
             // channel 0 uses, so channel 1 has 100.
             b.fields.setUint32(kCapacity, 200 * kCif);
             b.fields.setInt32(kEqualShare, 1);
         },
         25, 24, 3},
        {"the device's mask lowers the extra resolution",
         [](EncodeBlock& b) {
             b.fields.setUint32(kCapacity, 200 * kCif);
             // 0x10 has bit 4 alone, so the CIF extra stream, row 3, is no longer allowed and the
             // result moves to row 4.
             b.fields.setInt32(kExtraMasks + 4 * (kRows * 1 + 0), 0x10);
         },
         25, 23, 4},
        {"a main resolution off the table indexes nothing",
         [](EncodeBlock& b) {
             b.fields.setUint32(kCapacity, 65 * kCif);
             // Row 99 is outside both the pixel table and the mask table. Its stream costs
             // nothing, so 40 frames remain, and no mask is looked up, so the extra resolution
             // stays 3.
             b.setStream(1, 0, 99, 25, true);
         },
         25, 20, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new block, so the changes of one setup do not reach the next.
        EncodeBlock block;
        c.setup(block);
        const encodecap::ExtraLimits limits = block.limits();
        EXPECT_EQ(limits.limit, c.limit);
        EXPECT_EQ(limits.topRow, c.topRow);
        EXPECT_EQ(limits.resolution, c.resolution);
    }
}

TEST(EncodeCapacity, TheOfferMaskIsTheDevicesAndTheTablesTogether)
{
    EncodeBlock block;
    block.fields.setUint32(kCapacity, 200 * 101376);
    EXPECT_EQ(block.limits().offerMask, 0x1Bu); // D1's table mask 0x1B and the device's 0x1B
    // The device allows 16 rows here, and the answer is still 0x1B: the two masks are combined
    // with AND, so a device cannot offer a row the table leaves out.
    block.fields.setInt32(kExtraMasks + 4 * (kRows * 1 + 0), 0xFFFF);
    EXPECT_EQ(block.limits().offerMask, 0x1Bu);
}

TEST(EncodeCapacity, WithoutTheDevicesMaskTheRowsItOfferedStand)
{
    // The fourth argument carries the rows offered earlier and counts only while the device's own
    // mask is 0. It is then taken whole: 0x1F keeps bit 2, which D1's table mask 0x1B lacks.
    EncodeBlock block;
    block.fields.setUint32(kCapacity, 200 * 101376);
    block.fields.setInt32(kExtraMasks + 4 * (kRows * 1 + 0), 0);
    const encodecap::ExtraLimits limits = encodecap::extraLimits(block.bytes.constData(), kSize, 1, 0x1F);
    EXPECT_EQ(limits.offerMask, 0x1Fu);
    EXPECT_EQ(limits.resolution, 3); // no mask lowers the extra resolution
    // A mask the device does send still rules.
    block.fields.setInt32(kExtraMasks + 4 * (kRows * 1 + 0), 0x18);
    EXPECT_EQ(encodecap::extraLimits(block.bytes.constData(), kSize, 1, 0x1F).offerMask, 0x18u);
}

TEST(EncodeCapacity, BitRateListsShowTheStreamsOwnRate)
{
    struct Case {
        const char* name;
        // The list ends at the first value that is 0 or negative. In {256, -1, 512} the 512 is
        // therefore not read, and reference 100 goes in front of 256. Elements an initialiser
        // leaves out are zeros and end the list too.
        int32_t values[8];
        int reference;
        QStringList texts;
        // The index of the reference rate in the finished list, after any insertion: 4096 goes in
        // before 4144 and so has index 4. It is -1 when the list is empty.
        int current;
    } const cases[] = {
        {"4096 between 3108 and 4144",
         {518, 1036, 2072, 3108, 4144, 0},
         4096,
         {"518", "1036", "2072", "3108", "4096", "4144"},
         4},
        {"512 below the list", {1036, 2072, 4144, 0}, 512, {"512", "1036", "2072", "4144"}, 0},
        {"2000 above the list", {512, 768, 0}, 2000, {"512", "768", "2000"}, 2},
        {"an exact value", {512, 768, 0}, 512, {"512", "768"}, 0},
        {"more than six values", {1, 2, 3, 4, 5, 6, 7, 0}, 7, {"1", "2", "3", "4", "5", "6", "7"}, 6},
        {"no rate: the first value", {256, 512, 0}, 0, {"256", "512"}, 0},
        {"a first value of 0: empty", {0, 512}, 100, {}, -1},
        {"a negative end", {256, -1, 512}, 100, {"100", "256"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -2 is not expected by any case, so a call that leaves `current` unset fails the
        // comparison.
        int current = -2;
        EXPECT_EQ(encodecap::bitRateTexts(c.values, c.reference, current), c.texts);
        EXPECT_EQ(current, c.current);
    }
    int current = 0;
    EXPECT_TRUE(encodecap::bitRateTexts(nullptr, 1, current).isEmpty());
}

TEST(VersionNumber, EachByteHoldsTwoDecimalDigits)
{
    const struct {
        quint32 number;
        const char* text;
    } cases[] = {{0x01020304, "V1.2.3.4"}, {0x12345678, "V12.34.56.78"}, {0x1A2B3C4D, "V0.0.0.0"},
                 {0x00000001, "V0.0.0.1"}, {0x10203040, "V10.20.30.40"}, {0x00120304, "V0.12.3.4"}};
    for (const auto& c : cases)
        EXPECT_EQ(CSystemVersion::versionNumberText(c.number), QLatin1String(c.text)) << std::hex << c.number;
}

TEST(TimeZones, MinutesWestBecomeTheItemValueAndBack)
{
    // The block counts minutes west of UTC, while the item value is hours times 100 plus minutes,
    // positive to the east. So -345 is 5 hours 45 minutes east and becomes 545, and 720 west
    // becomes -1200.
    const struct {
        int minutes, value;
    } cases[] = {{-345, 545}, {-210, 330}, {210, -330}, {0, 0}, {-480, 800}, {720, -1200}, {-780, 1300}};
    for (const auto& c : cases) {
        EXPECT_EQ(CSystemConfig::zoneValue(c.minutes), c.value) << c.minutes;
        EXPECT_EQ(CSystemConfig::zoneMinutes(c.value), c.minutes) << c.value;
    }
    // Off the list, and no overflow into a listed zone for a hostile value.
    EXPECT_EQ(CSystemConfig::zoneValue(90), -130);
    // Both ends of the int range must give a value above 9999, which no zone has. The lowest int
    // has no positive counterpart, so negating it as an int would overflow.
    EXPECT_GT(CSystemConfig::zoneValue(2147483647), 9999);
    EXPECT_GT(CSystemConfig::zoneValue(-2147483647 - 1), 9999);
}

TEST(ExposureTimes, MillisecondTextsBecomeMicroseconds)
{
    // The text is in milliseconds and the result in microseconds. 0.099 and 80.001 lie one
    // microsecond outside the window from 0.1 to 80 ms that the camera page accepts, so rounding
    // must not pull them in. Text that is not a number gives 0, the same as a typed 0.
    const struct {
        const char* text;
        int micro;
    } cases[] = {{"0.1", 100},      {"80", 80000}, {"0.099", 99}, {"80.001", 80001},
                 {"40.000", 40000}, {"0", 0},      {"abc", 0},    {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CCameraParamConfig::exposureMicroseconds(QString::fromLatin1(c.text)), c.micro) << c.text;
}
