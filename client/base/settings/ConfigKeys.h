#pragma once
// Every key of config.ini that the client library and Kestrup read or write, with its type
// and default. Two files use them: the global config.ini in the program (base) folder, and
// the user's config.ini in the logged-in user's data folder.

#include "CSetting.h"

#include <QString>

namespace ConfigKey {

// The file name of both settings files.
inline constexpr const char* kFileName = "config.ini";

// The settings file in `folder`.
inline QString FileIn(const QString& folder)
{
    return folder + QLatin1Char('/') + QLatin1String(kFileName);
}

// ---- the global config.ini

// The administrator's first password, used only when the user file is created.
inline constexpr CTextSetting InitialAdminPassword{"Security/InitialAdminPassword", "tovek"};
// Cipher keys of stored passwords: 16 hexadecimal digits each; empty or malformed means the
// built-in key.
inline constexpr CTextSetting DevicePasswordKeyA{"Security/DevicePasswordKeyA", ""};
inline constexpr CTextSetting DevicePasswordKeyB{"Security/DevicePasswordKeyB", ""};
inline constexpr CTextSetting UserPasswordKey{"Security/UserPasswordKey", ""};
// Certificate authorities the cloud connection trusts besides the system's (a PEM file).
inline constexpr CTextSetting CloudCaFile{"Cloud/CaFile", ""};
// The update service: "https://host" or "https://host:port" (a plain address is refused, as
// its answer names the installer that is run).
inline constexpr CTextSetting CloudUpdateServer{"Cloud/UpdateServer", ""};
// Hand-shake between the two processes sharing recordplan.db.
inline constexpr CIntSetting RecordPlanType{"RecordPlan/RecordPlanType", 0};
// Whether ONVIF streams may be read from RTSP servers that offer only Basic authentication,
// which sends the camera's password in clear.
inline constexpr CBoolSetting OnvifAllowBasicRtsp{"Onvif/AllowBasicRtsp", false};
// Seconds an ONVIF live stream may bring no data before its device counts as lost (and is
// reconnected as a lost device of the maker's protocol is).
inline constexpr CIntSetting OnvifStreamStallSeconds{"Onvif/StreamStallSeconds", 10};
// Record disks the record module has seen with a file system mounted at their root: such a
// folder without one later is a disk that is gone, not a place to record.
inline constexpr CTextListSetting RecordMountPoints{"Record/MountPoints", CEmptyList{}};
// The program's language (Kestrup loads translations/Kestrup/<language>.qm); empty: none.
// Spelt as Orvane writes it.
inline constexpr CTextSetting LocalLanguage{"Local/language", ""};

// ---- the user's config.ini (the base folder's before any login)

// Media folders; empty means the data folder's pictures/ and downloads/.
inline constexpr CTextSetting PathCapture{"Path/CapturePath", ""};
inline constexpr CTextSetting PathRecord{"Path/RecordPath", ""};
inline constexpr CTextSetting PathDownload{"Path/DownloadPath", ""};
// Local recording settings.
inline constexpr CBoolSetting RecordIsCover{"Record/IsCover", false};
inline constexpr CIntSetting RecordLeaveSpace{"Record/LeaveSpace", 0};
inline constexpr CIntSetting RecordPackageTime{"Record/PackageTime", 30};
inline constexpr CTextListSetting RecordDisks{"Record/Disks", CEmptyList{}};

} // namespace ConfigKey
