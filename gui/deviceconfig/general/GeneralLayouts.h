// Where the fields of the general pages' blocks lie: the version (id 1), general settings (37),
// encode (39 and 41), PTZ (42) and camera (43) blocks. Offsets and widths only: pages read and
// write through CBlockFields, and every byte not listed here goes back as the device sent it.
#pragma once

namespace gen {

// Id 1, the device's version facts; bytes from 636 are an extension only some devices fill.
namespace version {
constexpr int kSize = 1072;
constexpr int kVersionText = 0, kVersionTextWidth = 64;
constexpr int kChannels1 = 64, kChannels2 = 68, kAlarmIn = 72, kAlarmOut = 76, kRunStatus = 80;
constexpr int kCloudIdFlag = 84;
constexpr int kBuildYear = 88, kBuildMonth = 92, kBuildDay = 96;
constexpr int kBuildHour = 104, kBuildMinute = 108, kBuildSecond = 112;
constexpr int kNatState = 120, kNatText = 124, kNatTextWidth = 256;
constexpr int kCloudId = 380, kCloudIdWidth = 128;
constexpr int kExtraText = 508, kExtraTextWidth = 128;
constexpr int kBuildFacts = 636, kModel = 640, kModelWidth = 32, kVersionNumber = 672;
constexpr int kUuidPresent = 676, kUuid = 752, kUuidWidth = 320;
} // namespace version

// Id 37, the general settings.
namespace general {
constexpr int kSize = 8812;
constexpr int kZonePresent = 0, kZoneSuppressed = 1, kZoneMinutesWest = 220;
constexpr int kLanguageCount = 228, kLanguages = 232, kLanguageCapacity = 128;
constexpr int kStandardCount = 8424, kStandards = 8428, kStandardCapacity = 3;
constexpr int kNameWidth = 64;
constexpr int kYear = 8620, kMonth = 8624, kDay = 8628, kHour = 8636, kMinute = 8640, kSecond = 8644;
constexpr int kDiskFull = 8656, kStandby = 8732, kStandard = 8736, kLanguage = 8740;
constexpr int kDateFormat = 8744, kDateSeparator = 8748, kTimeFormat = 8752, kDstOn = 8756;
constexpr int kDstStart = 8764, kDstEnd = 8788, kDstPointSize = 24;
} // namespace general

// Ids 39 and 41, the encode block: capacity figures, one record per channel, offer lists.
namespace encode {
constexpr int kSize = 3915212;
constexpr int kProfileMode = 6, kEqualShareExtra = 7, kChannelCount = 12;
constexpr int kMaxMainFrameRate = 24, kMaxExtraFrameRate = 28;
constexpr int kCapacity = 1252640, kEqualShare = 1252644, kChannelLimits = 1252648;
constexpr int kSnapMask = 1252904, kSnapMaskFallback = 1254196;
constexpr int kExtraMasks = 1254348;
constexpr int kChannels = 3879628, kChannelSize = 396, kStreamSize = 132, kMaxChannels = 64;
constexpr int kVideoStandard = 3905088;
constexpr int kProfiles = 3913324, kProfileSize = 24, kDeviceProfile = 64;
constexpr int kMainOffered = 3914884, kExtraOffered = 3915012, kRows = 32;
constexpr int kMainCompressions = 3915140, kExtraCompressions = 3915176, kCompressions = 9;
// A stream record, relative to its start.
constexpr int kCompression = 0, kResolution = 4, kControl = 8, kQuality = 12, kFrameRate = 16;
constexpr int kBitRate = 20, kGop = 24, kVideoOn = 40, kAudioOn = 41, kFormatSize = 32;

constexpr int stream(int channel, int stream) { return kChannels + kChannelSize * channel + kStreamSize * stream; }
} // namespace encode

// Id 42, the PTZ serial settings: one record per channel and the device's protocol names.
namespace ptz {
constexpr int kSize = 17172;
constexpr int kChannels = 3084, kChannelSize = 60, kMaxChannels = 64;
constexpr int kProtocol = 0, kProtocolWidth = 32, kAddress = 32, kDataBits = 44, kStopBits = 48, kParity = 52;
constexpr int kBaudRate = 56;
constexpr int kProtocolCount = 6924, kProtocols = 6928, kProtocolCapacity = 320;
} // namespace ptz

// Id 43, the camera picture settings of one channel.
namespace camera {
constexpr int kSize = 23288;
constexpr int kClearFogSupported = 2, kFisheyeSupported = 4;
constexpr int kWideDynamicUpper = 8, kWideDynamic = 12, kVideoProfile = 16;
constexpr int kSceneMode = 16904, kDayNightMode = 16908, kAeReference = 16912, kAutoIris = 16916;
constexpr int kBacklight = 16920, kExposureMode = 16924, kExposureLower = 16928, kExposureUpper = 16932;
constexpr int kAgcUpper = 16936, kAgc = 16940, kFlip = 16944, kMirror = 16948, kAntiFlashing = 16952;
constexpr int kSlowShutter = 16956, kIrCut = 16960, kDncThreshold = 16964, kAeSensitivity = 16968;
constexpr int kDayNtLevel = 16972, kNightNtLevel = 16976, kIrSwap = 16980;
constexpr int kExposureCount = 22280, kExposureTimes = 22284, kExposureCapacity = 43;
constexpr int kClearFog = 22456, kClearFogLevel = 22460, kFisheyeApp = 23224, kFisheyeScene = 23228;
} // namespace camera

} // namespace gen
