// The pages' block layouts against the configuration library's field tables: every named
// field a page edits lies where the library puts it, and every block has the library's size.
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/framework/ConfigPageTable.h"
#include "deviceconfig/general/CChannelModeConfig.h"
#include "deviceconfig/general/GeneralLayouts.h"
#include "ground/CGlobalLogic.h"
#include "ground/IDeviceConfigLogic.h"
#include "tvwall/DigitalChannelBlock.h"

#include "devices/ConfigIdBlocks.h"

#include "Varnel.h"
#include "VarnelSchema.h"

#include <gtest/gtest.h>

namespace {

int commandOf(int id)
{
    return 31000 + id;
}

} // namespace

// Every id the library knows and every row of the page table, walked whole: a page added
// with a size of its own is checked without a line here.
TEST(ConfigLayouts, EveryIdsBlockIsTheLibrarysSize)
{
    for (const ConfigIdBlock& library : kConfigIdBlocks) {
        // 0: the window lets replies of any size through.
        const int pages = cfg::blockSize(library.id);
        if (pages != 0) {
            EXPECT_EQ(pages, library.size) << "configuration id " << library.id;
        }
    }
    int count = 0;
    const cfg::PageRow* rows = cfg::pageRows(count);
    for (int i = 0; i < count; ++i) {
        const cfg::PageRow& row = rows[i];
        if (row.id < 0)
            continue; // a container, without a block of its own
        EXPECT_GE(ConfigIdBlockSize(row.id), 0) << "configuration id " << row.id << " is not the library's";
        if (row.size != 0) {
            EXPECT_EQ(row.size, ConfigIdBlockSize(row.id)) << "configuration id " << row.id << " of the page table";
        }
    }
    // The sizes other rooms keep for the blocks they exchange themselves.
    const struct {
        const char* name;
        int id;
        int size;
    } kept[] = {
        {"the encode layout", cfg::IdEncode, gen::encode::kSize},
        {"the channel mode page", cfg::IdChannelMode, CChannelModeConfig::kBlockSize},
        {"the Wi-Fi search", cfg::IdWifiSearch, IDeviceConfigLogic::kWifiListSize},
        {"the facade's digital channels", cfg::IdDigitalChannels, CGlobalLogic::kDigitalChannelBlockSize},
        {"the TV wall's digital channels", cfg::IdDigitalChannels, DigitalChannelBlock::kSize},
        {"the TUTK layout", cfg::IdTutk, static_cast<int>(sizeof(cfg::Tutk))},
    };
    for (const auto& c : kept)
        EXPECT_EQ(c.size, ConfigIdBlockSize(c.id)) << c.name << ", configuration id " << c.id;
}

TEST(ConfigLayouts, BlockSizesAreTheLibrarysStructureSizes)
{
    for (const int id : {0, 44, 45, 46, 47, 48, 49, 65}) {
        const varnel::Schema* schema = varnel::SchemaForCommand(commandOf(id));
        ASSERT_NE(schema, nullptr) << id;
        EXPECT_EQ(cfg::blockSize(id), static_cast<int>(schema->size)) << id;
    }
    // Requests without a block of their own pass at any size.
    for (const int id : {6, 13, 23, 33, 50, 53, 59, 63, 64, 69, 93})
        EXPECT_EQ(cfg::blockSize(id), 0) << id;
}

TEST(ConfigLayouts, NamedFieldsLieWhereTheLibraryPutsThem)
{
    using namespace cfg;
    const int motionLinkage = CFG_OFFSET(Motion, linkage);
    const int lossLinkage = CFG_OFFSET(VideoLoss, linkage);
    const int local = CFG_OFFSET(AlarmIn, local);
    const int ipc5 = CFG_OFFSET(AlarmIn, ipc) + 5 * static_cast<int>(sizeof(AlarmInRecord));
    const int out2 = CFG_OFFSET(AlarmOut, outputs) + 2 * static_cast<int>(sizeof(AlarmOutEntry));
    const struct {
        int id;
        const char* field;
        int offset;
    } cases[] = {
        {44, "phoneReport", CFG_OFFSET(Exception, phoneReport)},
        {44, "offered.0", CFG_OFFSET(Exception, offered)},
        {44, "netAbortRecord.1", CFG_OFFSET(Exception, netAbortRecord) + 1},
        {44, "noDiskEnable", CFG_OFFSET(Exception, noDiskEnable)},
        {44, "lowSpacePercent", CFG_OFFSET(Exception, lowSpacePercent)},
        {44, "ipConflictEnable", CFG_OFFSET(Exception, ipConflictEnable)},
        {44, "netAbort.recordMask", CFG_OFFSET(Exception, netAbort) + CFG_OFFSET(EventLinkage, recordMask)},
        {44, "ipConflict.writeLog", CFG_OFFSET(Exception, ipConflict) + CFG_OFFSET(EventLinkage, writeLog)},
        {44, "lowSpace.showMessage", CFG_OFFSET(Exception, lowSpace) + CFG_OFFSET(EventLinkage, showMessage)},
        {45, "channelCount1", CFG_OFFSET(Motion, head.channels1)},
        {45, "alarmOutputs", CFG_OFFSET(Motion, head.alarmOutputs)},
        {45, "ptzActivation", CFG_OFFSET(Motion, head.ptz)},
        {45, "regionRows", CFG_OFFSET(Motion, regionRows)},
        {45, "sensitivity", CFG_OFFSET(Motion, sensitivity)},
        {45, "region.31", CFG_OFFSET(Motion, region) + 31 * 4},
        {45, "regionPresent", CFG_OFFSET(Motion, regionPresent)},
        {45, "linkage.recordDelay", motionLinkage + CFG_OFFSET(EventLinkage, recordDelay)},
        {45, "linkage.tourMask", motionLinkage + CFG_OFFSET(EventLinkage, tourMask)},
        {45, "linkage.interval", motionLinkage + CFG_OFFSET(EventLinkage, interval)},
        {45, "linkage.alarmOutDelay", motionLinkage + CFG_OFFSET(EventLinkage, alarmOutDelay)},
        {45, "linkage.ptz", motionLinkage + CFG_OFFSET(EventLinkage, ptz)},
        {45, "linkage.schedule", motionLinkage + CFG_OFFSET(EventLinkage, schedule)},
        {45, "linkage.saved", motionLinkage + CFG_OFFSET(EventLinkage, saved)},
        {45, "linkage.ftp", motionLinkage + CFG_OFFSET(EventLinkage, ftp)},
        {46, "enable", CFG_OFFSET(Blind, enable)},
        {46, "sensitivity", CFG_OFFSET(Blind, sensitivity)},
        {46, "linkage.buzzer", CFG_OFFSET(Blind, linkage) + CFG_OFFSET(EventLinkage, buzzer)},
        {47, "enable", CFG_OFFSET(VideoLoss, enable)},
        {47, "linkage.recordMask", lossLinkage + CFG_OFFSET(EventLinkage, recordMask)},
        {47, "linkage.alarmOutOn", lossLinkage + CFG_OFFSET(EventLinkage, alarmOutOn)},
        {48, "typeSelectorShown", CFG_OFFSET(AlarmIn, typeSelector)},
        {48, "ipcEnableEditable", CFG_OFFSET(AlarmIn, ipcEnableEditable)},
        {48, "analogChannels", CFG_OFFSET(AlarmIn, analogChannels)},
        {48, "alarmOutputs", CFG_OFFSET(AlarmIn, alarmOutputs)},
        {48, "local.sensorType", local + CFG_OFFSET(AlarmInRecord, sensorType)},
        {48, "local.linkage.mobileMessage", local + CFG_OFFSET(AlarmInRecord, linkage) + CFG_OFFSET(EventLinkage, mobileMessage)},
        {48, "ipc.5.enable", ipc5},
        {48, "ipc.5.linkage.interval", ipc5 + CFG_OFFSET(AlarmInRecord, linkage) + CFG_OFFSET(EventLinkage, interval)},
        {49, "outputCount", CFG_OFFSET(AlarmOut, outputCount)},
        {49, "modes.2", out2},
        {49, "states.2", out2 + CFG_OFFSET(AlarmOutEntry, state)},
        {65, "function", CFG_OFFSET(Uart, function)},
        {65, "dataBits", CFG_OFFSET(Uart, dataBits)},
        {65, "baudRate", CFG_OFFSET(Uart, baudRate)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const varnel::Field* field = varnel::SchemaForCommand(commandOf(c.id))->Find(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(static_cast<int>(field->offset), c.offset);
    }
}

// The storage, schedule, defaults, maintenance and export blocks: sizes and the fields the
// pages and the simulator share. The maintenance block is two structures of the library, the
// second from offset 96.
TEST(ConfigLayouts, StorageScheduleAndMaintenanceBlocksMatchTheLibrary)
{
    using namespace cfg;
    const struct {
        int id;
        int command;
    } sizes[] = {{34, VARNEL_CMD_DISK}, {35, VARNEL_CMD_RECORD}, {36, VARNEL_CMD_SNAPSHOT},
                 {38, VARNEL_CMD_RESUME_DEFAULT}, {67, VARNEL_CMD_EXPORT}, {67, VARNEL_CMD_IMPORT}};
    for (const auto& c : sizes)
        EXPECT_EQ(cfg::blockSize(c.id), static_cast<int>(varnel::SchemaForCommand(c.command)->size)) << c.id;
    EXPECT_EQ(static_cast<int>(varnel::SchemaForCommand(VARNEL_CMD_AUTO_MAINTAIN)->size
                               + varnel::SchemaForCommand(VARNEL_CMD_UPGRADE_INFO)->size),
              cfg::blockSize(66));

    const int disk3 = CFG_OFFSET(Storage, disks) + 3 * static_cast<int>(sizeof(Disk));
    const int part2 = disk3 + CFG_OFFSET(Disk, partitions) + 2 * static_cast<int>(sizeof(DiskPartition));
    const int section = CFG_OFFSET(Record, schedule) + (5 * 6 + 4) * static_cast<int>(sizeof(TimeSection));
    const int upgrade = 96;
    const struct {
        int command;
        const char* field;
        int offset;
    } cases[] = {
        {VARNEL_CMD_DISK, "snapshotSupported", CFG_OFFSET(Storage, snapshotSupported)},
        {VARNEL_CMD_DISK, "actionsAllowed", CFG_OFFSET(Storage, actionsAllowed)},
        {VARNEL_CMD_DISK, "diskCount", CFG_OFFSET(Storage, diskCount)},
        {VARNEL_CMD_DISK, "disks.3.partitionCount", disk3 + CFG_OFFSET(Disk, partitionCount)},
        {VARNEL_CMD_DISK, "disks.3.partitions.2.type", part2},
        {VARNEL_CMD_DISK, "disks.3.partitions.2.totalMb", part2 + CFG_OFFSET(DiskPartition, totalMb)},
        {VARNEL_CMD_DISK, "disks.3.partitions.2.freeMb", part2 + CFG_OFFSET(DiskPartition, freeMb)},
        {VARNEL_CMD_DISK, "disks.3.partitions.2.status", part2 + CFG_OFFSET(DiskPartition, status)},
        {VARNEL_CMD_DISK, "disks.3.partitions.2.start.hour", part2 + CFG_OFFSET(DiskPartition, recordStart.hour)},
        {VARNEL_CMD_DISK, "disks.3.partitions.2.end.second", part2 + CFG_OFFSET(DiskPartition, recordEnd.second)},
        {VARNEL_CMD_DISK, "action", CFG_OFFSET(Storage, action)},
        {VARNEL_CMD_DISK, "diskIndex", CFG_OFFSET(Storage, diskIndex)},
        {VARNEL_CMD_DISK, "newType", CFG_OFFSET(Storage, newType)},
        {VARNEL_CMD_DISK, "snapshotMb", CFG_OFFSET(Storage, snapshotMb)},
        {VARNEL_CMD_RECORD, "alarmOffered", CFG_OFFSET(Record, alarmOffered)},
        {VARNEL_CMD_RECORD, "usbOffered", CFG_OFFSET(Record, usbOffered)},
        {VARNEL_CMD_RECORD, "preRecordSeconds", CFG_OFFSET(Record, preRecordSeconds)},
        {VARNEL_CMD_RECORD, "redundancy", CFG_OFFSET(Record, redundancy)},
        {VARNEL_CMD_RECORD, "recordMinutes", CFG_OFFSET(Record, recordMinutes)},
        {VARNEL_CMD_RECORD, "recordMode", CFG_OFFSET(Record, mode)},
        {VARNEL_CMD_RECORD, "schedule.5.4.endHour", section + CFG_OFFSET(TimeSection, endHour)},
        {VARNEL_CMD_RECORD, "triggers.5.4", CFG_OFFSET(Record, triggers) + (5 * 6 + 4) * 4},
        {VARNEL_CMD_RECORD, "usbOn", CFG_OFFSET(Record, usbOn)},
        {VARNEL_CMD_RECORD, "sdOn", CFG_OFFSET(Record, sdOn)},
        {VARNEL_CMD_SNAPSHOT, "preSnapshots", CFG_OFFSET(Snapshot, prePictures)},
        {VARNEL_CMD_SNAPSHOT, "snapshotMode", CFG_OFFSET(Snapshot, mode)},
        {VARNEL_CMD_SNAPSHOT, "schedule.0.0.enable", CFG_OFFSET(Snapshot, schedule)},
        {VARNEL_CMD_SNAPSHOT, "triggers.6.5", CFG_OFFSET(Snapshot, triggers) + 41 * 4},
        {VARNEL_CMD_RESUME_DEFAULT, "offered.2", CFG_OFFSET(ResumeDefault, offered) + 2},
        {VARNEL_CMD_RESUME_DEFAULT, "restore.9", CFG_OFFSET(ResumeDefault, restore) + 9},
        {VARNEL_CMD_RESUME_DEFAULT, "reserved", CFG_OFFSET(ResumeDefault, reserved)},
        {VARNEL_CMD_AUTO_MAINTAIN, "rebootDay", CFG_OFFSET(Maintenance, rebootDay)},
        {VARNEL_CMD_AUTO_MAINTAIN, "rebootHour", CFG_OFFSET(Maintenance, rebootHour)},
        {VARNEL_CMD_AUTO_MAINTAIN, "deleteFilesDays", CFG_OFFSET(Maintenance, deleteDays)},
        {VARNEL_CMD_AUTO_MAINTAIN, "autoUpgradeCondition2", CFG_OFFSET(Maintenance, upgradeCondition2)},
        {VARNEL_CMD_AUTO_MAINTAIN, "autoOnlineUpgrade", CFG_OFFSET(Maintenance, autoOnlineUpgrade)},
        {VARNEL_CMD_UPGRADE_INFO, "firmwareName", CFG_OFFSET(Maintenance, firmwareName) - upgrade},
        {VARNEL_CMD_UPGRADE_INFO, "buildDay", CFG_OFFSET(Maintenance, buildDay) - upgrade},
        {VARNEL_CMD_UPGRADE_INFO, "onlineCheckResult", CFG_OFFSET(Maintenance, onlineCheck) - upgrade},
        {VARNEL_CMD_UPGRADE_INFO, "onlineOffered", CFG_OFFSET(Maintenance, onlineOffered) - upgrade},
        {VARNEL_CMD_UPGRADE_INFO, "onlineVersionCount", CFG_OFFSET(Maintenance, onlineVersions) - upgrade},
        {VARNEL_CMD_UPGRADE_INFO, "onlineVersion", CFG_OFFSET(Maintenance, online) - upgrade},
        {VARNEL_CMD_EXPORT, "length", CFG_OFFSET(ImportExport, length)},
        {VARNEL_CMD_EXPORT, "name", CFG_OFFSET(ImportExport, name)},
        {VARNEL_CMD_IMPORT, "data", CFG_OFFSET(ImportExport, data)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const varnel::Field* field = varnel::SchemaForCommand(c.command)->Find(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(static_cast<int>(field->offset), c.offset);
    }
}

TEST(ConfigLayouts, NetworkServiceBlocksAreTheLibrarysStructures)
{
    using namespace cfg;
    const auto service = [](int number) { return VARNEL_SERVICE_COMMAND_BASE + number; };
    const struct {
        int id;
        int command;
        const char* field; // null: the size alone
        int offset;
    } cases[] = {
        {11, service(VARNEL_NET_IPFILTER), "whiteList.1", CFG_OFFSET(IpFilter, whiteList) + 4},
        {14, service(VARNEL_NET_NTP), "timeZone", CFG_OFFSET(Ntp, timeZone)},
        {14, service(VARNEL_NET_NTP), "updateMinutes", CFG_OFFSET(Ntp, updateMinutes)},
        {15, service(VARNEL_NET_ARSP), "entries.1.password", 344 + CFG_OFFSET(ArspEntry, password)},
        {15, service(VARNEL_NET_ARSP), "entries.4.updateInterval", 4 * 344 + CFG_OFFSET(ArspEntry, updateInterval)},
        {16, service(VARNEL_NET_3G), "ipAddress", CFG_OFFSET(Wireless3G, ipAddress)},
        {17, service(VARNEL_NET_MOBILE), "port", CFG_OFFSET(Mobile, port)},
        {18, service(VARNEL_NET_UPNP), "mobilePort", CFG_OFFSET(Upnp, mobilePort)},
        {19, service(VARNEL_NET_WIFI), "key", CFG_OFFSET(Wifi, key)},
        {19, service(VARNEL_NET_WIFI), "authMode", CFG_OFFSET(Wifi, apText)},
        {19, service(VARNEL_NET_WIFI), "networkType", CFG_OFFSET(Wifi, authMode)},
        {19, service(VARNEL_NET_WIFI), "gateway", CFG_OFFSET(Wifi, gateway)},
        {20, VARNEL_CMD_WIFI_SEARCH, "devices.1.encrypType", 4 + 140 + CFG_OFFSET(WifiAp, encrypType)},
        {20, VARNEL_CMD_WIFI_SEARCH, "devices.31.authMode", 4 + 31 * 140 + CFG_OFFSET(WifiAp, authMode)},
        {21, service(VARNEL_NET_ALARMCENTER), "entries.2.logReport", 2 * 276 + CFG_OFFSET(AlarmCenterEntry, logReport)},
        {22, service(VARNEL_NET_PMS), "maxSubscribers", CFG_OFFSET(Pms, maxSubscribers)},
        {24, service(VARNEL_NET_PHONE), "sendTimes", CFG_OFFSET(Phone, sendTimes)},
        {25, service(VARNEL_NET_PHONE_MMS), "mmscDomain", CFG_OFFSET(PhoneMms, mmscDomain)},
        {26, service(VARNEL_NET_DOMAINSERVER), "password", CFG_OFFSET(DomainServer, password)},
        {27, service(VARNEL_NET_GODEYE), "extraPort", CFG_OFFSET(GodEye, extraPort)},
        {28, service(VARNEL_NET_KEYBOARD), "keyboardProtocols.0", CFG_OFFSET(Keyboard, keyboardProtocols)},
        {29, service(VARNEL_NET_LOCALSDK), "ipAddress", CFG_OFFSET(LocalSdk, ipAddress)},
        {30, service(VARNEL_NET_SPVMN), nullptr, 0},
        {31, service(VARNEL_NET_VPN), "userName", CFG_OFFSET(Vpn, userName)},
        {31, service(VARNEL_NET_VPN), "serverName", CFG_OFFSET(Vpn, serverName)},
        {31, service(VARNEL_NET_VPN), "address", CFG_OFFSET(Vpn, address)},
        {32, service(VARNEL_NET_IPV6), "prefixLength", CFG_OFFSET(Ipv6, prefixLength)},
        {33, service(VARNEL_NET_TUTK), "uid", CFG_OFFSET(Tutk, uid)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + (c.field ? std::string(" ") + c.field : std::string()));
        const varnel::Schema* schema = varnel::SchemaForCommand(c.command);
        ASSERT_NE(schema, nullptr);
        // Replies of id 33 pass at any size: its structure is the page's block.
        EXPECT_EQ(c.id == 33 ? static_cast<int>(sizeof(Tutk)) : cfg::blockSize(c.id), static_cast<int>(schema->size));
        if (!c.field)
            continue;
        const varnel::Field* field = schema->Find(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(static_cast<int>(field->offset), c.offset);
    }
}

TEST(BlockFields, AccessesOutsideTheBlockReadZeroAndWriteNothing)
{
    QByteArray block(8, '\x11');
    CBlockFields fields(block);
    const struct {
        int at;
        int width;
        bool inside;
    } cases[] = {{0, 4, true}, {4, 4, true}, {5, 4, false}, {-1, 1, false}, {8, 1, false}, {7, 1, true}, {0, 9, false}};
    for (const auto& c : cases)
        EXPECT_EQ(fields.contains(c.at, c.width), c.inside) << c.at << "+" << c.width;
    EXPECT_EQ(fields.int32(5), 0);
    EXPECT_EQ(fields.byte(-1), 0);
    fields.setInt32(5, -1);
    fields.setByte(8, 0);
    fields.setText(6, 4, QStringLiteral("abc"));
    EXPECT_EQ(block, QByteArray(8, '\x11'));
    // Little-endian whatever the machine.
    fields.setInt32(0, 0x01020304);
    EXPECT_EQ(block.left(4), QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_EQ(fields.int32(0), 0x01020304);
    CBlockFields none(nullptr, 100);
    EXPECT_EQ(none.size(), 0);
    EXPECT_EQ(none.int32(0), 0);
}

TEST(BlockFields, TextsStayWithinTheirFieldAndWholeCharacters)
{
    QByteArray block(12, 'x');
    CBlockFields fields(block);
    // "ab" then a two-byte character that does not fit before the terminator.
    fields.setText(0, 4, QString::fromUtf8("ab\xc3\xa9"));
    EXPECT_EQ(block.left(5), QByteArray("ab\0\0x", 5));
    // A field the device reads by its width may be filled to the end.
    fields.setText(4, 4, QStringLiteral("wxyz"), false);
    EXPECT_EQ(block.mid(4, 5), QByteArray("wxyzx"));
    // A text without a terminator is read to the field's end, never past it.
    EXPECT_EQ(fields.text(4, 4), QStringLiteral("wxyz"));
    EXPECT_EQ(fields.text(0, 4), QStringLiteral("ab"));
}

TEST(BlockFields, ATextThatDoesNotFitIsRefusedWholeAndLeavesTheField)
{
    const struct {
        const char* name;
        QString text;
        int width;
        bool terminated;
        bool fits;
    } cases[] = {
        {"with its terminator", QStringLiteral("abc"), 4, true, true},
        {"one byte over with the terminator", QStringLiteral("abcd"), 4, true, false},
        {"full width without a terminator", QStringLiteral("abcd"), 4, false, true},
        {"one byte over the full width", QStringLiteral("abcde"), 4, false, false},
        {"a character whose bytes run over", QString::fromUtf8("ab\xc3\xa9"), 4, true, false},
        {"the same character at full width", QString::fromUtf8("ab\xc3\xa9"), 4, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray block(6, 'x');
        CBlockFields fields(block);
        EXPECT_EQ(CBlockFields::textFits(c.text, c.width, c.terminated), c.fits);
        EXPECT_EQ(fields.setTextIfFits(1, c.width, c.text, c.terminated), c.fits);
        if (c.fits)
            EXPECT_EQ(fields.text(1, c.width), c.text);
        else
            EXPECT_EQ(block, QByteArray(6, 'x'));
        EXPECT_EQ(block.front(), 'x');
        EXPECT_EQ(block.back(), 'x');
    }
    // Never outside the block, even for a text that fits.
    QByteArray small(4, 'x');
    CBlockFields fields(small);
    EXPECT_FALSE(fields.setTextIfFits(2, 4, QStringLiteral("a")));
    EXPECT_EQ(small, QByteArray(4, 'x'));
}

TEST(ConfigLayouts, NetworkBlocksLieWhereTheLibraryPutsThem)
{
    using namespace cfg;
    const int entry3 = CFG_OFFSET(Ddns, entries) + 3 * static_cast<int>(sizeof(DdnsEntry));
    const struct {
        int command;
        const char* field;
        int offset; // in the page's block
        int base;   // where the library's structure starts in the block
    } cases[] = {
        {VARNEL_CMD_NET_COMMON, "onvifOffered", CFG_OFFSET(NetCommon, onvifOffered), 0},
        {VARNEL_CMD_NET_COMMON, "ipAddress", CFG_OFFSET(NetCommon, ip), 0},
        {VARNEL_CMD_NET_COMMON, "subnetMask", CFG_OFFSET(NetCommon, submask), 0},
        {VARNEL_CMD_NET_COMMON, "httpPort", CFG_OFFSET(NetCommon, httpPort), 0},
        {VARNEL_CMD_NET_COMMON, "tcpPort", CFG_OFFSET(NetCommon, tcpPort), 0},
        {VARNEL_CMD_NET_COMMON, "transferPolicy", CFG_OFFSET(NetCommon, transPolicy), 0},
        {VARNEL_CMD_NET_COMMON, "mac", CFG_OFFSET(NetCommon, mac), 0},
        {VARNEL_CMD_NET_COMMON, "dhcpOn", CFG_OFFSET(NetCommon, dhcpOn), 0},
        {VARNEL_CMD_NET_COMMON, "secondaryDns", CFG_OFFSET(NetCommon, secondaryDns), 0},
        {VARNEL_CMD_NET_COMMON, "onvifPort", CFG_OFFSET(NetCommon, onvifPort), 0},
        {VARNEL_CMD_NET_COMMON, "rtspOn", CFG_OFFSET(NetCommon, rtspOn), 0},
        {VARNEL_CMD_NET_COMMON, "rtspPort", CFG_OFFSET(NetCommon, rtspPort), 0},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_RTSP, "port", CFG_OFFSET(NetCommon, rtspPort), CFG_OFFSET(NetCommon, rtspOn)},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_DAS, "serverAddress", CFG_OFFSET(Das, serverAddress), 0},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_DAS, "serverPort", CFG_OFFSET(Das, serverPort), 0},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_DAS, "deviceId", CFG_OFFSET(Das, serialNo), 0},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_CLOUD, "mtu", CFG_OFFSET(Cloud, mtu), 0},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_EMAIL, "smtpPort", CFG_OFFSET(Email, smtpPort), 0},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_EMAIL, "password", CFG_OFFSET(Email, password), 0},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_EMAIL, "ssl", CFG_OFFSET(Email, ssl), 0},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_EMAIL, "recipient", CFG_OFFSET(Email, recipient), 0},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_EMAIL_TEST, "subject", CFG_OFFSET(Email, subject), 0},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_FTP, "anonymous", CFG_OFFSET(Ftp, anonymous), 0},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_FTP, "remotePath", CFG_OFFSET(Ftp, remotePath), 0},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_FTP, "maxFileLength", CFG_OFFSET(Ftp, maxFileLength), 0},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_DDNS_LIST, "names.4", CFG_OFFSET(Ddns, names) + 4 * 64, 0},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_DDNS, "entries.3.domain", entry3 + CFG_OFFSET(DdnsEntry, domain), CFG_OFFSET(Ddns, entries)},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_DDNS, "entries.3.password", entry3 + CFG_OFFSET(DdnsEntry, password), CFG_OFFSET(Ddns, entries)},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_PPPOE, "userName", CFG_OFFSET(Pppoe, userName), 0},
        {VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_PPPOE, "ipAddress", CFG_OFFSET(Pppoe, ip), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const varnel::Schema* schema = varnel::SchemaForCommand(c.command);
        ASSERT_NE(schema, nullptr);
        const varnel::Field* field = schema->Find(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(static_cast<int>(field->offset) + c.base, c.offset);
    }
    // The blocks: the library's structures, DDNS being its list and its entries side by side.
    const auto size = [](int command) { return static_cast<int>(varnel::SchemaForCommand(command)->size); };
    EXPECT_EQ(blockSize(IdNetCommon), size(VARNEL_CMD_NET_COMMON));
    EXPECT_EQ(blockSize(IdRtsp), size(VARNEL_CMD_NET_COMMON));
    EXPECT_EQ(blockSize(IdRtsp) - CFG_OFFSET(NetCommon, rtspOn), size(VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_RTSP));
    EXPECT_EQ(blockSize(IdDas), size(VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_DAS));
    EXPECT_EQ(blockSize(IdCloud), size(VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_CLOUD));
    EXPECT_EQ(blockSize(IdEmail), size(VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_EMAIL));
    EXPECT_EQ(blockSize(IdFtp), size(VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_FTP));
    EXPECT_EQ(blockSize(IdDdns), size(VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_DDNS_LIST) + size(VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_DDNS));
    EXPECT_EQ(blockSize(IdPppoe), size(VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_PPPOE));
}
