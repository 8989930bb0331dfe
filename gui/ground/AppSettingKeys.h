// Every config.ini key the GUI program reads or writes, with its type and default, declared
// once in the form of the client library's settings (CSetting.h). The global file lies in the
// base folder; the per-user file in the logged-in user's data/users/<name> folder. Spellings
// are those the files have always used; the case of a stored key does not matter
// (CSettingsFile).
#pragma once

#include "CSetting.h"
#include "PelkVendors.h"

namespace AppKey {

// ---- the global config.ini: appearance and window
inline constexpr CBoolSetting ShowTheme{"Gui/showtheme", true};
inline constexpr CTextSetting Theme{"GUI/theme", "default"};
inline constexpr CIntSetting Width{"GUI/width", 1080};
inline constexpr CIntSetting Height{"GUI/height", 720};
inline constexpr CIntSetting MinimizeWidth{"GUI/minimizewidth", 1080};
inline constexpr CIntSetting MinimizeHeight{"GUI/minimizeheight", 720};
inline constexpr CBoolSetting HasFrame{"GUI/hasframe", false};
inline constexpr CIntSetting WindowStatus{"GUI/windowstatus", 0}; // 2 maximised, 1 minimised
inline constexpr CBoolSetting ShowWizard{"GUI/showwizard", true};
inline constexpr CIntSetting WizardWaitTime{"GUI/wizardwaittime", 10};
inline constexpr CTextSetting MainCaption{"GUI/mainlicence", ""};
inline constexpr CTextSetting LoginCaption{"GUI/loginlicence", ""};
inline constexpr CBoolSetting AutoCapture{"GUI/AutoCapture", false};
inline constexpr CIntSetting AutoCaptureTime{"GUI/AutoCaptureTime", 60};
// Read by start-up only; nothing writes it.
inline constexpr CBoolSetting AutoStartTour{"Gui/AutoStartTour", false};

// ---- the global config.ini: the remembered login
inline constexpr CTextSetting LoginUser{"Login/username", "admin"};
// The remembered password as hexadecimal cipher text (encryptPasswordHex), or empty.
inline constexpr CTextSetting LoginPassword{"Login/password", ""};
inline constexpr CIntSetting LoginType{"Login/type", 0};
inline constexpr CBoolSetting AutoLogin{"Login/autologin", false};
inline constexpr CBoolSetting SavePassword{"Login/savepassword", false};

// ---- the global config.ini: language (empty default: the system locale's name)
inline constexpr CTextSetting Language{"Local/language", ""};

// ---- the global config.ini: alarms
inline constexpr CIntSetting AlarmLogsNumType{"AlarmGlobal/LogsNumType", 0};
inline constexpr CBoolSetting AlarmMotionDetect{"AlarmGlobal/MotionDetect", false};
inline constexpr CBoolSetting AlarmSoundMD{"AlarmGlobal/SoundMD", false};
inline constexpr CBoolSetting AlarmVideoLoss{"AlarmGlobal/VideoLoss", false};
inline constexpr CBoolSetting AlarmSoundVL{"AlarmGlobal/SoundVL", false};
inline constexpr CBoolSetting AlarmBlindDetect{"AlarmGlobal/BlindDetect", false};
inline constexpr CBoolSetting AlarmSoundBD{"AlarmGlobal/SoundBD", false};
inline constexpr CBoolSetting AlarmIOAlarm{"AlarmGlobal/IOAlarm", false};
inline constexpr CBoolSetting AlarmSoundIOAlarm{"AlarmGlobal/SoundIOAlarm", false};
inline constexpr CTextSetting AlarmSoundFileMD{"AlarmGlobal/SoundFileMD", ""};
inline constexpr CTextSetting AlarmSoundFileVL{"AlarmGlobal/SoundFileVL", ""};
inline constexpr CTextSetting AlarmSoundFileBD{"AlarmGlobal/SoundFileBD", ""};
inline constexpr CTextSetting AlarmSoundFileIOAlarm{"AlarmGlobal/SoundFileIOAlarm", ""};
inline constexpr CBoolSetting AlarmRecord{"AlarmGlobal/AlarmRecord", false};
inline constexpr CIntSetting PreRecordTime{"AlarmGlobal/PreRecordTime", 0};

// ---- the global config.ini: cloud service and defaults of new devices
inline constexpr CTextSetting CloudRegisterUrl{"Cloud/RegisterUrl", "https://cloud.orvane.example/register"};
inline constexpr CTextSetting CloudUrl{"Cloud/Url", "cloud.orvane.example"};
// Empty default: the translated "CloudID".
inline constexpr CTextSetting DefaultCloudName{"DefaultDeviceInfo/CloudName", ""};
inline constexpr CTextSetting DefaultVendor{"DefaultDeviceInfo/Vendor", Pelk_VendorOf(PELK_VENDOR_MAKER)->name};
inline constexpr CTextSetting DefaultPort{"DefaultDeviceInfo/DefaultPort", "34567"};
inline constexpr CTextSetting DefaultUser{"DefaultDeviceInfo/DefaultUser", "admin"};
inline constexpr CTextSetting DefaultPassword{"DefaultDeviceInfo/DefaultPwd", ""};

// ---- the global config.ini: the remembered-password cipher
// 16 hexadecimal digits; empty or malformed means the built-in key. Passwords remembered under
// one key cannot be read under another, so an installation sets it before the first login.
inline constexpr CTextSetting LoginPasswordKey{"Security/LoginPasswordKey", ""};

// ---- the per-user config.ini (also read once from the global file, see CAppSettings)
inline constexpr CIntSetting MaxAlarmInfoNum{"System/MaxAlarmInfoNum", 30000}; // <= 0 reads as 30000
inline constexpr CIntSetting DiskReserveSpace{"RecordPlan/DiskReserveSpace", 5};
inline constexpr CIntSetting FilePacketTime{"RecordPlan/FilePacketTime", 60};
inline constexpr CBoolSetting OverWrite{"RecordPlan/OverWrite", true};
inline constexpr CIntSetting AlarmRecordDelayTime{"RecordPlan/AlarmRecordDelayTime", 10};
inline constexpr CTextSetting DiskNo{"RecordPlan/DiskNo", ""};
// Keys of the per-user file that the settings pages and start-up read directly.
inline constexpr CBoolSetting ResumePreview{"Monitor/ResumePreview", false};
inline constexpr CBoolSetting AutoStream{"Monitor/AutoStream", false};
inline constexpr CBoolSetting AutoModifyIp{"System/automodifyip", false};
inline constexpr CIntSetting LogSavingDays{"System/LogSavingdays", 0};
// Bounds of the record settings window's two numbers, read as text: a value that is no whole
// number in range falls back to the default. Nothing in the program writes them.
inline constexpr CTextSetting RecordMinLeaveSpace{"Record/MinLeaveSpace", "5000"};
inline constexpr CTextSetting RecordMaxLeaveSpace{"Record/MaxLeaveSpace", "5000000"};
inline constexpr CTextSetting RecordMinPackageTime{"Record/MinPackageTime", "5"};
inline constexpr CTextSetting RecordMaxPackageTime{"Record/MaxPackageTime", "120"};
// The alarm prompt page's sounds and link video (nothing else reads them).
inline constexpr CIntSetting AlarmLinkVideoType{"AlarmSoundPath/AlarmLinkVideoType", 0};
inline constexpr CIntSetting AlarmSoundLoop{"AlarmSoundPath/isLoop", 0};
inline constexpr CTextSetting CameraMaskingSound{"AlarmSoundPath/CameraMaskingPath", ""};
inline constexpr CTextSetting MotionDetectSound{"AlarmSoundPath/MotionDetectPath", ""};
inline constexpr CTextSetting VideoLossSound{"AlarmSoundPath/VideoLossPath", ""};
inline constexpr CTextSetting DiskFullSound{"AlarmSoundPath/DiskFullPath", ""};
inline constexpr CTextSetting DiskErrorSound{"AlarmSoundPath/DiskErrorPath", ""};
inline constexpr CTextSetting ExternalSound{"AlarmSoundPath/ExternalPath", ""};

} // namespace AppKey

// version.txt in the program folder: the program's own version facts (CAppVersionInfo).
namespace VersionKey {
inline constexpr CTextSetting Version{"info/version", ""};         // "V" and five numbers: V1.0.3.7.2208
inline constexpr CTextSetting ReleaseDate{"info/releasedate", ""}; // yyyyMMdd
inline constexpr CTextSetting Email{"info/email", ""};
inline constexpr CTextSetting HomePage{"info/homepage", ""};
inline constexpr CTextSetting WhatsNew{"info/whatsnew", ""};
inline constexpr CBoolSetting Updatable{"info/updatable", false};
inline constexpr CTextSetting AppName{"info/appname", ""};
} // namespace VersionKey
