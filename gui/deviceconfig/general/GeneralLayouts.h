// Where the fields of the general pages' blocks lie: the version (id 1), general settings (37),
// encode (39 and 41), PTZ (42) and camera (43) blocks. Offsets and widths only, each an offsetof
// or sizeof of the configuration library's structure (PelkConfigBlocks.h), so a field that moves
// there moves here too: pages read and write through CBlockFields, and every byte not listed
// here goes back as the device sent it.
#pragma once

#include "PelkConfigBlocks.h"

#include <cstddef>
#include <type_traits>

#define GEN_AT(type, field) static_cast<int>(offsetof(type, field))
#define GEN_SIZE(what) static_cast<int>(sizeof(what))
#define GEN_COUNT(type, field) static_cast<int>(std::extent_v<decltype(type::field)>)

namespace gen {

// Id 1, the device's version facts, then an extension only some devices fill, which the library
// carries without a structure of its own: a word, the model, the version number, the UUID.
namespace version {
using T = SYSTEM_VIRSION_INFO;
constexpr int kVersionText = GEN_AT(T, versionText), kVersionTextWidth = GEN_SIZE(T::versionText);
constexpr int kChannels1 = GEN_AT(T, channelCount1), kChannels2 = GEN_AT(T, channelCount2);
constexpr int kAlarmIn = GEN_AT(T, alarmInputs), kAlarmOut = GEN_AT(T, alarmOutputs),
              kRunStatus = GEN_AT(T, runSeconds);
constexpr int kCloudIdFlag = GEN_AT(T, cloudIdFlag);
constexpr int kBuildYear = GEN_AT(T, buildYear), kBuildMonth = GEN_AT(T, buildMonth), kBuildDay = GEN_AT(T, buildDay);
constexpr int kBuildHour = GEN_AT(T, buildHour), kBuildMinute = GEN_AT(T, buildMinute);
constexpr int kBuildSecond = GEN_AT(T, buildSecond);
constexpr int kNatState = GEN_AT(T, natState), kNatText = GEN_AT(T, natText), kNatTextWidth = GEN_SIZE(T::natText);
constexpr int kCloudId = GEN_AT(T, cloudId), kCloudIdWidth = GEN_SIZE(T::cloudId);
constexpr int kExtraText = GEN_AT(T, extraText), kExtraTextWidth = GEN_SIZE(T::extraText);
constexpr int kBuildFacts = GEN_SIZE(T), kModel = kBuildFacts + 4, kModelWidth = 32, kVersionNumber = kBuildFacts + 36;
constexpr int kUuidPresent = kBuildFacts + 40, kUuid = kBuildFacts + 116, kUuidWidth = 320;
constexpr int kSize = kUuid + kUuidWidth;
} // namespace version

// Id 37, the general settings.
namespace general {
using T = GENERAL_CONFIG_INFO;
constexpr int kSize = GEN_SIZE(T);
constexpr int kZonePresent = GEN_AT(T, timeZonePresent), kZoneSuppressed = GEN_AT(T, timeZoneSuppressed);
constexpr int kZoneMinutesWest = GEN_AT(T, timeZoneMinutesWest);
constexpr int kLanguageCount = GEN_AT(T, languageCount), kLanguages = GEN_AT(T, languages);
constexpr int kLanguageCapacity = GEN_COUNT(T, languages);
constexpr int kStandardCount = GEN_AT(T, videoStandardCount), kStandards = GEN_AT(T, videoStandards);
constexpr int kStandardCapacity = GEN_COUNT(T, videoStandards);
constexpr int kNameWidth = GEN_SIZE(T::languages[0]);
static_assert(kNameWidth == GEN_SIZE(T::videoStandards[0]), "languages and standards share their width");
constexpr int kYear = GEN_AT(T, year), kMonth = GEN_AT(T, month), kDay = GEN_AT(T, day);
constexpr int kHour = GEN_AT(T, hour), kMinute = GEN_AT(T, minute), kSecond = GEN_AT(T, second);
constexpr int kDiskFull = GEN_AT(T, diskFullAction), kStandby = GEN_AT(T, standbyMinutes);
constexpr int kStandard = GEN_AT(T, videoStandard), kLanguage = GEN_AT(T, language);
constexpr int kDateFormat = GEN_AT(T, dateFormat), kDateSeparator = GEN_AT(T, dateSeparator);
constexpr int kTimeFormat = GEN_AT(T, timeFormat), kDstOn = GEN_AT(T, dstOn);
constexpr int kDstStart = GEN_AT(T, dstStart), kDstEnd = GEN_AT(T, dstEnd), kDstPointSize = GEN_SIZE(DST_POINT_INFO);
} // namespace general

// Ids 39 and 41, the encode block: capacity figures, one record per channel, offer lists.
namespace encode {
using T = ENCODE_CONFIG_INFO;
constexpr int kSize = GEN_SIZE(T);
constexpr int kProfileMode = GEN_AT(T, profileMode), kEqualShareExtra = GEN_AT(T, equalShareExtra);
constexpr int kChannelCount = GEN_AT(T, channelCount);
constexpr int kMaxMainFrameRate = GEN_AT(T, maxMainFrameRate), kMaxExtraFrameRate = GEN_AT(T, maxExtraFrameRate);
constexpr int kCapacity = GEN_AT(T, deviceCapacity), kEqualShare = GEN_AT(T, equalShare);
constexpr int kChannelLimits = GEN_AT(T, channelLimits);
constexpr int kSnapMask = GEN_AT(T, snapshotResolutions), kSnapMaskFallback = GEN_AT(T, snapshotResolutionsOld);
constexpr int kExtraMasks = GEN_AT(T, extraMasks);
constexpr int kChannels = GEN_AT(T, channels), kChannelSize = GEN_SIZE(ENCODE_CHANNEL_INFO);
constexpr int kStreamSize = GEN_SIZE(ENCODE_STREAM_INFO), kMaxChannels = GEN_COUNT(T, channels);
constexpr int kVideoStandard = GEN_AT(T, videoStandard);
// The device's own profile is the last, after one per channel.
constexpr int kProfiles = GEN_AT(T, profiles), kProfileSize = GEN_SIZE(ENCODE_PROFILE_INFO);
constexpr int kDeviceProfile = GEN_COUNT(T, profiles) - 1;
constexpr int kMainOffered = GEN_AT(T, mainResolutions), kExtraOffered = GEN_AT(T, extraResolutions);
constexpr int kRows = GEN_COUNT(T, mainResolutions);
constexpr int kMainCompressions = GEN_AT(T, mainCompressions), kExtraCompressions = GEN_AT(T, extraCompressions);
constexpr int kCompressions = GEN_COUNT(T, mainCompressions);
// A stream record, relative to its start; a frame-rate question describes its leading words.
using S = ENCODE_STREAM_INFO;
constexpr int kCompression = GEN_AT(S, compression), kResolution = GEN_AT(S, resolution);
constexpr int kControl = GEN_AT(S, bitRateControl), kQuality = GEN_AT(S, quality), kFrameRate = GEN_AT(S, frameRate);
constexpr int kBitRate = GEN_AT(S, bitRate), kGop = GEN_AT(S, gop), kVideoOn = GEN_AT(S, videoOn);
constexpr int kAudioOn = GEN_AT(S, audioOn), kFormatSize = GEN_SIZE(SDK_VIDEO_FORMAT);

constexpr int stream(int channel, int stream)
{
    return kChannels + kChannelSize * channel + kStreamSize * stream;
}
} // namespace encode

// Id 42, the PTZ serial settings: one record per channel and the device's protocol names.
namespace ptz {
using T = PTZ_CONFIG_INFO;
using C = PTZ_CHANNEL_INFO;
constexpr int kSize = GEN_SIZE(T);
constexpr int kChannels = GEN_AT(T, channels), kChannelSize = GEN_SIZE(C), kMaxChannels = GEN_COUNT(T, channels);
constexpr int kProtocol = GEN_AT(C, protocol), kProtocolWidth = GEN_SIZE(C::protocol), kAddress = GEN_AT(C, address);
constexpr int kDataBits = GEN_AT(C, dataBits), kStopBits = GEN_AT(C, stopBits), kParity = GEN_AT(C, parity);
constexpr int kBaudRate = GEN_AT(C, baudRate);
constexpr int kProtocolCount = GEN_AT(T, protocolCount), kProtocols = GEN_AT(T, protocols);
constexpr int kProtocolCapacity = GEN_COUNT(T, protocols);
} // namespace ptz

// Id 43, the camera picture settings of one channel.
namespace camera {
using T = CAMERA_PARAM_INFO;
constexpr int kSize = GEN_SIZE(T);
constexpr int kClearFogSupported = GEN_AT(T, clearFogSupported), kFisheyeSupported = GEN_AT(T, fisheyeSupported);
constexpr int kWideDynamicUpper = GEN_AT(T, wideDynamicUpper), kWideDynamic = GEN_AT(T, wideDynamicEnable);
constexpr int kVideoProfile = GEN_AT(T, videoProfile);
constexpr int kSceneMode = GEN_AT(T, sceneMode), kDayNightMode = GEN_AT(T, dayNightMode);
constexpr int kAeReference = GEN_AT(T, aeReference), kAutoIris = GEN_AT(T, autoIris);
constexpr int kBacklight = GEN_AT(T, backlight), kExposureMode = GEN_AT(T, exposureMode);
constexpr int kExposureLower = GEN_AT(T, exposureTimeLower), kExposureUpper = GEN_AT(T, exposureTimeUpper);
constexpr int kAgcUpper = GEN_AT(T, agcUpper), kAgc = GEN_AT(T, agc), kFlip = GEN_AT(T, flip);
constexpr int kMirror = GEN_AT(T, mirror), kAntiFlashing = GEN_AT(T, antiFlashing);
constexpr int kSlowShutter = GEN_AT(T, slowShutter), kIrCut = GEN_AT(T, irCutMode);
constexpr int kDncThreshold = GEN_AT(T, dncThreshold), kAeSensitivity = GEN_AT(T, aeSensitivity);
constexpr int kDayNtLevel = GEN_AT(T, dayNtLevel), kNightNtLevel = GEN_AT(T, nightNtLevel), kIrSwap = GEN_AT(T, irSwap);
constexpr int kExposureCount = GEN_AT(T, exposureTimeCount), kExposureTimes = GEN_AT(T, exposureTimes);
constexpr int kExposureCapacity = GEN_COUNT(T, exposureTimes);
constexpr int kClearFog = GEN_AT(T, clearFogEnable), kClearFogLevel = GEN_AT(T, clearFogLevel);
constexpr int kFisheyeApp = GEN_AT(T, fisheyeApp), kFisheyeScene = GEN_AT(T, fisheyeScene);
} // namespace camera

} // namespace gen

#undef GEN_AT
#undef GEN_SIZE
#undef GEN_COUNT
