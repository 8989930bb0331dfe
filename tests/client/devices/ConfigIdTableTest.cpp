// Every configuration id against the simulated device: what a read fills and reports, that the
// read-only ids refuse a write, and for each writable id a round trip that changes one field:
// read back equal, the device's object changed in that field alone, keys the client does not
// model kept.
#include <algorithm>
#include "ConfigureFixture.h"

#include "devices/ConfigIdTable.h"

#include "Varnel.h"

#include <QJsonValue>

#include <cstddef>

namespace {

enum class Kind { U8, I32, Text };

struct RoundTrip {
    int id;
    int channel;
    int command;        // the device command whose object changes
    std::size_t offset; // of the field in the page's block
    Kind kind;
    int number;
    const char* text;
    const char* key; // the field's name in the device's object
    int expected;    // the write's result
};

constexpr int S(int service)
{
    return VARNEL_SERVICE_COMMAND_BASE + service;
}

#define AT(type, member) offsetof(type, member)

const RoundTrip kRoundTrips[] = {
    // The device takes the network settings and applies them after a restart.
    {2, 0, VARNEL_CMD_NET_COMMON, AT(NET_CONFIG_INFO, tcpPort), Kind::I32, 35000, nullptr, "tcpPort", -100},
    {3, 0, S(VARNEL_NET_DAS), AT(CONFIG_DAS, serverPort), Kind::I32, 8000, nullptr, "serverPort", 1},
    {4, 0, S(VARNEL_NET_CLOUD), AT(CONFIG_CLOUD, mtu), Kind::I32, 1400, nullptr, "mtu", 1},
    {5, 0, S(VARNEL_NET_EMAIL), AT(CONFIG_EMAIL, smtpPort), Kind::I32, 465, nullptr, "smtpPort", 1},
    {7, 0, S(VARNEL_NET_FTP), AT(CONFIG_FTP, remotePath), Kind::Text, 0, "/cams/é", "remotePath", 1},
    {8, 0, S(VARNEL_NET_DDNS), 324 + AT(CONFIG_DDNS_ENTRY, domain), Kind::Text, 0, "cam.example.org",
     "entries.0.domain", 1},
    {9, 0, S(VARNEL_NET_PPPOE), AT(CONFIG_PPPOE, userName), Kind::Text, 0, "dialer", "userName", 1},
    {10, 0, S(VARNEL_NET_RTSP), AT(NET_CONFIG_INFO, rtspPort), Kind::I32, 8554, nullptr, "port", 1},
    {11, 0, S(VARNEL_NET_IPFILTER), AT(CONFIG_IPFILTER, blackList) + 4, Kind::I32, 0x0100007f, nullptr, "blackList.1",
     1},
    {14, 0, S(VARNEL_NET_NTP), AT(CONFIG_NTP, timeZone), Kind::I32, 8, nullptr, "timeZone", 1},
    {15, 0, S(VARNEL_NET_ARSP), AT(CONFIG_ARSP_ENTRY, hostPort), Kind::I32, 9100, nullptr, "entries.0.hostPort", 1},
    {16, 0, S(VARNEL_NET_3G), AT(CONFIG_3G, networkType), Kind::I32, 2, nullptr, "networkType", 1},
    {17, 0, S(VARNEL_NET_MOBILE), AT(CONFIG_MOBILE, port), Kind::I32, 34600, nullptr, "port", 1},
    {18, 0, S(VARNEL_NET_UPNP), AT(CONFIG_UPNP, enable), Kind::U8, 1, nullptr, "enable", 1},
    {19, 0, S(VARNEL_NET_WIFI), AT(CONFIG_WIFI, keyType), Kind::I32, 0, nullptr, "keyType", 1},
    {21, 0, S(VARNEL_NET_ALARMCENTER), AT(CONFIG_ALARMCENTER_ENTRY, serverPort), Kind::I32, 9000, nullptr,
     "entries.0.serverPort", 1},
    // Saved from its fifth byte: the flag at block offset 4 is the object's "enable".
    {22, 0, S(VARNEL_NET_PMS), AT(CONFIG_PMS, enable), Kind::U8, 1, nullptr, "enable", 1},
    {24, 0, S(VARNEL_NET_PHONE), AT(CONFIG_PHONE, sendTimes), Kind::I32, 3, nullptr, "sendTimes", 1},
    {25, 0, S(VARNEL_NET_PHONE_MMS), AT(CONFIG_PHONE_MMS, mmscPort), Kind::I32, 8080, nullptr, "mmscPort", 1},
    {26, 0, S(VARNEL_NET_DOMAINSERVER), AT(CONFIG_DOMAINSERVER, port), Kind::I32, 7000, nullptr, "port", 1},
    {27, 0, S(VARNEL_NET_GODEYE), AT(CONFIG_GODEYE, mainPort), Kind::I32, 6000, nullptr, "mainPort", 1},
    {28, 0, S(VARNEL_NET_KEYBOARD), AT(CONFIG_KEYBOARD, port), Kind::I32, 4000, nullptr, "port", 1},
    {29, 0, S(VARNEL_NET_LOCALSDK), AT(CONFIG_LOCALSDK, port), Kind::I32, 5000, nullptr, "port", 1},
    {30, 0, S(VARNEL_NET_SPVMN), AT(CONFIG_SPVMN, serverPort), Kind::I32, 5061, nullptr, "serverPort", 1},
    {31, 0, S(VARNEL_NET_VPN), AT(CONFIG_VPN, port), Kind::I32, 1724, nullptr, "port", 1},
    {32, 0, S(VARNEL_NET_IPV6), AT(CONFIG_IPV6, prefixLength), Kind::I32, 48, nullptr, "prefixLength", 1},
    {33, 0, S(VARNEL_NET_TUTK), AT(CONFIG_TUTK, enable), Kind::I32, 1, nullptr, "enable", 1},
    // Id 34 is an order to the disks, not a setting kept as sent: the storage page's tests cover it.
    {35, 1, VARNEL_CMD_RECORD, AT(RECORDSETTING_CONFIG, preRecordSeconds), Kind::I32, 10, nullptr, "preRecordSeconds",
     1},
    {36, 2, VARNEL_CMD_SNAPSHOT, AT(SDK_SnapshotConfig, preSnapshots), Kind::I32, 3, nullptr, "preSnapshots", 1},
    {37, 0, VARNEL_CMD_GENERAL, AT(GENERAL_CONFIG_INFO, standbyMinutes), Kind::I32, 30, nullptr, "standbyMinutes", 1},
    {39, 0, VARNEL_CMD_ENCODE, AT(ENCODE_CONFIG_INFO, channels) + AT(ENCODE_STREAM_INFO, bitRate), Kind::I32, 2048,
     nullptr, "channels.0.main.bitRate", 1},
    {40, 0, VARNEL_CMD_DISPLAY, AT(OUTPUT_MODE_CONFIG_INFO, transparency), Kind::I32, 200, nullptr, "transparency", 1},
    {41, 1, VARNEL_CMD_ENCODE,
     AT(ENCODE_CONFIG_INFO, channels) + sizeof(ENCODE_CHANNEL_INFO) + AT(ENCODE_STREAM_INFO, frameRate), Kind::I32, 20,
     nullptr, "channels.1.main.frameRate", 1},
    {42, 0, VARNEL_CMD_PTZ, AT(PTZ_CONFIG_INFO, channels) + AT(PTZ_CHANNEL_INFO, address), Kind::I32, 5, nullptr,
     "channels.0.address", 1},
    {43, 0, VARNEL_CMD_CAMERA, AT(CAMERA_PARAM_INFO, agcUpper), Kind::I32, 70, nullptr, "agcUpper", 1},
    {44, 0, VARNEL_CMD_ABNORMAL, AT(ABNORMAL_ALARM_CONFIG_INFO, lowSpacePercent), Kind::I32, 20, nullptr,
     "lowSpacePercent", 1},
    {45, 0, VARNEL_CMD_MOTION, AT(MOTION_ALARM_CONFIG_INFO, sensitivity), Kind::I32, 5, nullptr, "sensitivity", 1},
    {46, 3, VARNEL_CMD_SHELTER, AT(SHELTER_ALARM_CONFIG_INFO, sensitivity), Kind::I32, 2, nullptr, "sensitivity", 1},
    {47, 0, VARNEL_CMD_VIDEO_LOSS, AT(VIDEO_LOSS_ALARM_CONFIG_INFO, enable), Kind::U8, 1, nullptr, "enable", 1},
    {48, 0, VARNEL_CMD_ALARM_IN, AT(ALARM_IN_CONFIG_INFO, localAlarm) + AT(ALARM_IN_LOCAL_INFO, sensorType), Kind::I32,
     0, nullptr, "local.sensorType", 1},
    {49, 0, VARNEL_CMD_ALARM_OUT, AT(ALARM_OUT_CONFIG_INFO, outputs), Kind::I32, 1, nullptr, "modes.0", 1},
    {61, 0, VARNEL_CMD_DIGITAL_CHANNEL, AT(DIGIT_CHANNEL_CONFIG_INFO, channels) + AT(DIGIT_CHANNEL_INFO, tourInterval),
     Kind::I32, 60, nullptr, "channels.0.tourInterval", 1},
    {65, 0, VARNEL_CMD_UART, AT(UART_CONFIG_INFO, baudRate), Kind::I32, 115200, nullptr, "baudRate", 1},
    {66, 0, VARNEL_CMD_AUTO_MAINTAIN, AT(AUTOMAINTAIN_CONFIG, rebootHour), Kind::I32, 4, nullptr, "rebootHour", 1},
    {69, 0, VARNEL_CMD_CHANNEL_MODE, AT(CHANNEL_MODE_CONFIG, currentMode), Kind::I32, 1, nullptr, "currentMode", 1},
};

#undef AT

void Put(std::vector<unsigned char>& block, const RoundTrip& c)
{
    unsigned char* at = block.data() + c.offset;
    if (c.kind == Kind::U8) {
        *at = static_cast<unsigned char>(c.number);
    } else if (c.kind == Kind::I32) {
        const int32_t v = c.number;
        std::memcpy(at, &v, 4);
    } else {
        std::memset(at, 0, std::strlen(c.text) + 1);
        std::memcpy(at, c.text, std::strlen(c.text));
    }
}

QJsonValue Expected(const RoundTrip& c)
{
    return c.kind == Kind::Text ? QJsonValue(QString::fromUtf8(c.text)) : QJsonValue(c.number);
}

int BlockSize(int id)
{
    return FindConfigId(id)->size;
}

class ConfigIds : public ConfigureFixture
{
};

} // namespace

TEST_F(ConfigIds, EveryWritableIdRoundTripsOneFieldAndKeepsTheDevicesOtherKeys)
{
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(testing::Message() << "id " << c.id);
        // The device keeps one object per channel only where the id names a channel.
        const int simChannel = FindConfigId(c.id)->channel ? c.channel : -1;
        // A key only the device knows; the client must carry it through the save.
        ASSERT_EQ(m_sim.Control(QStringLiteral("config put %1 %2 vendorOnly \"kept\"").arg(c.command).arg(simChannel)),
                  QStringLiteral("ok"));
        const int size = BlockSize(c.id);
        std::vector<unsigned char> block(static_cast<std::size_t>(size), 0);
        ASSERT_EQ(Read(c.channel, c.id, block.data(), size, 0), 1);
        const QJsonObject before = SimObject(c.command, simChannel);
        ASSERT_FALSE(before.isEmpty());

        Put(block, c);
        const std::vector<unsigned char> saved = block;
        ASSERT_EQ(Write(c.channel, c.id, block.data(), size), c.expected);

        QJsonObject after = SimObject(c.command, simChannel);
        EXPECT_EQ(after.value(QLatin1String(c.key)), Expected(c));
        EXPECT_EQ(after.value(QStringLiteral("vendorOnly")).toString(), QStringLiteral("kept"));
        after.insert(QLatin1String(c.key), before.value(QLatin1String(c.key)));
        EXPECT_EQ(after, before) << "only " << c.key << " may change";

        std::vector<unsigned char> again(static_cast<std::size_t>(size), 0);
        ASSERT_EQ(Read(c.channel, c.id, again.data(), size, 0), 1);
        // The RTSP tab saves its own part only; the rest of its block is the network settings.
        if (c.id == 22) {
            EXPECT_EQ(again[c.offset], 1);
        } else {
            // The overlay block carries the device's running clock, which may tick between
            // the save and the second read (a slow sanitizer run takes seconds).
            if (c.id == 40) {
                constexpr std::size_t kClockFrom = 1367824 + 8620, kClockTo = 1367824 + 8648;
                std::copy(saved.begin() + kClockFrom, saved.begin() + kClockTo, again.begin() + kClockFrom);
            }
            // So does the general block, from its year to its second.
            if (c.id == 37) {
                constexpr std::size_t kClockFrom = offsetof(GENERAL_CONFIG_INFO, year);
                constexpr std::size_t kClockTo = offsetof(GENERAL_CONFIG_INFO, second) + sizeof(int32_t);
                std::copy(saved.begin() + kClockFrom, saved.begin() + kClockTo, again.begin() + kClockFrom);
            }
            EXPECT_TRUE(again == saved);
        }
    }
}

TEST_F(ConfigIds, RtspSavesOnlyItsPartAndPmsFromItsFifthByte)
{
    std::vector<unsigned char> block(2980, 0);
    ASSERT_EQ(Read(0, 10, block.data(), 2980), 1);
    const QJsonObject network = SimObject(VARNEL_CMD_NET_COMMON, -1);
    const int32_t http = 8080;
    std::memcpy(block.data() + offsetof(NET_CONFIG_INFO, httpPort), &http, 4);
    ASSERT_EQ(Write(0, 10, block.data(), 2980), 1);
    EXPECT_EQ(SimObject(VARNEL_CMD_NET_COMMON, -1), network) << "the network settings are not the RTSP tab's";

    // The PMS block's leading word is the device's: whatever the page holds there is not sent.
    std::vector<unsigned char> pms(232, 0);
    ASSERT_EQ(Read(0, 22, pms.data(), 232), 1);
    pms[0] = 0xEE;
    pms[4] = 1;
    ASSERT_EQ(Write(0, 22, pms.data(), 232), 1);
    EXPECT_EQ(SimObject(S(VARNEL_NET_PMS), -1).value(QStringLiteral("enable")).toInt(), 1);
}

TEST_F(ConfigIds, OrdersReachTheDeviceAsSent)
{
    CONFIG_PMS_CLEAR clear{77};
    ASSERT_EQ(Write(0, 23, &clear, 4), 1);
    EXPECT_EQ(SimObject(S(VARNEL_NET_PMS_CLEAR), -1).value(QStringLiteral("counter")).toInt(), 77);

    // Account requests change the device's table; a delete names its record by the name alone.
    std::vector<unsigned char> group(6468, 0);
    std::memcpy(group.data() + offsetof(_USER_GROUP_INFO, name), "night", 5);
    ASSERT_EQ(Write(0, 54, group.data(), 6468), 1);
    std::vector<unsigned char> user(6536, 0);
    std::memcpy(user.data() + offsetof(_USER_INFO, name), "guest", 5);
    std::memcpy(user.data() + offsetof(_USER_INFO, group), "night", 5);
    ASSERT_EQ(Write(0, 53, user.data(), 6536), 1);
    EXPECT_TRUE(m_sim.Control(QStringLiteral("accounts")).contains(QLatin1String("\"name\":\"guest\"")));
    // The modify-user request reaches the device whole: its flags lie past the record's size.
    std::vector<unsigned char> modify(6568, 0);
    std::memcpy(modify.data(), "guest", 5);
    std::memcpy(modify.data() + 32 + offsetof(_USER_INFO, name), "guest", 5);
    std::memcpy(modify.data() + 32 + offsetof(_USER_INFO, group), "night", 5);
    modify[32 + offsetof(_USER_INFO, shareable)] = 1;
    EXPECT_EQ(Write(0, 55, modify.data(), 6536), -1) << "a shorter block would be read past its end";
    ASSERT_EQ(Write(0, 55, modify.data(), 6568), 1);
    EXPECT_TRUE(m_sim.Control(QStringLiteral("accounts"))
                    .contains(QLatin1String("\"name\":\"guest\",\"reserved\":false,\"rights\":[],\"shareable\":true")));
    ASSERT_EQ(Write(0, 58, user.data(), 6536), 1);
    ASSERT_EQ(Write(0, 59, group.data(), 6468), 1);
    EXPECT_FALSE(m_sim.Control(QStringLiteral("accounts")).contains(QLatin1String("guest")));
    EXPECT_FALSE(m_sim.Control(QStringLiteral("accounts")).contains(QLatin1String("night")));
    // A refusal of the device is a failure, not a success.
    EXPECT_LE(Write(0, 59, group.data(), 6468), 0);

    // Restoring defaults is an order: the first category's settings (the general ones) go back
    // to their defaults, keys a client put there included.
    ASSERT_EQ(m_sim.Control(QStringLiteral("config put %1 -1 vendorOnly 1").arg(VARNEL_CMD_GENERAL)),
              QStringLiteral("ok"));
    RESUME_DEFAULT_INFO restore{};
    restore.restore[0] = 1;
    ASSERT_EQ(Write(0, 38, &restore, sizeof restore), 1);
    EXPECT_EQ(SimWrites(VARNEL_CMD_RESUME_DEFAULT), 1);
    // Restoring is an order: the general settings are the device's defaults again.
    EXPECT_FALSE(SimObject(VARNEL_CMD_GENERAL, -1).contains(QStringLiteral("vendorOnly")));

    const unsigned char raw[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(Write(2, 93, const_cast<unsigned char*>(raw), 6), 1);
    EXPECT_EQ(SimRaw(93, 2), QByteArray(reinterpret_cast<const char*>(raw), 6));
}

TEST_F(ConfigIds, ReadRulesAndRefusals)
{
    // 48 with extra -1 asks nothing: result 0 and the buffer stays zero.
    std::vector<unsigned char> inputs(166432, 0);
    EXPECT_EQ(Read(0, 48, inputs.data(), 166432, -1), 0);
    EXPECT_TRUE(std::all_of(inputs.begin(), inputs.end(), [](unsigned char b) { return b == 0; }));

    // 63 reports the search protocol in place of the size.
    std::vector<unsigned char> found(210000, 0);
    ConfigEvent event;
    EXPECT_EQ(Read(0, 63, found.data(), 210000, 2, &event), 1);
    EXPECT_EQ(event.p2, 2);

    // Ids without a read, and ids nobody knows: result 0, the buffer untouched.
    for (int id : {12, 6, 23, 53, 64, 70, 500}) {
        std::vector<unsigned char> untouched(64, 0xAB);
        EXPECT_EQ(Read(0, id, untouched.data(), 64), 0) << id;
        EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](unsigned char b) { return b == 0xAB; })) << id;
    }

    // The read-only ids, and unknown ones, refuse a write.
    std::vector<unsigned char> block(1376640, 0);
    for (int id : {0, 1, 12, 13, 20, 50, 51, 52, 60, 62, 63, 68, 70, 94})
        EXPECT_EQ(Write(0, id, block.data(), static_cast<int>(block.size())), PELK_ERR_NOT_SUPPORTED) << id;
}

TEST_F(ConfigIds, NoReadCopiesBeyondTheRequestAndNoWriteReadsBeyondTheBuffer)
{
    // The phone block is 56 bytes; a page asking for 20 gets 20.
    std::vector<unsigned char> phone(56, 0xCD);
    ASSERT_EQ(Read(0, 24, phone.data(), 20), 1);
    EXPECT_TRUE(std::all_of(phone.begin() + 20, phone.end(), [](unsigned char b) { return b == 0xCD; }));

    std::vector<unsigned char> encode(1024, 0xCD);
    ASSERT_EQ(Read(0, 39, encode.data(), 1024), 1);
    EXPECT_EQ(encode[12], 4) << "the channel count of the device";

    // A write shorter than the id's block is refused before anything is read or sent.
    const int writes = SimWrites(S(VARNEL_NET_NTP));
    std::vector<unsigned char> ntp(100, 0);
    EXPECT_EQ(Write(0, 14, ntp.data(), 100), -1);
    EXPECT_EQ(SimWrites(S(VARNEL_NET_NTP)), writes);
    // So is a channel the id cannot have, and a field out of its range (nothing is sent).
    std::vector<unsigned char> motion(2720, 0);
    ASSERT_EQ(Read(0, 45, motion.data(), 2720), 1);
    EXPECT_EQ(Write(-3, 45, motion.data(), 2720), -1);
    motion[offsetof(MOTION_ALARM_CONFIG_INFO, sensitivity)] = 9;
    EXPECT_EQ(Write(0, 45, motion.data(), 2720), -1);
    EXPECT_EQ(SimWrites(VARNEL_CMD_MOTION), 0);
}

TEST_F(ConfigIds, AMalformedOrOversizedDeviceObjectLeavesTheBufferUnchanged)
{
    std::vector<unsigned char> ntp(216, 0x5A);
    ASSERT_EQ(m_sim.Control(QStringLiteral("config put %1 -1 port \"not a number\"").arg(S(VARNEL_NET_NTP))),
              QStringLiteral("ok"));
    EXPECT_EQ(Read(0, 14, ntp.data(), 216), -1);
    EXPECT_TRUE(std::all_of(ntp.begin(), ntp.end(), [](unsigned char b) { return b == 0x5A; }));

    // An object larger than the first buffer offered is asked for again, whole, never cut.
    ASSERT_EQ(m_sim.Control(QStringLiteral("config pad %1 -1 100000").arg(S(VARNEL_NET_UPNP))), QStringLiteral("ok"));
    CONFIG_UPNP upnp{};
    EXPECT_EQ(Read(0, 18, &upnp, sizeof upnp), 1);
    EXPECT_EQ(upnp.httpPort, 0);
    // Beyond what a device may ever send, the read fails and nothing is written.
    ASSERT_EQ(m_sim.Control(QStringLiteral("config pad %1 -1 3000000").arg(S(VARNEL_NET_UPNP))), QStringLiteral("ok"));
    std::vector<unsigned char> big(16, 0x5A);
    EXPECT_LT(Read(0, 18, big.data(), 16), 0);
    EXPECT_TRUE(std::all_of(big.begin(), big.end(), [](unsigned char b) { return b == 0x5A; }));
}

TEST_F(ConfigIds, TheTableHoldsEveryIdOnceWithItsBlockSize)
{
    std::size_t count = 0;
    const ConfigIdEntry* entries = ConfigIdEntries(count);
    std::vector<int> ids;
    for (std::size_t i = 0; i < count; ++i)
        ids.push_back(entries[i].id);
    std::vector<int> expected;
    for (int id = 0; id <= 69; ++id)
        expected.push_back(id);
    expected.push_back(93);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(FindConfigId(39)->size, 3915212);
    EXPECT_EQ(FindConfigId(40)->size, 1376640);
    EXPECT_EQ(FindConfigId(52)->size, 721972);
    EXPECT_EQ(FindConfigId(55)->size, static_cast<int>(sizeof(_CONF_MODIFYUSER)));
    EXPECT_EQ(FindConfigId(61)->size, static_cast<int>(sizeof(DIGIT_CHANNEL_CONFIG_INFO)));
}

TEST_F(ConfigIds, OutputModeIsReadOnlyWhenBothHalvesArrive)
{
    std::vector<unsigned char> block(1376640, 0);
    ASSERT_EQ(Read(0, 40, block.data(), static_cast<int>(block.size())), 1);
    // Without the general settings the page's block is half a block: not a success.
    ASSERT_EQ(m_sim.Control(QStringLiteral("config fail-read %1").arg(VARNEL_CMD_GENERAL)), QStringLiteral("ok"));
    EXPECT_LT(Read(0, 40, block.data(), static_cast<int>(block.size())), 1);
    ASSERT_EQ(m_sim.Control(QStringLiteral("config reset")), QStringLiteral("ok"));
    ASSERT_EQ(m_sim.Control(QStringLiteral("config fail-read %1").arg(VARNEL_CMD_DISPLAY)), QStringLiteral("ok"));
    EXPECT_LT(Read(0, 40, block.data(), static_cast<int>(block.size())), 1);
}
