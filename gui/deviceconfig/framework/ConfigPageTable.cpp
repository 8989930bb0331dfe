/*
 * Keeps the constant table that ties a configuration id to its function, texts, block size,
 * capability, right and page factory, and answers lookups in it. Containers walk the rows through
 * pageRows or partsOf, ask offered whether the device has a page, and make it through the row's
 * create; cfg::blockSize takes its sizes from pageRowOf. The order of the rows matters, since
 * CVideoDetectConfig adds its tabs in that order. The rows never change at run time; only the
 * answer of offered depends on outside state, the capability bytes held by CDeviceConfigPanel.
 */
#include "ConfigPageTable.h"

#include "CAlarmInputConfig.h"
#include "CAlarmOutputConfig.h"
#include "CDeviceConfigPanel.h"
#include "CExceptionHandling.h"
#include "CVDBlindDetect.h"
#include "CVDMotionDetect.h"
#include "CVDVideoLoss.h"
#include "CVideoDetectConfig.h"
#include "ConfigLayouts.h"
#include "FunctionIds.h"
#include "cuartconfig.h"

#include "deviceconfig/general/CCameraParamConfig.h"
#include "deviceconfig/general/CChannelManagerConfig.h"
#include "deviceconfig/general/CDigitalChannelConfig.h"
#include "deviceconfig/general/CDigitalChannelStatusConfig.h"
#include "deviceconfig/general/CEncodeConfig.h"
#include "deviceconfig/general/CEncodeMediaConfig.h"
#include "deviceconfig/general/CEncodeSnapShotConfig.h"
#include "deviceconfig/general/COutputModeConfig.h"
#include "deviceconfig/general/CPTZConfig.h"
#include "deviceconfig/general/CSystemConfig.h"
#include "deviceconfig/general/CSystemVersion.h"
#include "deviceconfig/general/CToolManagerConfig.h"
#include "deviceconfig/general/GeneralLayouts.h"
#include "deviceconfig/maintenance/CDiskConfig.h"
#include "deviceconfig/maintenance/COtherToolFunctionConfig.h"
#include "deviceconfig/maintenance/CRecordConfig.h"
#include "deviceconfig/maintenance/CResumeDefaultConfig.h"
#include "deviceconfig/maintenance/CSnapConfig.h"
#include "deviceconfig/maintenance/CUserManagerConfig.h"
#include "deviceconfig/network/CNet3GConfig.h"
#include "deviceconfig/network/CNetARSPConfig.h"
#include "deviceconfig/network/CNetAlarmCenterConfig.h"
#include "deviceconfig/network/CNetDASConfig.h"
#include "deviceconfig/network/CNetDDNSConfig.h"
#include "deviceconfig/network/CNetDomainServerSetConfig.h"
#include "deviceconfig/network/CNetEmailConfig.h"
#include "deviceconfig/network/CNetFTPConfig.h"
#include "deviceconfig/network/CNetGodEyeConfig.h"
#include "deviceconfig/network/CNetIPFiliter.h"
#include "deviceconfig/network/CNetIpv6Config.h"
#include "deviceconfig/network/CNetKeyBoardConfig.h"
#include "deviceconfig/network/CNetLocalSDKPlatformConfig.h"
#include "deviceconfig/network/CNetMobileConfig.h"
#include "deviceconfig/network/CNetNTPConfig.h"
#include "deviceconfig/network/CNetPMSConfig.h"
#include "deviceconfig/network/CNetPPOEConfig.h"
#include "deviceconfig/network/CNetPhoneConfig.h"
#include "deviceconfig/network/CNetPhoneMultiMediaMsgConfig.h"
#include "deviceconfig/network/CNetRTSPConfig.h"
#include "deviceconfig/network/CNetSPVMNConfig.h"
#include "deviceconfig/network/CNetTCPIPConfig.h"
#include "deviceconfig/network/CNetUPNPConfig.h"
#include "deviceconfig/network/CNetVPNConfig.h"
#include "deviceconfig/network/CNetWifiConfig.h"
#include "deviceconfig/network/CNetZeltCloudConfig.h"
#include "deviceconfig/network/CNetworkConfig.h"

#include <QtGlobal>

namespace cfg {

namespace {

// A constructor's address cannot be taken, so each page class gets an instance of this function,
// and all instances share the one signature that the create column stores. Page must derive from
// QWidget and be constructible from a parent alone. Rows whose page is made elsewhere, such as
// IdChannelMode and IdImportExport, hold null instead, so a caller must test create before calling
// it.
template <typename Page>
QWidget* makePage(QWidget* parent)
{
    // Every call makes another page. A caller that wants just one has to keep the pointer, as
    // CVideoDetectConfig does in its map.
    return new Page(parent);
}

// Short names that keep the rows readable. A row with one of these three groups carries a label, a
// tip and an icon; a row with group 0 has none of them and is either a part of a container or,
// like the serial page, has no button.
constexpr int kGeneral = CDeviceConfigPanel::GroupGeneral;
constexpr int kAlarm = CDeviceConfigPanel::GroupAlarm;
constexpr int kStorage = CDeviceConfigPanel::GroupStorage;
// For rows that do not depend on a capability byte: offered answers true for them whatever the
// device reports.
constexpr int kAlways = kOfferedAlways;
// For pages that are not offered on their own. offered turns them down without reading a
// capability byte only as long as this value is negative and differs from kOfferedAlways.
constexpr int kPlaced = kPlacedOnly;
// Every row uses this right, and windowRight relies on that: it reads the first row only.
constexpr int kRight = kRightDeviceConfig;

// Texts keep the translation context of the class that shows them: labels and tips the
// window's, tabs their container's, toast titles the page base's.
#define CFG_LABEL(text) QT_TRANSLATE_NOOP("CDeviceConfigWidget", text)
// QT_TRANSLATE_NOOP only marks the text for the translation tools and leaves the plain literal in
// the row. The translation is looked up when the text is shown, and it is found only if the
// context and the source text both match what is written here.
#define CFG_TITLE(text) QT_TRANSLATE_NOOP("CConfigPageBase", text)
#define CFG_NET_TAB(text) QT_TRANSLATE_NOOP("CNetworkConfig", text)
// CVideoDetectConfig::showEvent passes the tab text to its own tr, which searches the context of
// that class. Under another context the lookup would find nothing and the tab would show the
// English source text.
#define CFG_DETECT_TAB(text) QT_TRANSLATE_NOOP("CVideoDetectConfig", text)
#define CFG_ENCODE_TAB(text) QT_TRANSLATE_NOOP("CEncodeConfig", text)
#define CFG_TOOL_TAB(text) QT_TRANSLATE_NOOP("CToolManagerConfig", text)
#define CFG_CHANNEL_TAB(text) QT_TRANSLATE_NOOP("CChannelManagerConfig", text)

// clang-format off
const PageRow kRows[] = {
    // id, function, group, label, tip, icon, tab, read title, save title, size, capability, right, class
    {IdGeneral, fn::System, kGeneral, CFG_LABEL("System Config"), CFG_LABEL("System Config"), "/buttons/SystemConfig.png",
     nullptr, CFG_TITLE("System"), CFG_TITLE("System"), gen::general::kSize, kAlways, kRight, makePage<CSystemConfig>},
    {-1, fn::Network, kGeneral, CFG_LABEL("Network"), CFG_LABEL("Network"), "/buttons/Network.png",
     nullptr, nullptr, nullptr, 0, kAlways, kRight, makePage<CNetworkConfig>},
    {IdNetCommon, fn::Network, 0, nullptr, nullptr, nullptr,
     CFG_NET_TAB("TCP/IP"), CFG_TITLE("TCP/IP"), CFG_TITLE("TCP/IP"), sizeof(NetCommon), kAlways, kRight, makePage<CNetTCPIPConfig>},
    {IdDas, fn::Network, 0, nullptr, nullptr, nullptr,
     CFG_NET_TAB("DAS"), CFG_TITLE("DAS"), CFG_TITLE("DAS"), sizeof(Das), CapDas, kRight, makePage<CNetDASConfig>},
    {IdCloud, fn::Network, 0, nullptr, nullptr, nullptr,
     CFG_NET_TAB("Cloud"), CFG_TITLE("Cloud"), CFG_TITLE("Cloud"), sizeof(Cloud), CapCloud, kRight, makePage<CNetZeltCloudConfig>},
    {IdEmail, fn::Network, 0, nullptr, nullptr, nullptr,
     CFG_NET_TAB("Email"), CFG_TITLE("Email"), CFG_TITLE("Email"), sizeof(Email), CapEmail, kRight, makePage<CNetEmailConfig>},
    {IdFtp, fn::Network, 0, nullptr, nullptr, nullptr,
     CFG_NET_TAB("FTP"), CFG_TITLE("FTP"), CFG_TITLE("FTP"), sizeof(Ftp), CapFtp, kRight, makePage<CNetFTPConfig>},
    {IdDdns, fn::Network, 0, nullptr, nullptr, nullptr,
     CFG_NET_TAB("DDNS"), CFG_TITLE("DDNS"), CFG_TITLE("DDNS"), sizeof(Ddns), CapDdns, kRight, makePage<CNetDDNSConfig>},
    {IdPppoe, fn::Network, 0, nullptr, nullptr, nullptr,
     CFG_NET_TAB("PPPOE"), CFG_TITLE("PPPOE"), CFG_TITLE("PPPOE"), sizeof(Pppoe), CapPppoe, kRight, makePage<CNetPPOEConfig>},
    {IdRtsp, fn::Network, 0, nullptr, nullptr, nullptr,
     CFG_NET_TAB("RTSP"), CFG_TITLE("RTSP"), CFG_TITLE("RTSP"), sizeof(NetCommon), CapRtsp, kRight, makePage<CNetRTSPConfig>},
    // The further network services: the container shows one once a caller places it (placePage).
#define CFG_NET_PLACED(id, caption, size, Page) \
    {id, fn::Network, 0, nullptr, nullptr, nullptr, CFG_NET_TAB(caption), nullptr, nullptr, size, kPlaced, kRight, makePage<Page>}
    CFG_NET_PLACED(IdIpFilter, "IP Filter", sizeof(IpFilter), CNetIPFiliter),
    CFG_NET_PLACED(IdNtp, "NTP", sizeof(Ntp), CNetNTPConfig),
    CFG_NET_PLACED(IdArsp, "ARSP", sizeof(Arsp), CNetARSPConfig),
    CFG_NET_PLACED(Id3G, "3G", sizeof(Wireless3G), CNet3GConfig),
    CFG_NET_PLACED(IdMobile, "Mobile", sizeof(Mobile), CNetMobileConfig),
    CFG_NET_PLACED(IdUpnp, "UPnP", sizeof(Upnp), CNetUPNPConfig),
    CFG_NET_PLACED(IdWifi, "Wi-Fi", sizeof(Wifi), CNetWifiConfig),
    CFG_NET_PLACED(IdAlarmCenter, "Alarm Center", sizeof(AlarmCenter), CNetAlarmCenterConfig),
    CFG_NET_PLACED(IdPms, "PMS", sizeof(Pms), CNetPMSConfig),
    CFG_NET_PLACED(IdPhone, "Phone", sizeof(Phone), CNetPhoneConfig),
    CFG_NET_PLACED(IdPhoneMms, "MMS", sizeof(PhoneMms), CNetPhoneMultiMediaMsgConfig),
    CFG_NET_PLACED(IdDomainServer, "Domain Server", sizeof(DomainServer), CNetDomainServerSetConfig),
    CFG_NET_PLACED(IdGodEye, "GodEye", sizeof(GodEye), CNetGodEyeConfig),
    CFG_NET_PLACED(IdKeyboard, "Keyboard", sizeof(Keyboard), CNetKeyBoardConfig),
    CFG_NET_PLACED(IdLocalSdk, "SDK Platform", sizeof(LocalSdk), CNetLocalSDKPlatformConfig),
    CFG_NET_PLACED(IdSpvmn, "SPVMN", sizeof(Spvmn), CNetSPVMNConfig),
    CFG_NET_PLACED(IdVpn, "VPN", sizeof(Vpn), CNetVPNConfig),
    CFG_NET_PLACED(IdIpv6, "IPv6", sizeof(Ipv6), CNetIpv6Config),
#undef CFG_NET_PLACED
    {-1, fn::Encode, kGeneral, CFG_LABEL("Encode Config"), CFG_LABEL("Encode Config"), "/buttons/EncodeConfig.png",
     nullptr, nullptr, nullptr, 0, kAlways, kRight, makePage<CEncodeConfig>},
    {IdEncode, fn::Encode, 0, nullptr, nullptr, nullptr,
     CFG_ENCODE_TAB("Media"), CFG_TITLE("Encode"), CFG_TITLE("Encode"), gen::encode::kSize, kAlways, kRight, makePage<CEncodeMediaConfig>},
    // The snapshot encode page: made with the container, kept out of its tabs.
    {IdEncodeSnapshot, fn::Encode, 0, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, gen::encode::kSize, kPlaced, kRight, makePage<CEncodeSnapShotConfig>},
    {IdCamera, fn::Camera, kGeneral, CFG_LABEL("Camera Param"), CFG_LABEL("Camera Param"), "/buttons/CameraParam.png",
     nullptr, CFG_TITLE("Camera"), CFG_TITLE("Camera"), gen::camera::kSize, kAlways, kRight, makePage<CCameraParamConfig>},
    {IdOverlay, fn::Overlay, kGeneral, CFG_LABEL("Overlay"), CFG_LABEL("Overlay"), "/buttons/OutputMode.png",
     nullptr, nullptr, nullptr, COutputModeConfig::kBlockSize, kAlways, kRight, makePage<COutputModeConfig>},
    {IdPtz, fn::Ptz, kGeneral, CFG_LABEL("PTZ Config"), CFG_LABEL("PTZ Config"), "/buttons/PTZConfig.png",
     nullptr, CFG_TITLE("PTZ"), CFG_TITLE("PTZ"), gen::ptz::kSize, kAlways, kRight, makePage<CPTZConfig>},
    {-1, fn::Channels, kGeneral, CFG_LABEL("Channel Manager"), CFG_LABEL("Channel Manager"), "/buttons/ChannelManager.png",
     nullptr, nullptr, nullptr, 0, kAlways, kRight, makePage<CChannelManagerConfig>},
    // Which of these tabs shows follows the device's type and digital channels (the container's
    // rule), not a capability byte.
    {IdDigitalChannels, fn::Channels, 0, nullptr, nullptr, nullptr,
     CFG_CHANNEL_TAB("Digital Channel"), nullptr, nullptr, CDigitalChannelConfig::kBlockSize, kAlways, kRight, makePage<CDigitalChannelConfig>},
    {IdChannelStatus, fn::Channels, 0, nullptr, nullptr, nullptr,
     CFG_CHANNEL_TAB("Channel Status"), nullptr, nullptr, CDigitalChannelStatusConfig::kBlockSize, kAlways, kRight, makePage<CDigitalChannelStatusConfig>},
    // Mode replies pass at any size, which the row's size of 0 says: the container makes the page.
    {IdChannelMode, fn::Channels, 0, nullptr, nullptr, nullptr,
     CFG_CHANNEL_TAB("Channel Mode"), nullptr, nullptr, 0, kAlways, kRight, nullptr},
    {-1, fn::Tools, kGeneral, CFG_LABEL("Tool Manager"), CFG_LABEL("Tool Manager"), "/buttons/ToolManager.png",
     nullptr, nullptr, nullptr, 0, kAlways, kRight, makePage<CToolManagerConfig>},
    {IdResumeDefault, fn::Tools, 0, nullptr, nullptr, nullptr,
     CFG_TOOL_TAB("Resume Default"), nullptr, nullptr, sizeof(ResumeDefault), kAlways, kRight, makePage<CResumeDefaultConfig>},
    {IdUsers, fn::Tools, 0, nullptr, nullptr, nullptr,
     CFG_TOOL_TAB("User Manager"), CFG_TITLE("User Manager"), nullptr, sizeof(AccountDatabase), kAlways, kRight, makePage<CUserManagerConfig>},
    {IdMaintenance, fn::Tools, 0, nullptr, nullptr, nullptr,
     CFG_TOOL_TAB("Other Function"), CFG_TITLE("Config"), CFG_TITLE("Auto Maintain"), sizeof(Maintenance), kAlways, kRight,
     makePage<COtherToolFunctionConfig>},
    // Imported and exported by the maintenance page, on its tab.
    {IdImportExport, fn::Tools, 0, nullptr, nullptr, nullptr,
     nullptr, CFG_TITLE("Export Config"), CFG_TITLE("Import Config"), sizeof(ImportExport), kAlways, kRight, nullptr},
    {IdVersion, fn::Version, kGeneral, CFG_LABEL("Version Info"), CFG_LABEL("Version Info"), "/buttons/VersionInfo.png",
     nullptr, nullptr, nullptr, gen::version::kSize, kAlways, kRight, makePage<CSystemVersion>},
    {IdException, fn::Exception, kAlarm, CFG_LABEL("Abnormality"), CFG_LABEL("Exception Handling"), "/buttons/ExceptionHandling.png",
     nullptr, CFG_TITLE("Exception"), CFG_TITLE("Exception"), sizeof(Exception), kAlways, kRight, makePage<CExceptionHandling>},
    {-1, fn::VideoDetect, kAlarm, CFG_LABEL("Video Detect"), CFG_LABEL("Video Detect"), "/buttons/VideoDetect.png",
     nullptr, nullptr, nullptr, 0, kAlways, kRight, makePage<CVideoDetectConfig>},
    {IdMotion, fn::VideoDetect, 0, nullptr, nullptr, nullptr,
     CFG_DETECT_TAB("Motion Detect"), CFG_TITLE("Motion Detect"), CFG_TITLE("Motion Detect"), sizeof(Motion), CapMotionDetect, kRight,
     makePage<CVDMotionDetect>},
    {IdBlind, fn::VideoDetect, 0, nullptr, nullptr, nullptr,
     CFG_DETECT_TAB("Camera Masking"), CFG_TITLE("Camera Masking"), CFG_TITLE("Camera Masking"), sizeof(Blind), CapBlindDetect, kRight,
     makePage<CVDBlindDetect>},
    {IdVideoLoss, fn::VideoDetect, 0, nullptr, nullptr, nullptr,
     CFG_DETECT_TAB("Video Loss"), CFG_TITLE("Video Loss Detect"), CFG_TITLE("Video Loss Detect"), sizeof(VideoLoss), CapVideoLoss, kRight,
     makePage<CVDVideoLoss>},
    {IdAlarmIn, fn::AlarmIn, kAlarm, CFG_LABEL("Alarm Input"), CFG_LABEL("Alarm Input"), "/buttons/AlarmInOut.png",
     nullptr, nullptr, nullptr, sizeof(AlarmIn), kAlways, kRight, makePage<CAlarmInputConfig>},
    {IdAlarmOut, fn::AlarmOut, kAlarm, CFG_LABEL("Alarm Output"), CFG_LABEL("Alarm Output"), "/buttons/AlarmInOut.png",
     nullptr, nullptr, nullptr, sizeof(AlarmOut), kAlways, kRight, makePage<CAlarmOutputConfig>},
    {IdStorage, fn::Disk, kStorage, CFG_LABEL("Disk Manager"), CFG_LABEL("Disk Manager"), "/buttons/DiskManager.png",
     nullptr, nullptr, nullptr, sizeof(Storage), kAlways, kRight, makePage<CDiskConfig>},
    {IdRecord, fn::Record, kStorage, CFG_LABEL("Record Config"), CFG_LABEL("Record Config"), "/buttons/RecordSettings.png",
     nullptr, nullptr, CFG_TITLE("Record Config"), sizeof(Record), kAlways, kRight, makePage<CRecordConfig>},
    {IdSnapshot, fn::Snap, kStorage, CFG_LABEL("Snap Config"), CFG_LABEL("Snap Config"), "/buttons/Pictures.png",
     nullptr, nullptr, nullptr, sizeof(Snapshot), kAlways, kRight, makePage<CSnapConfig>},
    // The serial page: function 21 has no button, so nothing opens it.
    {IdUart, fn::Uart, 0, nullptr, nullptr, nullptr,
     nullptr, CFG_TITLE("UART"), CFG_TITLE("UART"), sizeof(Uart), kAlways, kRight, makePage<cuartconfig>},
};
// clang-format on

#undef CFG_LABEL
#undef CFG_TITLE
#undef CFG_NET_TAB
#undef CFG_DETECT_TAB
#undef CFG_ENCODE_TAB
#undef CFG_TOOL_TAB
#undef CFG_CHANNEL_TAB

} // namespace

// Hands out the whole table, container rows and rows without a factory included, so the caller
// filters by function, tab, create and offered itself. The array has static storage: the pointer
// stays valid and must not be freed.
const PageRow* pageRows(int& count)
{
    // The count follows from the array itself, so a row added to the table needs no change here.
    count = static_cast<int>(sizeof kRows / sizeof kRows[0]);
    return kRows;
}

// Finds the row of a configuration id by a linear search. The ids from 0 up occur once each in the
// table, so the first match is the only one; a repeated id would hide the later row. For example,
// 45 gives the motion row, while 6, the test mail, has no row and gives null.
const PageRow* pageRowOf(int id)
{
    // Container rows such as Network and Video Detect all carry the id -1, which names no block.
    // Without this check a search for -1 would return the Network row, simply because it comes
    // first.
    if (id < 0)
        return nullptr;
    for (const PageRow& row : kRows)
        if (row.id == id)
            return &row;
    // Null is an ordinary answer, not an error: blockSize then goes on to its own list, which is
    // how id 20, the Wi-Fi search, gets its size.
    return nullptr;
}

// Tells whether the selected device has the page of a row. The answer can change with the device,
// so it should be asked again each time pages are shown, as CVideoDetectConfig does, and not be
// stored.
bool offered(const PageRow& row)
{
    // The test for 0 or more keeps the marker values from being used as a capability index. The
    // motion row holds 7 and so asks for capability 7; the System Config row is accepted by the
    // first comparison; a negative marker other than kOfferedAlways fails both.
    return row.capability == kOfferedAlways || (row.capability >= 0 && CDeviceConfigPanel::capability(row.capability));
}

// Collects the rows a container builds its pages from, in table order. Capabilities are not
// consulted, so pages that are only placed and pages the device lacks are in the list too, and the
// caller decides what to show. An unknown function gives an empty list.
std::vector<const PageRow*> partsOf(int function)
{
    std::vector<const PageRow*> parts;
    // Group 0 leaves out the container's own row, which requires the group constants to be
    // non-zero. The test of create drops rows without a factory: for fn::Channels the digital
    // channel and channel status rows remain, and the channel mode row is left out.
    for (const PageRow& row : kRows)
        if (row.function == function && row.group == 0 && row.create)
            parts.push_back(&row);
    // The vector holds pointers into the static table, so they outlive it and are not the caller's
    // to delete.
    return parts;
}

// Gives the right that the window as a whole asks for, taken from the table so that window and
// pages cannot differ.
int windowRight()
{
    // The first row can stand for all because they share one right. If a row ever gets a different
    // one, this function will not notice, and its callers need another rule.
    return kRows[0].right;
}

} // namespace cfg
