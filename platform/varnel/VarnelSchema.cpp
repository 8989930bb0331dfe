#include "VarnelSchema.h"

#include "Varnel.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <map>
#include <memory>

namespace varnel {

namespace {

constexpr int64_t kI32Min = INT32_MIN;
constexpr int64_t kI32Max = INT32_MAX;

// Builds one table; offsets come from the structures themselves (offsetof), so a table
// can never disagree with the header.
class Builder
{
public:
    Builder(const char* name, int command, uint32_t size, bool perChannel = false)
    {
        m_schema = std::make_unique<Schema>();
        m_schema->name = name;
        m_schema->command = command;
        m_schema->size = size;
        m_schema->perChannel = perChannel;
    }
    Builder& U8(const std::string& name, std::size_t at, int64_t min = 0, int64_t max = 255, int64_t def = 0)
    {
        return Add({name, static_cast<uint32_t>(at), FieldType::U8, 1, min, max, def, {}});
    }
    Builder& Bool(const std::string& name, std::size_t at, int64_t def = 0) { return U8(name, at, 0, 1, def); }
    Builder& I32(const std::string& name, std::size_t at, int64_t min = kI32Min, int64_t max = kI32Max, int64_t def = 0)
    {
        return Add({name, static_cast<uint32_t>(at), FieldType::I32, 4, min, max, std::clamp(def, min, max), {}});
    }
    Builder& U32(const std::string& name, std::size_t at, int64_t def = 0)
    {
        return Add({name, static_cast<uint32_t>(at), FieldType::U32, 4, 0, UINT32_MAX, def, {}});
    }
    Builder& Port(const std::string& name, std::size_t at, int64_t def) { return I32(name, at, 0, 65535, def); }
    Builder& Text(const std::string& name, std::size_t at, std::size_t size, std::string def = {})
    {
        return Add(
            {name, static_cast<uint32_t>(at), FieldType::Text, static_cast<uint32_t>(size), 0, 0, 0, std::move(def)});
    }
    Builder& Ipv4(const std::string& name, std::size_t at, std::string def = "0.0.0.0")
    {
        return Add({name, static_cast<uint32_t>(at), FieldType::Ipv4, 4, 0, 0, 0, std::move(def)});
    }
    Builder& Bytes(const std::string& name, std::size_t at, std::size_t size)
    {
        return Add({name, static_cast<uint32_t>(at), FieldType::Bytes, static_cast<uint32_t>(size), 0, 0, 0, {}});
    }
    std::unique_ptr<Schema> Take() { return std::move(m_schema); }

private:
    Builder& Add(Field field)
    {
        m_schema->fields.push_back(std::move(field));
        return *this;
    }
    std::unique_ptr<Schema> m_schema;
};

std::string At(const std::string& prefix, int index)
{
    return prefix + "." + std::to_string(index);
}

#define OFF(type, member) offsetof(type, member)

void AddLinkageCaps(Builder& b, std::size_t at)
{
    b.Bool("phoneReport", at + OFF(LINKAGE_CAPS, phoneReport))
        .Bool("recordLinkage", at + OFF(LINKAGE_CAPS, recordLinkage), 1)
        .Bool("snapshotLinkage", at + OFF(LINKAGE_CAPS, snapshotLinkage), 1)
        .Bool("ftpUpload", at + OFF(LINKAGE_CAPS, ftpUpload), 1)
        .Bool("ptzActivation", at + OFF(LINKAGE_CAPS, ptzActivation), 1)
        .Bool("writeLog", at + OFF(LINKAGE_CAPS, writeLog), 1)
        .I32("channelCount1", at + OFF(LINKAGE_CAPS, channelCount1), 0, 64, 4)
        .I32("channelCount2", at + OFF(LINKAGE_CAPS, channelCount2), 0, 64, 0)
        .I32("alarmOutputs", at + OFF(LINKAGE_CAPS, alarmOutputs), 0, 64, 1);
}

// The linkage record: its masks, PTZ table and schedule travel as byte areas, so that the
// 65 records of the alarm-input block stay an object of a reasonable size.
void AddLinkage(Builder& b, const std::string& prefix, std::size_t at)
{
    using L = EVENT_LINKAGE_INFO;
    b.Bytes(prefix + ".recordMask", at + OFF(L, recordMask), 128)
        .I32(prefix + ".recordDelay", at + OFF(L, recordDelay), 0, 300, 10)
        .Bytes(prefix + ".tourMask", at + OFF(L, tourMask), 128)
        .Bytes(prefix + ".snapshotMask", at + OFF(L, snapshotMask), 128)
        .Bytes(prefix + ".alarmOutMask", at + OFF(L, alarmOutMask), 128)
        .I32(prefix + ".interval", at + OFF(L, interval), 0, 600, 0)
        .I32(prefix + ".alarmOutDelay", at + OFF(L, alarmOutDelay), 0, 3000, 10)
        .Bytes(prefix + ".ptz", at + OFF(L, ptz), sizeof(PTZ_LINK_INFO) * 64)
        .Bytes(prefix + ".schedule", at + OFF(L, schedule), sizeof(WEEK_SCHEDULE_INFO))
        .Bool(prefix + ".recordOn", at + OFF(L, recordOn))
        .Bool(prefix + ".tourOn", at + OFF(L, tourOn))
        .Bool(prefix + ".snapshotOn", at + OFF(L, snapshotOn))
        .Bool(prefix + ".alarmOutOn", at + OFF(L, alarmOutOn))
        .Bool(prefix + ".saved", at + OFF(L, saved))
        .Bool(prefix + ".showMessage", at + OFF(L, showMessage))
        .Bool(prefix + ".sendEmail", at + OFF(L, sendEmail))
        .Bool(prefix + ".phoneReport", at + OFF(L, phoneReport))
        .Bool(prefix + ".buzzer", at + OFF(L, buzzer))
        .Bool(prefix + ".ftp", at + OFF(L, ftp))
        .Bool(prefix + ".writeLog", at + OFF(L, writeLog))
        .Bool(prefix + ".mobileMessage", at + OFF(L, mobileMessage))
        .Bool(prefix + ".multimediaMessage", at + OFF(L, multimediaMessage));
}

void AddSchedule(Builder& b, const std::string& prefix, std::size_t at)
{
    static const char* const kWords[7] = {"enable",  "startHour", "startMinute", "startSecond",
                                          "endHour", "endMinute", "endSecond"};
    // Wider than a day: a device's own value is carried, also one no time editor shows.
    static const int64_t kMax[7] = {1, 99, 99, 99, 99, 99, 99};
    for (int day = 0; day < 7; ++day) {
        for (int section = 0; section < 6; ++section) {
            for (int word = 0; word < 7; ++word) {
                const std::size_t offset = at + static_cast<std::size_t>(((day * 6 + section) * 7 + word) * 4);
                const int64_t def = (section == 0 && (word == 0 || word == 4)) ? (word == 0 ? 1 : 24) : 0;
                b.I32(prefix + "." + std::to_string(day) + "." + std::to_string(section) + "." + kWords[word], offset,
                      0, kMax[word], def);
            }
        }
    }
}

// The trigger mask of each section, in the schedule's order; every bit is the device's.
void AddTriggers(Builder& b, const std::string& prefix, std::size_t at, int64_t def)
{
    for (int day = 0; day < 7; ++day)
        for (int section = 0; section < 6; ++section)
            b.U32(prefix + "." + std::to_string(day) + "." + std::to_string(section),
                  at + static_cast<std::size_t>((day * 6 + section) * 4), section == 0 ? def : 0);
}

void AddUser(Builder& b, const std::string& prefix, std::size_t at, const std::string& name)
{
    b.I32(prefix + "rightCount", at + OFF(_USER_INFO, rightCount), 0, 200, 0)
        .Text(prefix + "group", at + OFF(_USER_INFO, group), 32, name.empty() ? "" : "admin")
        .Text(prefix + "memo", at + OFF(_USER_INFO, memo), 32)
        .Text(prefix + "name", at + OFF(_USER_INFO, name), 32, name)
        .Text(prefix + "password", at + OFF(_USER_INFO, password), 32)
        .Bool(prefix + "reserved", at + OFF(_USER_INFO, reserved))
        .Bool(prefix + "shareable", at + OFF(_USER_INFO, shareable), 1);
    for (int i = 0; i < 200; ++i)
        b.Text(At(prefix + "rights", i), at + OFF(_USER_INFO, rights) + static_cast<std::size_t>(32 * i), 32);
}

void AddGroup(Builder& b, const std::string& prefix, std::size_t at, const std::string& name)
{
    b.I32(prefix + "rightCount", at + OFF(_USER_GROUP_INFO, rightCount), 0, 200, 0)
        .Text(prefix + "memo", at + OFF(_USER_GROUP_INFO, memo), 32)
        .Text(prefix + "name", at + OFF(_USER_GROUP_INFO, name), 32, name);
    for (int i = 0; i < 200; ++i)
        b.Text(At(prefix + "rights", i), at + OFF(_USER_GROUP_INFO, rights) + static_cast<std::size_t>(32 * i), 32);
}

void AddNetCommon(Builder& b, const std::string& prefix, std::size_t at)
{
    b.Text(prefix + "hostName", at + OFF(SDK_CONFIG_NET_COMMON, hostName), 64)
        .Ipv4(prefix + "ipAddress", at + OFF(SDK_CONFIG_NET_COMMON, ipAddress))
        .Ipv4(prefix + "subnetMask", at + OFF(SDK_CONFIG_NET_COMMON, subnetMask))
        .Ipv4(prefix + "gateway", at + OFF(SDK_CONFIG_NET_COMMON, gateway))
        .Port(prefix + "webPort", at + OFF(SDK_CONFIG_NET_COMMON, webPort), 80)
        .Port(prefix + "tcpPort", at + OFF(SDK_CONFIG_NET_COMMON, tcpPort), 34567)
        .I32(prefix + "protocolKind", at + OFF(SDK_CONFIG_NET_COMMON, protocolKind), 0, 255, 0)
        .Text(prefix + "macText", at + OFF(SDK_CONFIG_NET_COMMON, macText), 35);
}

int Service(int number)
{
    return VARNEL_SERVICE_COMMAND_BASE + number;
}

std::vector<std::unique_ptr<Schema>> BuildSystem()
{
    std::vector<std::unique_ptr<Schema>> all;
    {
        Builder b("SDK_SystemFunction", VARNEL_CMD_SYSTEM_FUNCTION, sizeof(SDK_SystemFunction));
        const struct {
            const char* name;
            std::size_t at, count;
        } groups[] = {{"encodeFunction", OFF(SDK_SystemFunction, encodeFunction), 16},
                      {"alarmFunction", OFF(SDK_SystemFunction, alarmFunction), 16},
                      {"netServerFunction", OFF(SDK_SystemFunction, netServerFunction), 64},
                      {"previewFunction", OFF(SDK_SystemFunction, previewFunction), 16},
                      {"commFunction", OFF(SDK_SystemFunction, commFunction), 16},
                      {"otherFunction", OFF(SDK_SystemFunction, otherFunction), 22}};
        for (const auto& group : groups)
            for (std::size_t i = 0; i < group.count; ++i)
                b.Bool(At(group.name, static_cast<int>(i)), group.at + i, 1);
        all.push_back(b.Take());
    }
    {
        using T = SYSTEM_VIRSION_INFO;
        Builder b("SYSTEM_VIRSION_INFO", VARNEL_CMD_SYSTEM_VERSION, sizeof(T));
        b.Text("versionText", OFF(T, versionText), 64, "V1.0.0.0")
            .I32("channelCount1", OFF(T, channelCount1), 0, 256, 4)
            .I32("channelCount2", OFF(T, channelCount2), 0, 256, 0)
            .I32("alarmInputs", OFF(T, alarmInputs), 0, 256, 4)
            .I32("alarmOutputs", OFF(T, alarmOutputs), 0, 256, 1)
            .I32("runSeconds", OFF(T, runSeconds), 0, kI32Max, 3600)
            .Bool("cloudIdFlag", OFF(T, cloudIdFlag))
            .I32("buildYear", OFF(T, buildYear), 0, 9999, 2026)
            .I32("buildMonth", OFF(T, buildMonth), 0, 12, 1)
            .I32("buildDay", OFF(T, buildDay), 0, 31, 1)
            .I32("buildHour", OFF(T, buildHour), 0, 23, 0)
            .I32("buildMinute", OFF(T, buildMinute), 0, 59, 0)
            .I32("buildSecond", OFF(T, buildSecond), 0, 59, 0)
            .I32("natState", OFF(T, natState), 0, 3, 3)
            .Text("natText", OFF(T, natText), 256)
            .Text("cloudId", OFF(T, cloudId), 128)
            .Text("extraText", OFF(T, extraText), 128);
        all.push_back(b.Take());
    }
    {
        using T = GENERAL_CONFIG_INFO;
        Builder b("GENERAL_CONFIG_INFO", VARNEL_CMD_GENERAL, sizeof(T));
        b.Bool("timeZonePresent", OFF(T, timeZonePresent), 1)
            .Bool("timeZoneSuppressed", OFF(T, timeZoneSuppressed))
            .I32("timeZoneMinutesWest", OFF(T, timeZoneMinutesWest), -840, 720, -480)
            .I32("languageCount", OFF(T, languageCount), 0, 128, 2)
            .Text("languages.0", OFF(T, languages), 64, "English")
            .Text("languages.1", OFF(T, languages) + 64, 64, "SimpChinese")
            .I32("videoStandardCount", OFF(T, videoStandardCount), 0, 3, 2)
            .Text("videoStandards.0", OFF(T, videoStandards), 64, "PAL")
            .Text("videoStandards.1", OFF(T, videoStandards) + 64, 64, "NTSC")
            .I32("year", OFF(T, year), 1970, 2100, 2026)
            .I32("month", OFF(T, month), 1, 12, 1)
            .I32("day", OFF(T, day), 1, 31, 1)
            .I32("hour", OFF(T, hour), 0, 23, 0)
            .I32("minute", OFF(T, minute), 0, 59, 0)
            .I32("second", OFF(T, second), 0, 59, 0)
            .I32("diskFullAction", OFF(T, diskFullAction), 0, 1, 1)
            .I32("standbyMinutes", OFF(T, standbyMinutes), 0, 60, 10)
            .I32("videoStandard", OFF(T, videoStandard), 0, 2, 0)
            .I32("language", OFF(T, language), 0, 127, 0)
            .I32("dateFormat", OFF(T, dateFormat), 0, 2, 0)
            .I32("dateSeparator", OFF(T, dateSeparator), 0, 2, 1)
            .I32("timeFormat", OFF(T, timeFormat), 0, 1, 0)
            .I32("dstOn", OFF(T, dstOn), 0, 1, 0);
        static const char* const kDst[6] = {"year", "month", "week", "weekday", "hour", "minute"};
        for (int i = 0; i < 6; ++i) {
            b.I32(std::string("dstStart.") + kDst[i], OFF(T, dstStart) + static_cast<std::size_t>(4 * i), 0, 9999, 0);
            b.I32(std::string("dstEnd.") + kDst[i], OFF(T, dstEnd) + static_cast<std::size_t>(4 * i), 0, 9999, 0);
        }
        all.push_back(b.Take());
    }
    {
        using T = RESUME_DEFAULT_INFO;
        Builder b("RESUME_DEFAULT_INFO", VARNEL_CMD_RESUME_DEFAULT, sizeof(T));
        for (int i = 0; i < 3; ++i)
            b.U8(At("offered", i), OFF(T, offered) + static_cast<std::size_t>(i), 0, 255, 1);
        for (int i = 0; i < 10; ++i)
            b.U8(At("restore", i), OFF(T, restore) + static_cast<std::size_t>(i));
        b.U8("reserved", OFF(T, reserved));
        all.push_back(b.Take());
    }
    {
        using T = OUTPUT_MODE_CONFIG_INFO;
        Builder b("OUTPUT_MODE_CONFIG_INFO", VARNEL_CMD_DISPLAY, sizeof(T));
        b.Bool("showAll", OFF(T, showAll))
            .I32("channelCount1", OFF(T, channelCount1), 0, 64, 4)
            .I32("channelCount2", OFF(T, channelCount2), 0, 64, 0);
        const auto area = [&b](const std::string& p, std::size_t at, bool mask, int left, int top) {
            b.I32(p + "left", at + OFF(OVERLAY_AREA_INFO, left), 0, 8192, left)
                .I32(p + "top", at + OFF(OVERLAY_AREA_INFO, top), 0, 8192, top);
            if (mask)
                b.I32(p + "right", at + OFF(OVERLAY_AREA_INFO, right), 0, 8192, 0)
                    .I32(p + "bottom", at + OFF(OVERLAY_AREA_INFO, bottom), 0, 8192, 0);
            b.Bool(p + "shown", at + OFF(OVERLAY_AREA_INFO, shown), mask ? 0 : 1);
        };
        for (int c = 0; c < 64; ++c) {
            const std::size_t at = OFF(T, channels) + sizeof(CHANNEL_OVERLAY_INFO) * static_cast<std::size_t>(c);
            const std::string p = At("channels", c) + ".";
            for (int k = 0; k < 4; ++k)
                area(p + At("masks", k) + ".",
                     at + OFF(CHANNEL_OVERLAY_INFO, masks) + sizeof(OVERLAY_AREA_INFO) * static_cast<std::size_t>(k),
                     true, 0, 0);
            area(p + "channelTitle.", at + OFF(CHANNEL_OVERLAY_INFO, channelTitle), false, 5000, 7000);
            area(p + "timeTitle.", at + OFF(CHANNEL_OVERLAY_INFO, timeTitle), false, 300, 300);
            b.Text(p + "titleText", at + OFF(CHANNEL_OVERLAY_INFO, titleText), 80, "CAM" + std::to_string(c + 1));
            b.Text(At("names", c), OFF(T, names) + static_cast<std::size_t>(64 * c), 64, "CAM" + std::to_string(c + 1));
        }
        b.I32("transparency", OFF(T, transparency), 128, 255, 175)
            .Bool("alarmStatus", OFF(T, alarmStatus))
            .Bool("recordStatus", OFF(T, recordStatus))
            .Bool("antiShake", OFF(T, antiShake))
            .I32("titleWidth", OFF(T, titleWidth), 0, 4096, 0)
            .I32("titleHeight", OFF(T, titleHeight), 0, 4096, 0)
            .Bytes("titleBitmap", OFF(T, titleBitmap), sizeof(T::titleBitmap));
        all.push_back(b.Take());
    }
    {
        using T = AUTOMAINTAIN_CONFIG;
        Builder b("AUTOMAINTAIN_CONFIG", VARNEL_CMD_AUTO_MAINTAIN, sizeof(T));
        b.Bool("autoUpgradeCondition1", OFF(T, autoUpgradeCondition1), 1)
            .I32("rebootDay", OFF(T, rebootDay), kI32Min, kI32Max, 0)
            .I32("rebootHour", OFF(T, rebootHour), kI32Min, kI32Max, 2)
            .I32("deleteFilesDays", OFF(T, deleteFilesDays), -1, 10000, 0)
            .Bool("autoUpgradeCondition2", OFF(T, autoUpgradeCondition2), 1)
            .Bool("autoOnlineUpgrade", OFF(T, autoOnlineUpgrade));
        all.push_back(b.Take());
    }
    {
        using T = UPGRADE_CONFIG;
        Builder b("UPGRADE_CONFIG", VARNEL_CMD_UPGRADE_INFO, sizeof(T));
        b.Text("firmwareName", OFF(T, firmwareName), 64, "V1.0.0.0")
            .I32("buildYear", OFF(T, buildYear), 0, 9999, 2026)
            .I32("buildMonth", OFF(T, buildMonth), 0, 12, 1)
            .I32("buildDay", OFF(T, buildDay), 0, 31, 1)
            .I32("onlineCheckResult", OFF(T, onlineCheckResult), kI32Min, kI32Max, 0)
            .Bool("onlineOffered", OFF(T, onlineOffered), 1)
            .I32("onlineVersionCount", OFF(T, onlineVersionCount), kI32Min, kI32Max, 0)
            .Bytes("onlineVersion", OFF(T, onlineVersion), 144);
        all.push_back(b.Take());
    }
    for (int command : {static_cast<int>(VARNEL_CMD_EXPORT), static_cast<int>(VARNEL_CMD_IMPORT)}) {
        using T = DEVICEIMPORTANDEXPORT_CONFIG;
        Builder b("DEVICEIMPORTANDEXPORT_CONFIG", command, sizeof(T));
        b.I32("length", OFF(T, length), 0, 65536, 0).Text("name", OFF(T, name), 64).Bytes("data", OFF(T, data), 65536);
        all.push_back(b.Take());
    }
    {
        using T = CHANNEL_MODE_CONFIG;
        Builder b("CHANNEL_MODE_CONFIG", VARNEL_CMD_CHANNEL_MODE, sizeof(T));
        b.Bool("playbackSupport", OFF(T, playbackSupport))
            .I32("modeCount", OFF(T, modeCount), 0, 32, 2)
            .I32("currentMode", OFF(T, currentMode), 0, 31, 0);
        for (int m = 0; m < 32; ++m)
            b.Bytes(At("modes", m), OFF(T, modes) + static_cast<std::size_t>(64 * m), 64);
        all.push_back(b.Take());
    }
    {
        using T = UART_CONFIG_INFO;
        Builder b("UART_CONFIG_INFO", VARNEL_CMD_UART, sizeof(T));
        b.Text("function", OFF(T, function), 32, "Consumer")
            .I32("dataBits", OFF(T, dataBits), 5, 8, 8)
            .I32("stopBits", OFF(T, stopBits), 1, 2, 1)
            .I32("parity", OFF(T, parity), 0, 4, 0)
            .I32("baudRate", OFF(T, baudRate), 1, 4000000, 9600);
        all.push_back(b.Take());
    }
    {
        using T = SDK_ChannelNameConfigAll;
        Builder b("SDK_ChannelNameConfigAll", VARNEL_CMD_CHANNEL_NAME, sizeof(T));
        for (int c = 0; c < 64; ++c)
            b.Text(At("names", c), OFF(T, names) + static_cast<std::size_t>(64 * c), 64, "CAM" + std::to_string(c + 1));
        all.push_back(b.Take());
    }
    return all;
}

std::vector<std::unique_ptr<Schema>> BuildNetwork()
{
    std::vector<std::unique_ptr<Schema>> all;
    {
        using T = NET_CONFIG_INFO;
        Builder b("NET_CONFIG_INFO", VARNEL_CMD_NET_COMMON, sizeof(T));
        b.Bool("dhcpOffered", OFF(T, dhcpOffered), 1)
            .Bool("onvifOffered", OFF(T, onvifOffered), 1)
            .Ipv4("ipAddress", OFF(T, ipAddress), "192.168.1.10")
            .Ipv4("subnetMask", OFF(T, subnetMask), "255.255.255.0")
            .Ipv4("gateway", OFF(T, gateway), "192.168.1.1")
            .Port("httpPort", OFF(T, httpPort), 80)
            .Port("tcpPort", OFF(T, tcpPort), 34567)
            .I32("transferPolicy", OFF(T, transferPolicy), 0, 3, 0)
            .Bool("highSpeedDownload", OFF(T, highSpeedDownload))
            .Text("mac", OFF(T, mac), 35, "00:12:34:56:78:9a")
            .Bool("dhcpOn", OFF(T, dhcpOn))
            .Ipv4("primaryDns", OFF(T, primaryDns), "8.8.8.8")
            .Ipv4("secondaryDns", OFF(T, secondaryDns), "8.8.4.4")
            .Port("onvifPort", OFF(T, onvifPort), 8899)
            .Bool("rtspOn", OFF(T, rtspOn), 1)
            .Port("rtspPort", OFF(T, rtspPort), 554);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_RTSP;
        Builder b("CONFIG_RTSP", Service(VARNEL_NET_RTSP), sizeof(T));
        b.Bool("enable", OFF(T, enable), 1).Port("port", OFF(T, port), 554);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_DAS;
        Builder b("CONFIG_DAS", Service(VARNEL_NET_DAS), sizeof(T));
        b.Bool("enable", OFF(T, enable))
            .Text("serverAddress", OFF(T, serverAddress), 64)
            .Port("serverPort", OFF(T, serverPort), 0)
            .Text("userName", OFF(T, userName), 64)
            .Text("password", OFF(T, password), 64)
            .Text("deviceId", OFF(T, deviceId), 64);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_CLOUD;
        Builder b("CONFIG_CLOUD", Service(VARNEL_NET_CLOUD), sizeof(T));
        b.Bool("enable", OFF(T, enable), 1).I32("mtu", OFF(T, mtu), 0, 1500, 1280);
        all.push_back(b.Take());
    }
    for (int service : {static_cast<int>(VARNEL_NET_EMAIL), static_cast<int>(VARNEL_NET_EMAIL_TEST)}) {
        using T = CONFIG_EMAIL;
        Builder b("CONFIG_EMAIL", Service(service), sizeof(T));
        b.Bool("enable", OFF(T, enable))
            .Text("smtpServer", OFF(T, smtpServer), 64)
            .Port("smtpPort", OFF(T, smtpPort), 25)
            .Text("userName", OFF(T, userName), 64)
            .Text("password", OFF(T, password), 64)
            .Bool("ssl", OFF(T, ssl))
            .Text("sender", OFF(T, sender), 64)
            .Text("recipient", OFF(T, recipient), 32, "none")
            .Text("subject", OFF(T, subject), 64);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_FTP;
        Builder b("CONFIG_FTP", Service(VARNEL_NET_FTP), sizeof(T));
        b.Bool("enable", OFF(T, enable))
            .Text("server", OFF(T, server), 64)
            .Port("port", OFF(T, port), 21)
            .Text("userName", OFF(T, userName), 64)
            .Text("password", OFF(T, password), 64)
            .Bool("anonymous", OFF(T, anonymous))
            .Text("remotePath", OFF(T, remotePath), 260, "/")
            .I32("maxFileLength", OFF(T, maxFileLength), 0, 10000, 128);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_DDNS_LIST;
        Builder b("CONFIG_DDNS_LIST", Service(VARNEL_NET_DDNS_LIST), sizeof(T));
        b.I32("count", OFF(T, count), 0, 5, 2)
            .Text("names.0", OFF(T, names), 64, "Oray")
            .Text("names.1", OFF(T, names) + 64, 64, "DynDns");
        for (int i = 2; i < 5; ++i)
            b.Text(At("names", i), OFF(T, names) + static_cast<std::size_t>(64 * i), 64);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_DDNS;
        Builder b("CONFIG_DDNS", Service(VARNEL_NET_DDNS), sizeof(T));
        for (int i = 0; i < 5; ++i) {
            const std::size_t at = OFF(T, entries) + sizeof(CONFIG_DDNS_ENTRY) * static_cast<std::size_t>(i);
            const std::string p = At("entries", i) + ".";
            b.Bool(p + "enable", at + OFF(CONFIG_DDNS_ENTRY, enable))
                .Text(p + "domain", at + OFF(CONFIG_DDNS_ENTRY, domain), 64)
                .Text(p + "userName", at + OFF(CONFIG_DDNS_ENTRY, userName), 64)
                .Text(p + "password", at + OFF(CONFIG_DDNS_ENTRY, password), 64);
        }
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_PPPOE;
        Builder b("CONFIG_PPPOE", Service(VARNEL_NET_PPPOE), sizeof(T));
        b.Bool("enable", OFF(T, enable))
            .Text("userName", OFF(T, userName), 64)
            .Text("password", OFF(T, password), 64)
            .Ipv4("ipAddress", OFF(T, ipAddress));
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_IPFILTER;
        Builder b("CONFIG_IPFILTER", Service(VARNEL_NET_IPFILTER), sizeof(T));
        b.Bool("enable", OFF(T, enable));
        for (int i = 0; i < 64; ++i)
            b.U32(At("blackList", i), OFF(T, blackList) + static_cast<std::size_t>(4 * i));
        for (int i = 0; i < 64; ++i)
            b.U32(At("whiteList", i), OFF(T, whiteList) + static_cast<std::size_t>(4 * i));
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_NTP;
        Builder b("CONFIG_NTP", Service(VARNEL_NET_NTP), sizeof(T));
        b.Bool("enable", OFF(T, enable))
            .Text("server", OFF(T, server), 68, "pool.ntp.org")
            .Port("port", OFF(T, port), 123)
            .I32("updateMinutes", OFF(T, updateMinutes), 0, 65535, 60)
            .I32("timeZone", OFF(T, timeZone), 0, 32, 0);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_ARSP;
        Builder b("CONFIG_ARSP", Service(VARNEL_NET_ARSP), sizeof(T));
        for (int i = 0; i < 5; ++i) {
            const std::size_t at = OFF(T, entries) + sizeof(CONFIG_ARSP_ENTRY) * static_cast<std::size_t>(i);
            const std::string p = At("entries", i) + ".";
            b.Bool(p + "enable", at + OFF(CONFIG_ARSP_ENTRY, enable))
                .Text(p + "typeName", at + OFF(CONFIG_ARSP_ENTRY, typeName), 67, "None")
                .I32(p + "updateInterval", at + OFF(CONFIG_ARSP_ENTRY, updateInterval), 0, 65535, 5)
                .Text(p + "hostIp", at + OFF(CONFIG_ARSP_ENTRY, hostIp), 68)
                .Port(p + "hostPort", at + OFF(CONFIG_ARSP_ENTRY, hostPort), 0)
                .Text(p + "userName", at + OFF(CONFIG_ARSP_ENTRY, userName), 64)
                .Text(p + "password", at + OFF(CONFIG_ARSP_ENTRY, password), 72);
        }
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_3G;
        Builder b("CONFIG_3G", Service(VARNEL_NET_3G), sizeof(T));
        b.Bool("enable", OFF(T, enable))
            .I32("networkType", OFF(T, networkType), 0, 5, 0)
            .Text("apn", OFF(T, apn), 64)
            .Text("dialNumber", OFF(T, dialNumber), 64)
            .Text("userName", OFF(T, userName), 64)
            .Text("password", OFF(T, password), 64)
            .Ipv4("ipAddress", OFF(T, ipAddress));
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_MOBILE;
        Builder b("CONFIG_MOBILE", Service(VARNEL_NET_MOBILE), sizeof(T));
        b.Bool("enable", OFF(T, enable), 1).Port("port", OFF(T, port), 34599);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_UPNP;
        Builder b("CONFIG_UPNP", Service(VARNEL_NET_UPNP), sizeof(T));
        b.Bool("enable", OFF(T, enable))
            .Bool("status", OFF(T, status))
            .Port("httpPort", OFF(T, httpPort), 0)
            .Port("tcpPort", OFF(T, tcpPort), 0)
            .Port("mobilePort", OFF(T, mobilePort), 0);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_WIFI;
        Builder b("CONFIG_WIFI", Service(VARNEL_NET_WIFI), sizeof(T));
        b.Bool("dhcpOffered", OFF(T, dhcpOffered), 1)
            .Bool("dhcpOn", OFF(T, dhcpOn))
            .Bool("enable", OFF(T, enable))
            .Text("ssid", OFF(T, ssid), 36)
            .I32("channel", OFF(T, channel), 0, 165, 0)
            .Text("authMode", OFF(T, authMode), 32)
            .Text("encrypType", OFF(T, encrypType), 32)
            .Text("networkType", OFF(T, networkType), 32)
            .I32("keyType", OFF(T, keyType), 0, 1, 1)
            .Text("key", OFF(T, key), 128)
            .Ipv4("ipAddress", OFF(T, ipAddress))
            .Ipv4("subnetMask", OFF(T, subnetMask))
            .Ipv4("gateway", OFF(T, gateway));
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_ALARMCENTER;
        Builder b("CONFIG_ALARMCENTER", Service(VARNEL_NET_ALARMCENTER), sizeof(T));
        for (int i = 0; i < 5; ++i) {
            const std::size_t at = OFF(T, entries) + sizeof(CONFIG_ALARMCENTER_ENTRY) * static_cast<std::size_t>(i);
            const std::string p = At("entries", i) + ".";
            b.Bool(p + "enable", at + OFF(CONFIG_ALARMCENTER_ENTRY, enable))
                .Text(p + "protocol", at + OFF(CONFIG_ALARMCENTER_ENTRY, protocol), 67, i == 0 ? "GENERAL" : "")
                .Text(p + "serverName", at + OFF(CONFIG_ALARMCENTER_ENTRY, serverName), 68)
                .Port(p + "serverPort", at + OFF(CONFIG_ALARMCENTER_ENTRY, serverPort), 0)
                .Bool(p + "alarmReport", at + OFF(CONFIG_ALARMCENTER_ENTRY, alarmReport))
                .Bool(p + "logReport", at + OFF(CONFIG_ALARMCENTER_ENTRY, logReport));
        }
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_PMS;
        Builder b("CONFIG_PMS", Service(VARNEL_NET_PMS), sizeof(T));
        b.Bool("enable", OFF(T, enable))
            .Text("serverName", OFF(T, serverName), 67, "push.example.com")
            .Port("port", OFF(T, port), 80)
            .Text("boxId", OFF(T, boxId), 152)
            .I32("maxSubscribers", OFF(T, maxSubscribers), 0, 1000000, 0);
        all.push_back(b.Take());
    }
    {
        Builder b("CONFIG_PMS_CLEAR", Service(VARNEL_NET_PMS_CLEAR), sizeof(CONFIG_PMS_CLEAR));
        b.I32("counter", OFF(CONFIG_PMS_CLEAR, counter));
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_PHONE;
        Builder b("CONFIG_PHONE", Service(VARNEL_NET_PHONE), sizeof(T));
        b.Bool("enable", OFF(T, enable))
            .Text("phone1", OFF(T, phone1), 16)
            .Text("phone2", OFF(T, phone2), 16)
            .Text("phone3", OFF(T, phone3), 16)
            .I32("sendTimes", OFF(T, sendTimes), 0, 100, 1);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_PHONE_MMS;
        Builder b("CONFIG_PHONE_MMS", Service(VARNEL_NET_PHONE_MMS), sizeof(T));
        b.Bool("enable", OFF(T, enable))
            .Text("phone1", OFF(T, phone1), 16)
            .Text("phone2", OFF(T, phone2), 16)
            .Text("phone3", OFF(T, phone3), 16)
            .Text("gatewayDomain", OFF(T, gatewayDomain), 43)
            .Port("gatewayPort", OFF(T, gatewayPort), 0)
            .Text("mmscDomain", OFF(T, mmscDomain), 40)
            .Port("mmscPort", OFF(T, mmscPort), 0);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_DOMAINSERVER;
        Builder b("CONFIG_DOMAINSERVER", Service(VARNEL_NET_DOMAINSERVER), sizeof(T));
        b.Bool("enable", OFF(T, enable))
            .Text("serverName", OFF(T, serverName), 64)
            .Port("port", OFF(T, port), 0)
            .Text("userName", OFF(T, userName), 64)
            .Text("password", OFF(T, password), 64);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_GODEYE;
        Builder b("CONFIG_GODEYE", Service(VARNEL_NET_GODEYE), sizeof(T));
        b.Bool("enable", OFF(T, enable))
            .Text("mainServer", OFF(T, mainServer), 67)
            .Port("mainPort", OFF(T, mainPort), 0)
            .Text("extraServer", OFF(T, extraServer), 64)
            .Port("extraPort", OFF(T, extraPort), 0);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_KEYBOARD;
        Builder b("CONFIG_KEYBOARD", Service(VARNEL_NET_KEYBOARD), sizeof(T));
        b.Bool("enable", OFF(T, enable))
            .Text("transferProtocol", OFF(T, transferProtocol), 7, "TCP")
            .Port("port", OFF(T, port), 0)
            .Text("keyboardProtocol", OFF(T, keyboardProtocol), 32, "NETIP")
            .I32("address", OFF(T, address), 0, 255, 0)
            .I32("transferProtocolCount", OFF(T, transferProtocolCount), 0, 32, 2)
            .Text("transferProtocols.0", OFF(T, transferProtocols), 32, "TCP")
            .Text("transferProtocols.1", OFF(T, transferProtocols) + 32, 32, "UDP")
            .I32("keyboardProtocolCount", OFF(T, keyboardProtocolCount), 0, 32, 1)
            .Text("keyboardProtocols.0", OFF(T, keyboardProtocols), 32, "NETIP");
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_LOCALSDK;
        Builder b("CONFIG_LOCALSDK", Service(VARNEL_NET_LOCALSDK), sizeof(T));
        b.I32("enable", OFF(T, enable), 0, 1, 0)
            .I32("isp", OFF(T, isp), 0, 5, 0)
            .Text("service", OFF(T, service), 32)
            .Text("id", OFF(T, id), 32)
            .Text("userName", OFF(T, userName), 32)
            .Text("password", OFF(T, password), 32)
            .Ipv4("ipAddress", OFF(T, ipAddress))
            .Port("port", OFF(T, port), 0);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_SPVMN;
        Builder b("CONFIG_SPVMN", Service(VARNEL_NET_SPVMN), sizeof(T));
        b.Bool("enable", OFF(T, enable))
            .Text("serverId", OFF(T, serverId), 64)
            .Text("serverAddress", OFF(T, serverAddress), 64)
            .Port("serverPort", OFF(T, serverPort), 5060)
            .Text("deviceId", OFF(T, deviceId), 64)
            .Text("password", OFF(T, password), 64);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_VPN;
        Builder b("CONFIG_VPN", Service(VARNEL_NET_VPN), sizeof(T));
        b.Bool("byName", OFF(T, byName))
            .Bool("enable", OFF(T, enable))
            .Ipv4("serverIp", OFF(T, serverIp))
            .Text("serverName", OFF(T, serverName), 64)
            .Text("userName", OFF(T, userName), 64)
            .Text("password", OFF(T, password), 64)
            .Ipv4("address", OFF(T, address))
            .Port("port", OFF(T, port), 1723);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_IPV6;
        Builder b("CONFIG_IPV6", Service(VARNEL_NET_IPV6), sizeof(T));
        b.Text("address", OFF(T, address), 64, "fe80::1")
            .Text("gateway", OFF(T, gateway), 64)
            .I32("prefixLength", OFF(T, prefixLength), 0, 128, 64);
        all.push_back(b.Take());
    }
    {
        using T = CONFIG_TUTK;
        Builder b("CONFIG_TUTK", Service(VARNEL_NET_TUTK), sizeof(T));
        b.I32("enable", OFF(T, enable), 0, 1, 0).Text("uid", OFF(T, uid), 320);
        all.push_back(b.Take());
    }
    {
        using T = SDK_NetWifiDeviceAll;
        Builder b("SDK_NetWifiDeviceAll", VARNEL_CMD_WIFI_SEARCH, sizeof(T));
        b.I32("count", OFF(T, count), 0, 32, 2);
        for (int i = 0; i < 32; ++i) {
            const std::size_t at = OFF(T, devices) + sizeof(SDK_NetWifiDevice) * static_cast<std::size_t>(i);
            const std::string p = At("devices", i) + ".";
            b.Text(p + "ssid", at + OFF(SDK_NetWifiDevice, ssid), 36, i < 2 ? "SimNet" + std::to_string(i) : "")
                .I32(p + "signalLevel", at + OFF(SDK_NetWifiDevice, signalLevel), 0, 5, i < 2 ? 5 - 2 * i : 0)
                .Text(p + "authText", at + OFF(SDK_NetWifiDevice, authText), 32, i < 2 ? "WPA2PSK" : "")
                .Text(p + "encrypType", at + OFF(SDK_NetWifiDevice, encrypType), 32, i < 2 ? "AES" : "")
                .Text(p + "authMode", at + OFF(SDK_NetWifiDevice, authMode), 32, i < 2 ? "WPA2" : "");
        }
        all.push_back(b.Take());
    }
    {
        using T = SDK_NetDevList;
        Builder b("SDK_NetDevList", VARNEL_CMD_DEVICE_LIST, sizeof(T));
        b.I32("count", OFF(T, count), 0, 256, 0);
        for (int i = 0; i < 256; ++i) {
            const std::size_t at = OFF(T, devices) + sizeof(SDK_NetDevListEntry) * static_cast<std::size_t>(i);
            const std::string p = At("devices", i) + ".";
            AddNetCommon(b, p + "common.", at + OFF(SDK_NetDevListEntry, common));
            b.Port(p + "servicePort", at + OFF(SDK_NetDevListEntry, servicePort), 0)
                .I32(p + "protocolKind", at + OFF(SDK_NetDevListEntry, protocolKind), 0, 255, 0)
                .Text(p + "macText", at + OFF(SDK_NetDevListEntry, macText), 32);
        }
        all.push_back(b.Take());
    }
    {
        using T = SDK_LocalDevList;
        Builder b("SDK_LocalDevList", VARNEL_CMD_LOCAL_DEVICE_LIST, sizeof(T));
        for (int i = 0; i < 500; ++i)
            AddNetCommon(b, At("devices", i) + ".",
                         OFF(T, devices) + sizeof(SDK_CONFIG_NET_COMMON) * static_cast<std::size_t>(i));
        all.push_back(b.Take());
    }
    {
        using T = SDK_IPSetCfg;
        Builder b("SDK_IPSetCfg", VARNEL_CMD_REMOTE_NET, sizeof(T));
        b.I32("channel", OFF(T, channel), -1, 255, 0).I32("deviceKind", OFF(T, deviceKind), 0, 3, 0);
        AddNetCommon(b, "netCommon.", OFF(T, netCommon));
        b.Text("userName", OFF(T, userName), 32)
            .Text("password", OFF(T, password), 32)
            .I32("value", OFF(T, value), kI32Min, kI32Max, 1);
        all.push_back(b.Take());
    }
    return all;
}

std::vector<std::unique_ptr<Schema>> BuildMedia()
{
    std::vector<std::unique_ptr<Schema>> all;
    {
        using T = STORAGEDEVICEINFO_CONFIG;
        Builder b("STORAGEDEVICEINFO_CONFIG", VARNEL_CMD_DISK, sizeof(T));
        b.Bool("snapshotSupported", OFF(T, snapshotSupported), 1)
            .Bool("actionsAllowed", OFF(T, actionsAllowed), 1)
            .I32("diskCount", OFF(T, diskCount), 0, 16, 1);
        for (int d = 0; d < 16; ++d) {
            const std::size_t at = OFF(T, disks) + sizeof(DISK_INFO) * static_cast<std::size_t>(d);
            const std::string p = At("disks", d) + ".";
            b.I32(p + "number", at + OFF(DISK_INFO, number), 0, 255, d)
                .I32(p + "partitionCount", at + OFF(DISK_INFO, partitionCount), 0, 4, d == 0 ? 1 : 0);
            for (int q = 0; q < 4; ++q) {
                const std::size_t pat =
                    at + OFF(DISK_INFO, partitions) + sizeof(DISK_PARTITION_INFO) * static_cast<std::size_t>(q);
                const std::string pp = p + At("partitions", q) + ".";
                const bool used = d == 0 && q == 0;
                b.I32(pp + "type", pat + OFF(DISK_PARTITION_INFO, type), 0, 255, 0)
                    .I32(pp + "totalMb", pat + OFF(DISK_PARTITION_INFO, totalMb), 0, kI32Max, used ? 953869 : 0)
                    .I32(pp + "freeMb", pat + OFF(DISK_PARTITION_INFO, freeMb), 0, kI32Max, used ? 500000 : 0)
                    .I32(pp + "status", pat + OFF(DISK_PARTITION_INFO, status), kI32Min, kI32Max, 0);
                static const char* const kTime[8] = {"year", "month",  "day",    "weekday",
                                                     "hour", "minute", "second", "spare"};
                for (int w = 0; w < 8; ++w) {
                    b.I32(pp + "start." + kTime[w],
                          pat + OFF(DISK_PARTITION_INFO, recordStart) + static_cast<std::size_t>(4 * w));
                    b.I32(pp + "end." + kTime[w],
                          pat + OFF(DISK_PARTITION_INFO, recordEnd) + static_cast<std::size_t>(4 * w));
                }
            }
        }
        b.I32("action", OFF(T, action), 0, 3, 0)
            .I32("diskIndex", OFF(T, diskIndex), 0, 15, 0)
            .I32("partition", OFF(T, partition), 0, 3, 0)
            .I32("newType", OFF(T, newType), 0, 4, 0)
            .I32("recordMb", OFF(T, recordMb), 0, kI32Max, 0)
            .I32("snapshotMb", OFF(T, snapshotMb), 0, kI32Max, 0);
        all.push_back(b.Take());
    }
    {
        using T = RECORDSETTING_CONFIG;
        Builder b("RECORDSETTING_CONFIG", VARNEL_CMD_RECORD, sizeof(T), true);
        b.U8("alarmOffered", OFF(T, alarmOffered), 0, 255, 1)
            .U8("sdOffered", OFF(T, sdOffered), 0, 255, 0)
            .U8("usbOffered", OFF(T, usbOffered), 0, 255, 0)
            .I32("preRecordSeconds", OFF(T, preRecordSeconds), 0, 30, 4)
            .U8("redundancy", OFF(T, redundancy))
            .I32("recordMinutes", OFF(T, recordMinutes), 0, 1440, 60)
            .I32("recordMode", OFF(T, recordMode), 0, 2, 0)
            .U8("usbOn", OFF(T, usbOn))
            .U8("sdOn", OFF(T, sdOn));
        AddSchedule(b, "schedule", OFF(T, schedule));
        AddTriggers(b, "triggers", OFF(T, triggers), 1);
        all.push_back(b.Take());
    }
    {
        using T = SDK_SnapshotConfig;
        Builder b("SDK_SnapshotConfig", VARNEL_CMD_SNAPSHOT, sizeof(T), true);
        b.I32("preSnapshots", OFF(T, preSnapshots), 0, 30, 1).I32("snapshotMode", OFF(T, snapshotMode), 0, 2, 0);
        AddSchedule(b, "schedule", OFF(T, schedule));
        AddTriggers(b, "triggers", OFF(T, triggers), 1);
        all.push_back(b.Take());
    }
    {
        using T = ENCODE_CONFIG_INFO;
        Builder b("ENCODE_CONFIG_INFO", VARNEL_CMD_ENCODE, sizeof(T), true);
        b.Bool("profileMode", OFF(T, profileMode))
            .Bool("equalShareExtra", OFF(T, equalShareExtra))
            .I32("channelCount", OFF(T, channelCount), 0, 64, 4)
            .I32("maxMainFrameRate", OFF(T, maxMainFrameRate), 1, 60, 25)
            .I32("maxExtraFrameRate", OFF(T, maxExtraFrameRate), 1, 60, 25)
            .U32("deviceCapacity", OFF(T, deviceCapacity), 8294400 * 4)
            .I32("equalShare", OFF(T, equalShare), 0, 1, 0)
            .I32("videoStandard", OFF(T, videoStandard), 0, 1, 0)
            .U32("snapshotResolutions", OFF(T, snapshotResolutions), 0x1F)
            .U32("snapshotResolutionsOld", OFF(T, snapshotResolutionsOld), 0);
        for (int c = 0; c < 64; ++c) {
            for (int s = 0; s < 2; ++s) {
                const std::size_t at = OFF(T, channels) + sizeof(ENCODE_CHANNEL_INFO) * static_cast<std::size_t>(c)
                    + sizeof(ENCODE_STREAM_INFO) * static_cast<std::size_t>(s);
                const std::string p = At("channels", c) + (s == 0 ? ".main." : ".extra.");
                b.I32(p + "compression", at + OFF(ENCODE_STREAM_INFO, compression), 0, 8, 7)
                    .I32(p + "resolution", at + OFF(ENCODE_STREAM_INFO, resolution), 0, 31, s == 0 ? 14 : 3)
                    .I32(p + "bitRateControl", at + OFF(ENCODE_STREAM_INFO, bitRateControl), 0, 1, 0)
                    .I32(p + "quality", at + OFF(ENCODE_STREAM_INFO, quality), 1, 6, 4)
                    // Channel 0's main rate doubles as the snapshot interval: -n is one picture every n seconds.
                    .I32(p + "frameRate", at + OFF(ENCODE_STREAM_INFO, frameRate), c == 0 && s == 0 ? -3600 : 1, 60,
                         s == 0 ? 25 : 15)
                    .I32(p + "bitRate", at + OFF(ENCODE_STREAM_INFO, bitRate), 0, 1000000, s == 0 ? 4096 : 512)
                    .I32(p + "gop", at + OFF(ENCODE_STREAM_INFO, gop), 1, 12, 2)
                    .Bool(p + "videoOn", at + OFF(ENCODE_STREAM_INFO, videoOn), 1)
                    .Bool(p + "audioOn", at + OFF(ENCODE_STREAM_INFO, audioOn), 0);
            }
        }
        for (int r = 0; r < 32; ++r) {
            b.I32(At("mainResolutions", r), OFF(T, mainResolutions) + static_cast<std::size_t>(4 * r), 0, 1,
                  r <= 20 ? 1 : 0);
            b.I32(At("extraResolutions", r), OFF(T, extraResolutions) + static_cast<std::size_t>(4 * r), 0, 1,
                  r <= 4 ? 1 : 0);
        }
        for (int k = 0; k < 9; ++k) {
            b.I32(At("mainCompressions", k), OFF(T, mainCompressions) + static_cast<std::size_t>(4 * k), 0, 1,
                  k == 7 || k == 8);
            b.I32(At("extraCompressions", k), OFF(T, extraCompressions) + static_cast<std::size_t>(4 * k), 0, 1,
                  k == 7 || k == 8);
        }
        all.push_back(b.Take());
    }
    {
        using T = PTZ_CONFIG_INFO;
        Builder b("PTZ_CONFIG_INFO", VARNEL_CMD_PTZ, sizeof(T));
        for (int c = 0; c < 64; ++c) {
            const std::size_t at = OFF(T, channels) + sizeof(PTZ_CHANNEL_INFO) * static_cast<std::size_t>(c);
            const std::string p = At("channels", c) + ".";
            b.Text(p + "protocol", at + OFF(PTZ_CHANNEL_INFO, protocol), 32, "PELCOD")
                .I32(p + "address", at + OFF(PTZ_CHANNEL_INFO, address), 0, 255, 1)
                .I32(p + "dataBits", at + OFF(PTZ_CHANNEL_INFO, dataBits), 5, 8, 8)
                .I32(p + "stopBits", at + OFF(PTZ_CHANNEL_INFO, stopBits), 1, 2, 1)
                .I32(p + "parity", at + OFF(PTZ_CHANNEL_INFO, parity), 0, 4, 0)
                .I32(p + "baudRate", at + OFF(PTZ_CHANNEL_INFO, baudRate), 1200, 115200, 9600);
        }
        b.I32("protocolCount", OFF(T, protocolCount), 0, 320, 2)
            .Text("protocols.0", OFF(T, protocols), 32, "PELCOD")
            .Text("protocols.1", OFF(T, protocols) + 32, 32, "PELCOP");
        all.push_back(b.Take());
    }
    {
        using T = CAMERA_PARAM_INFO;
        Builder b("CAMERA_PARAM_INFO", VARNEL_CMD_CAMERA, sizeof(T), true);
        b.Bool("clearFogSupported", OFF(T, clearFogSupported))
            .Bool("fisheyeSupported", OFF(T, fisheyeSupported))
            .I32("wideDynamicUpper", OFF(T, wideDynamicUpper), 0, 100, 50)
            .I32("wideDynamicEnable", OFF(T, wideDynamicEnable), 0, 1, 0)
            .I32("videoProfile", OFF(T, videoProfile), 0, 5, 0)
            .I32("sceneMode", OFF(T, sceneMode), 0, 5, 0)
            .I32("dayNightMode", OFF(T, dayNightMode), 0, 5, 0)
            .I32("aeReference", OFF(T, aeReference), 0, 100, 50)
            .I32("autoIris", OFF(T, autoIris), 0, 1, 0)
            .I32("backlight", OFF(T, backlight), 0, 1, 0)
            .I32("exposureMode", OFF(T, exposureMode), 0, 43, 0)
            .I32("exposureTimeLower", OFF(T, exposureTimeLower), 100, 80000, 100)
            .I32("exposureTimeUpper", OFF(T, exposureTimeUpper), 100, 80000, 40000)
            .I32("agcUpper", OFF(T, agcUpper), 0, 100, 50)
            .I32("agc", OFF(T, agc), 0, 1, 0)
            .I32("flip", OFF(T, flip), 0, 1, 0)
            .I32("mirror", OFF(T, mirror), 0, 1, 0)
            .I32("antiFlashing", OFF(T, antiFlashing), 0, 1, 0)
            .I32("slowShutter", OFF(T, slowShutter), 0, 7, 0)
            .I32("irCutMode", OFF(T, irCutMode), 0, 2, 0)
            .I32("dncThreshold", OFF(T, dncThreshold), 0, 60, 20)
            .I32("aeSensitivity", OFF(T, aeSensitivity), 0, 12, 5)
            .I32("dayNtLevel", OFF(T, dayNtLevel), 0, 6, 3)
            .I32("nightNtLevel", OFF(T, nightNtLevel), 0, 6, 3)
            .I32("irSwap", OFF(T, irSwap), 0, 1, 0)
            .I32("exposureTimeCount", OFF(T, exposureTimeCount), 0, 43, 4);
        static const uint32_t kShutters[4] = {40000, 20000, 10000, 1000};
        for (int i = 0; i < 43; ++i)
            b.U32(At("exposureTimes", i), OFF(T, exposureTimes) + static_cast<std::size_t>(4 * i),
                  i < 4 ? kShutters[i] : 0);
        b.Bool("clearFogEnable", OFF(T, clearFogEnable))
            .I32("clearFogLevel", OFF(T, clearFogLevel), 0, 100, 50)
            .I32("fisheyeApp", OFF(T, fisheyeApp), 0, 3, 0)
            .I32("fisheyeScene", OFF(T, fisheyeScene), 0, 12, 0);
        all.push_back(b.Take());
    }
    return all;
}

std::vector<std::unique_ptr<Schema>> BuildAlarms()
{
    std::vector<std::unique_ptr<Schema>> all;
    {
        using T = ABNORMAL_ALARM_CONFIG_INFO;
        Builder b("ABNORMAL_ALARM_CONFIG_INFO", VARNEL_CMD_ABNORMAL, sizeof(T));
        b.Bool("phoneReport", OFF(T, phoneReport)).Bool("email", OFF(T, email), 1).Bool("buzzer", OFF(T, buzzer), 1);
        for (int i = 0; i < 5; ++i)
            b.Bool(At("offered", i), OFF(T, offered) + static_cast<std::size_t>(i), 1);
        b.Bool("netAbortRecord.0", OFF(T, netAbortRecord))
            .Bool("netAbortRecord.1", OFF(T, netAbortRecord) + 1)
            .Bool("noDiskEnable", OFF(T, noDiskEnable))
            .Bool("storageFailureEnable", OFF(T, storageFailureEnable))
            .Bool("lowSpaceEnable", OFF(T, lowSpaceEnable))
            .I32("lowSpacePercent", OFF(T, lowSpacePercent), 0, 100, 10)
            .Bool("netAbortEnable", OFF(T, netAbortEnable))
            .Bool("ipConflictEnable", OFF(T, ipConflictEnable));
        AddLinkage(b, "noDisk", OFF(T, noDisk));
        AddLinkage(b, "storageFailure", OFF(T, storageFailure));
        AddLinkage(b, "lowSpace", OFF(T, lowSpace));
        AddLinkage(b, "netAbort", OFF(T, netAbort));
        AddLinkage(b, "ipConflict", OFF(T, ipConflict));
        all.push_back(b.Take());
    }
    {
        using T = MOTION_ALARM_CONFIG_INFO;
        Builder b("MOTION_ALARM_CONFIG_INFO", VARNEL_CMD_MOTION, sizeof(T), true);
        AddLinkageCaps(b, OFF(T, caps));
        b.I32("regionRows", OFF(T, regionRows), 0, 32, 18)
            .I32("regionColumns", OFF(T, regionColumns), 0, 32, 22)
            .Bool("enable", OFF(T, enable))
            .I32("sensitivity", OFF(T, sensitivity), 1, 6, 3)
            .Bool("regionPresent", OFF(T, regionPresent), 1);
        for (int row = 0; row < 32; ++row)
            b.U32(At("region", row), OFF(T, region) + static_cast<std::size_t>(4 * row));
        AddLinkage(b, "linkage", OFF(T, linkage));
        all.push_back(b.Take());
    }
    {
        using T = SHELTER_ALARM_CONFIG_INFO;
        Builder b("SHELTER_ALARM_CONFIG_INFO", VARNEL_CMD_SHELTER, sizeof(T), true);
        AddLinkageCaps(b, OFF(T, caps));
        b.Bool("enable", OFF(T, enable)).I32("sensitivity", OFF(T, sensitivity), 1, 6, 3);
        AddLinkage(b, "linkage", OFF(T, linkage));
        all.push_back(b.Take());
    }
    {
        using T = VIDEO_LOSS_ALARM_CONFIG_INFO;
        Builder b("VIDEO_LOSS_ALARM_CONFIG_INFO", VARNEL_CMD_VIDEO_LOSS, sizeof(T), true);
        AddLinkageCaps(b, OFF(T, caps));
        b.Bool("enable", OFF(T, enable));
        AddLinkage(b, "linkage", OFF(T, linkage));
        all.push_back(b.Take());
    }
    {
        using T = ALARM_IN_CONFIG_INFO;
        using R = ALARM_IN_LOCAL_INFO;
        Builder b("ALARM_IN_CONFIG_INFO", VARNEL_CMD_ALARM_IN, sizeof(T), true);
        b.Bool("phoneReport", OFF(T, phoneReport))
            .Bool("typeSelectorShown", OFF(T, typeSelectorShown), 1)
            .Bool("ftpOffered", OFF(T, ftpOffered), 1)
            .Bool("writeLogOffered", OFF(T, writeLogOffered), 1)
            .Bool("ptzOffered", OFF(T, ptzOffered), 1)
            .Bool("recordOffered", OFF(T, recordOffered), 1)
            .Bool("snapshotOffered", OFF(T, snapshotOffered), 1)
            .Bool("ipcEnableEditable", OFF(T, ipcEnableEditable), 1)
            .I32("localInputs", OFF(T, localInputs), 0, 64, 4)
            .I32("digitalChannels", OFF(T, digitalChannels), 0, 64, 0)
            .I32("analogChannels", OFF(T, analogChannels), 0, 64, 4)
            .I32("alarmOutputs", OFF(T, alarmOutputs), 0, 64, 1);
        const auto addRecord = [&b](const std::string& prefix, std::size_t at) {
            b.Bool(prefix + ".enable", at + OFF(R, enable))
                .I32(prefix + ".sensorType", at + OFF(R, sensorType), 0, 1, 1);
            AddLinkage(b, prefix + ".linkage", at + OFF(R, linkage));
        };
        for (int k = 0; k < 64; ++k)
            addRecord(At("ipc", k), OFF(T, ipcAlarm) + sizeof(R) * static_cast<std::size_t>(k));
        addRecord("local", OFF(T, localAlarm));
        all.push_back(b.Take());
    }
    {
        using T = ALARM_OUT_CONFIG_INFO;
        Builder b("ALARM_OUT_CONFIG_INFO", VARNEL_CMD_ALARM_OUT, sizeof(T));
        b.I32("outputCount", OFF(T, outputCount), 0, 8, 1);
        for (int i = 0; i < 8; ++i) {
            const std::size_t entry = OFF(T, outputs) + sizeof(ALARM_OUT_ENTRY) * static_cast<std::size_t>(i);
            b.I32(At("modes", i), entry + OFF(ALARM_OUT_ENTRY, mode), 0, 2, 0);
            b.I32(At("states", i), entry + OFF(ALARM_OUT_ENTRY, state), 0, 1, 0);
        }
        all.push_back(b.Take());
    }
    return all;
}

std::vector<std::unique_ptr<Schema>> BuildUsers()
{
    std::vector<std::unique_ptr<Schema>> all;
    {
        using T = USER_MANAGE_INFO;
        Builder b("USER_MANAGE_INFO", VARNEL_CMD_USERS, sizeof(T));
        // Every entry of the three arrays is a field: a device at its limits (200 rights, 50
        // groups, 60 users, 200 rights each) crosses whole.
        b.I32("rightCount", OFF(T, rightCount), 0, 200, 2)
            .Text("rights.0", OFF(T, rights), 32, "ShutDown")
            .Text("rights.1", OFF(T, rights) + 32, 32, "Monitor_01");
        for (int i = 2; i < 200; ++i)
            b.Text(At("rights", i), OFF(T, rights) + static_cast<std::size_t>(32 * i), 32);
        b.I32("groupCount", OFF(T, groupCount), 0, 50, 2).I32("userCount", OFF(T, userCount), 0, 60, 1);
        for (int g = 0; g < 50; ++g)
            AddGroup(b, At("groups", g) + ".", OFF(T, groups) + sizeof(_USER_GROUP_INFO) * static_cast<std::size_t>(g),
                     g == 0       ? "admin"
                         : g == 1 ? "user"
                                  : "");
        for (int u = 0; u < 60; ++u)
            AddUser(b, At("users", u) + ".", OFF(T, users) + sizeof(_USER_INFO) * static_cast<std::size_t>(u),
                    u == 0 ? "admin" : "");
        all.push_back(b.Take());
    }
    {
        Builder b("_USER_INFO", VARNEL_CMD_ADD_USER, sizeof(_USER_INFO));
        AddUser(b, "", 0, "");
        all.push_back(b.Take());
    }
    {
        Builder b("_USER_GROUP_INFO", VARNEL_CMD_ADD_GROUP, sizeof(_USER_GROUP_INFO));
        AddGroup(b, "", 0, "");
        all.push_back(b.Take());
    }
    {
        Builder b("_CONF_MODIFYUSER", VARNEL_CMD_MODIFY_USER, sizeof(_CONF_MODIFYUSER));
        b.Text("userName", OFF(_CONF_MODIFYUSER, userName), 32);
        AddUser(b, "user.", OFF(_CONF_MODIFYUSER, user), "");
        all.push_back(b.Take());
    }
    {
        Builder b("_CONF_MODIFYGROUP", VARNEL_CMD_MODIFY_GROUP, sizeof(_CONF_MODIFYGROUP));
        b.Text("groupName", OFF(_CONF_MODIFYGROUP, groupName), 32);
        AddGroup(b, "group.", OFF(_CONF_MODIFYGROUP, group), "");
        all.push_back(b.Take());
    }
    {
        using T = _CONF_MODIFY_PSW;
        Builder b("_CONF_MODIFY_PSW", VARNEL_CMD_MODIFY_PASSWORD, sizeof(T));
        b.Text("userName", OFF(T, userName), 32)
            .Text("oldPassword", OFF(T, oldPassword), 32)
            .Text("newPassword", OFF(T, newPassword), 32);
        all.push_back(b.Take());
    }
    for (int command : {static_cast<int>(VARNEL_CMD_DELETE_USER), static_cast<int>(VARNEL_CMD_DELETE_GROUP)}) {
        Builder b("CONFIG_NAME", command, sizeof(CONFIG_NAME));
        b.Text("name", OFF(CONFIG_NAME, name), 32);
        all.push_back(b.Take());
    }
    {
        using T = DIGIT_CHANNEL_CONFIG_INFO;
        // Every source of a channel, so that a device keeps the 32 a page can add.
        constexpr int kSources =
            static_cast<int>(sizeof(DIGIT_CHANNEL_INFO::remoteConfigs) / sizeof(DIGIT_REMOTE_CONFIG_INFO));
        Builder b("DIGIT_CHANNEL_CONFIG_INFO", VARNEL_CMD_DIGITAL_CHANNEL, sizeof(T));
        b.Bool("syncLocked", OFF(T, syncLocked))
            .Bool("timeModeValid", OFF(T, timeModeValid))
            .Bool("timeModeSupported", OFF(T, timeModeSupported))
            .Bool("decodeSupported", OFF(T, decodeSupported))
            .I32("channelCount", OFF(T, channelCount), 0, 64, 0)
            .I32("channelOffset", OFF(T, channelOffset), 0, 256, 0);
        for (int i = 0; i < 7; ++i)
            b.U32(At("decodeLevels", i), OFF(T, decodeLevels) + static_cast<std::size_t>(4 * i), i);
        for (int c = 0; c < 64; ++c) {
            const std::size_t at = OFF(T, channels) + sizeof(DIGIT_CHANNEL_INFO) * static_cast<std::size_t>(c);
            const std::string p = At("channels", c) + ".";
            b.U32(At("decodeValue", c), OFF(T, decodeValue) + static_cast<std::size_t>(4 * c))
                .I32(At("timeMode", c), OFF(T, timeMode) + static_cast<std::size_t>(4 * c), 0, 8, 0)
                .Bool(p + "enable", at + OFF(DIGIT_CHANNEL_INFO, enable))
                .I32(p + "connectMode", at + OFF(DIGIT_CHANNEL_INFO, connectMode), 0, 1, 0)
                .I32(p + "tourInterval", at + OFF(DIGIT_CHANNEL_INFO, tourInterval), 0, 600, 10)
                .I32(p + "singleConfigNo", at + OFF(DIGIT_CHANNEL_INFO, singleConfigNo), 0, 32, 0)
                .Bool(p + "syncTime", at + OFF(DIGIT_CHANNEL_INFO, syncTime));
            for (int e = 0; e < kSources; ++e) {
                const std::size_t eat = at + OFF(DIGIT_CHANNEL_INFO, remoteConfigs)
                    + sizeof(DIGIT_REMOTE_CONFIG_INFO) * static_cast<std::size_t>(e);
                const std::string ep = p + At("remoteConfigs", e) + ".";
                b.Bool(ep + "enable", eat + OFF(DIGIT_REMOTE_CONFIG_INFO, enable))
                    .Text(ep + "userName", eat + OFF(DIGIT_REMOTE_CONFIG_INFO, userName), 64)
                    .Text(ep + "password", eat + OFF(DIGIT_REMOTE_CONFIG_INFO, password), 64)
                    .Text(ep + "address", eat + OFF(DIGIT_REMOTE_CONFIG_INFO, address), 131)
                    .I32(ep + "protocol", eat + OFF(DIGIT_REMOTE_CONFIG_INFO, protocol), 0, 255, 0)
                    .Port(ep + "port", eat + OFF(DIGIT_REMOTE_CONFIG_INFO, port), 0)
                    .I32(ep + "remoteChannel", eat + OFF(DIGIT_REMOTE_CONFIG_INFO, remoteChannel), 0, 255, 0)
                    .I32(ep + "stream", eat + OFF(DIGIT_REMOTE_CONFIG_INFO, stream), 0, 1, 0)
                    .Text(ep + "configName", eat + OFF(DIGIT_REMOTE_CONFIG_INFO, configName), 64)
                    .I32(ep + "deviceType", eat + OFF(DIGIT_REMOTE_CONFIG_INFO, deviceType), 0, 5, 0)
                    .I32(ep + "streamType", eat + OFF(DIGIT_REMOTE_CONFIG_INFO, streamType), 0, 1, 0);
            }
        }
        all.push_back(b.Take());
    }
    {
        using T = DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO;
        Builder b("DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO", VARNEL_CMD_REMOTE_CHANNEL, sizeof(T), true);
        b.Text("versionText", OFF(T, versionText), 64, "V1.0.0.0")
            .Bool("protocolEnabled", OFF(T, protocolEnabled), 1)
            .Bool("macSupported", OFF(T, macSupported))
            .Bool("natSupported", OFF(T, natSupported))
            .Bool("protocolSearch", OFF(T, protocolSearch), 1)
            .Bool("ipChangeSupported", OFF(T, ipChangeSupported), 1)
            .Bool("streamHidden", OFF(T, streamHidden))
            .Ipv4("hostIp", OFF(T, hostIp), "192.168.1.10")
            .Ipv4("hostMask", OFF(T, hostMask), "255.255.255.0")
            .Ipv4("hostGateway", OFF(T, hostGateway), "192.168.1.1");
        all.push_back(b.Take());
    }
    {
        using T = SDK_NetDecorderChnStatusAll;
        Builder b("SDK_NetDecorderChnStatusAll", VARNEL_CMD_DECODER_STATE, sizeof(T));
        for (int c = 0; c < 64; ++c) {
            const std::size_t at = OFF(T, channels) + sizeof(SDK_NetDecorderChnStatus) * static_cast<std::size_t>(c);
            const std::string p = At("channels", c) + ".";
            b.Text(p + "channelName", at + OFF(SDK_NetDecorderChnStatus, channelName), 64)
                .Text(p + "maxResolution", at + OFF(SDK_NetDecorderChnStatus, maxResolution), 50)
                .Text(p + "currentResolution", at + OFF(SDK_NetDecorderChnStatus, currentResolution), 50)
                .Text(p + "connectStatus", at + OFF(SDK_NetDecorderChnStatus, connectStatus), 50);
        }
        all.push_back(b.Take());
    }
    return all;
}

#undef OFF

struct Registry {
    std::vector<std::unique_ptr<Schema>> owned;
    std::map<int, const Schema*> byCommand;
    std::vector<const Schema*> ordered;
    Registry()
    {
        for (auto* build : {&BuildSystem, &BuildNetwork, &BuildMedia, &BuildAlarms, &BuildUsers})
            for (auto& schema : build())
                owned.push_back(std::move(schema));
        for (const auto& schema : owned)
            byCommand[schema->command] = schema.get();
        for (const auto& [command, schema] : byCommand)
            ordered.push_back(schema);
    }
};

const Registry& TheRegistry()
{
    static const Registry registry;
    return registry;
}

// ---- one field

int64_t ReadNumber(const Field& field, const unsigned char* at)
{
    switch (field.type) {
    case FieldType::U8:
        return at[0];
    case FieldType::I32: {
        int32_t v;
        std::memcpy(&v, at, 4);
        return v;
    }
    case FieldType::U32: {
        uint32_t v;
        std::memcpy(&v, at, 4);
        return v;
    }
    default:
        return 0;
    }
}

void WriteNumber(const Field& field, unsigned char* at, int64_t value)
{
    switch (field.type) {
    case FieldType::U8:
        at[0] = static_cast<unsigned char>(value);
        break;
    case FieldType::I32: {
        const int32_t v = static_cast<int32_t>(value);
        std::memcpy(at, &v, 4);
        break;
    }
    case FieldType::U32: {
        const uint32_t v = static_cast<uint32_t>(value);
        std::memcpy(at, &v, 4);
        break;
    }
    default:
        break;
    }
}

bool IsNumber(FieldType type)
{
    return type == FieldType::U8 || type == FieldType::I32 || type == FieldType::U32;
}

QJsonValue FieldValue(const Field& field, const unsigned char* block)
{
    const unsigned char* at = block + field.offset;
    if (IsNumber(field.type))
        return QJsonValue(static_cast<double>(ReadNumber(field, at)));
    if (field.type == FieldType::Text) {
        const void* zero = std::memchr(at, 0, field.size);
        const std::size_t length =
            zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - at) : field.size;
        return QString::fromUtf8(reinterpret_cast<const char*>(at), static_cast<qsizetype>(length));
    }
    if (field.type == FieldType::Ipv4)
        return QStringLiteral("%1.%2.%3.%4").arg(at[0]).arg(at[1]).arg(at[2]).arg(at[3]);
    std::size_t used = field.size;
    while (used > 0 && at[used - 1] == 0)
        --used;
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(at), static_cast<qsizetype>(used)).toBase64());
}

// The value's bytes for the field, or false when it has the wrong type or is out of range.
bool Encode(const Field& field, const QJsonValue& value, unsigned char* out)
{
    if (IsNumber(field.type)) {
        if (!value.isDouble())
            return false;
        const double number = value.toDouble();
        // The range first: a number far outside it has no 64-bit integer to compare with.
        if (!(number >= static_cast<double>(field.min) && number <= static_cast<double>(field.max))
            || number != static_cast<double>(static_cast<int64_t>(number)))
            return false;
        WriteNumber(field, out, static_cast<int64_t>(number));
        return true;
    }
    if (!value.isString())
        return false;
    if (field.type == FieldType::Text) {
        std::memset(out, 0, field.size);
        CopyUtf8(value.toString().toStdString(), reinterpret_cast<char*>(out), field.size);
        return true;
    }
    if (field.type == FieldType::Ipv4) {
        in_addr address{};
        if (inet_pton(AF_INET, value.toString().toLatin1().constData(), &address) != 1)
            return false;
        std::memcpy(out, &address, 4);
        return true;
    }
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1());
    if (!decoded || decoded.decoded.size() > static_cast<qsizetype>(field.size))
        return false;
    std::memset(out, 0, field.size);
    std::memcpy(out, decoded.decoded.constData(), static_cast<std::size_t>(decoded.decoded.size()));
    return true;
}

QJsonValue DefaultValue(const Field& field)
{
    if (IsNumber(field.type))
        return QJsonValue(static_cast<double>(field.defaultValue));
    if (field.type == FieldType::Bytes)
        return QString();
    return QString::fromStdString(field.defaultText);
}

} // namespace

const Field* Schema::Find(const std::string& fieldName) const
{
    for (const Field& field : fields)
        if (field.name == fieldName)
            return &field;
    return nullptr;
}

const Schema* SchemaForCommand(int command)
{
    const auto& byCommand = TheRegistry().byCommand;
    const auto found = byCommand.find(command);
    return found == byCommand.end() ? nullptr : found->second;
}

const std::vector<const Schema*>& AllSchemas()
{
    return TheRegistry().ordered;
}

const std::vector<int>& RestoreCommands(int category)
{
    static const std::vector<std::vector<int>> table = [] {
        std::vector<int> services;
        for (const Schema* schema : AllSchemas())
            if (schema->command >= VARNEL_SERVICE_COMMAND_BASE && schema->command < VARNEL_CMD_SYSTEM_FUNCTION)
                services.push_back(schema->command);
        return std::vector<std::vector<int>>{
            {VARNEL_CMD_GENERAL},
            {VARNEL_CMD_ENCODE},
            {VARNEL_CMD_RECORD, VARNEL_CMD_SNAPSHOT},
            services,
            {VARNEL_CMD_NET_COMMON},
            {VARNEL_CMD_ABNORMAL, VARNEL_CMD_MOTION, VARNEL_CMD_SHELTER, VARNEL_CMD_VIDEO_LOSS, VARNEL_CMD_ALARM_IN,
             VARNEL_CMD_ALARM_OUT},
            {VARNEL_CMD_UART, VARNEL_CMD_AUTO_MAINTAIN},
            {VARNEL_CMD_USERS},
            {VARNEL_CMD_DISPLAY},
            {VARNEL_CMD_CAMERA},
        };
    }();
    static const std::vector<int> none;
    return category >= 0 && category < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(category)]
                                                                      : none;
}

namespace {

// The fields in the order of their names. An object keeps its keys sorted, and a key inserted
// before others moves all of them: a structure of tens of thousands of fields (a decoder's 64
// digital channels) filled in its own order took seconds, in name order a few milliseconds.
std::vector<const Field*> FieldsByName(const Schema& schema)
{
    std::vector<const Field*> fields;
    fields.reserve(schema.fields.size());
    for (const Field& field : schema.fields)
        fields.push_back(&field);
    std::sort(fields.begin(), fields.end(), [](const Field* a, const Field* b) { return a->name < b->name; });
    return fields;
}

} // namespace

QJsonObject DefaultObject(const Schema& schema)
{
    QJsonObject object;
    for (const Field* field : FieldsByName(schema))
        object.insert(QString::fromStdString(field->name), DefaultValue(*field));
    return object;
}

QJsonObject ToObject(const Schema& schema, const void* block)
{
    QJsonObject object;
    Overlay(schema, block, object);
    return object;
}

void Overlay(const Schema& schema, const void* block, QJsonObject& object)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (const Field* field : FieldsByName(schema))
        object.insert(QString::fromStdString(field->name), FieldValue(*field, bytes));
}

int FromObject(const Schema& schema, const QJsonObject& object, void* block)
{
    // Every field is checked before the first is written: a bad field anywhere leaves the
    // caller's structure as it was, without a copy of a structure of megabytes.
    if (CheckObject(schema, object) != 0)
        return -1;
    auto* bytes = static_cast<unsigned char*>(block);
    for (const Field& field : schema.fields) {
        const auto found = object.constFind(QString::fromStdString(field.name));
        if (found != object.constEnd())
            Encode(field, found.value(), bytes + field.offset);
    }
    return 0;
}

int CheckBlock(const Schema& schema, const void* block)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (const Field& field : schema.fields) {
        if (!IsNumber(field.type))
            continue;
        const int64_t value = ReadNumber(field, bytes + field.offset);
        if (value < field.min || value > field.max)
            return -1;
    }
    return 0;
}

int CheckObject(const Schema& schema, const QJsonObject& object)
{
    std::vector<unsigned char> scratch(16);
    for (const Field& field : schema.fields) {
        const auto found = object.constFind(QString::fromStdString(field.name));
        if (found == object.constEnd())
            continue;
        if (scratch.size() < field.size)
            scratch.resize(field.size);
        if (!Encode(field, found.value(), scratch.data()))
            return -1;
    }
    return 0;
}

void CopyUtf8(const std::string& text, char* field, std::size_t size)
{
    if (size == 0)
        return;
    std::size_t length = std::min(text.size(), size - 1);
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
        length = std::min(length, zero);
    // Step back over continuation bytes so no character is split.
    if (length < text.size()) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field, text.data(), length);
    field[length] = 0;
}

} // namespace varnel
