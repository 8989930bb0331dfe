// Rules of the maker's connection that need no device: event codes, record types, serial
// numbers from MACs, LAN records, the callback map and the factory.
#include "devices/CZeltConnect.h"
#include "devices/ISocketInterFace.h"

#include "base/crypto/Md5.h"

#include "Quoril.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

TEST(ZeltConnect, EventCodeToAlarmType)
{
    const struct {
        int code;
        int type;
    } cases[] = {{1, 1},  {2, 1},  {3, 1}, {4, 2}, {5, 0},  {6, 4}, {11, 6},
                 {12, 5}, {25, 3}, {0, 0}, {7, 0}, {99, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Pelk_AlarmCode(CZeltConnect::AlarmTypeFromEventCode(c.code)), c.type) << "event code " << c.code;
}

TEST(ZeltConnect, RecordTypeFromFileNameTags)
{
    const struct {
        const char* name;
        int type;
    } cases[] = {
        {"/idea0/2026-03-14/001/08.00.00-09.00.00[R][@1][0].h264", 3},
        {"08.00.00[M][A].h264", 2}, // the earlier tag in the test order wins
        {"08.00.00[A].h264", 1},
        {"08.00.00[H].h264", 4},
        {"08.00.00.h264", 3},
        {"", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CZeltConnect::RecordTypeFromFileName(c.name, static_cast<int>(std::strlen(c.name)) + 1), c.type)
            << c.name;
    // A name that fills its field without a terminator is read no further than the field.
    char full[108];
    std::memset(full, 'x', sizeof full);
    std::memcpy(full + 104, "[A]", 3);
    EXPECT_EQ(CZeltConnect::RecordTypeFromFileName(full, sizeof full), 1);
    EXPECT_EQ(CZeltConnect::RecordTypeFromFileName(full, 100), 3);
}

TEST(ZeltConnect, SerialNumberFromMac)
{
    // 00:12:34:56:78:9a + 5 = 0012345678 9f
    char expected[33] = {};
    ASSERT_GT(MD5String(expected, sizeof expected, "00123456789f", MD5_SHORT_LOWER), 0);
    EXPECT_EQ(CZeltConnect::SerialFromMac("00:12:34:56:78:9a"), QString::fromLatin1(expected));
    EXPECT_EQ(CZeltConnect::SerialFromMac("00:12:34:56:78:9a").size(), 16);
    // Upper-case digits read the same.
    EXPECT_EQ(CZeltConnect::SerialFromMac("00:12:34:56:78:9A"), QString::fromLatin1(expected));
    // A carry across bytes: ff + 5.
    char carried[33] = {};
    ASSERT_GT(MD5String(carried, sizeof carried, "000000000104", MD5_SHORT_LOWER), 0);
    EXPECT_EQ(CZeltConnect::SerialFromMac("00:00:00:00:00:ff"), QString::fromLatin1(carried));
    for (const char* bad : {"", "zz:12:34:56:78:9a", "00:11:22:33:44:55:66"})
        EXPECT_TRUE(CZeltConnect::SerialFromMac(bad).isEmpty()) << bad;
    EXPECT_TRUE(CZeltConnect::SerialFromMac(nullptr).isEmpty());
}

TEST(ZeltConnect, LanRecordBecomesLibraryRecord)
{
    QuorilLanRecord record{};
    std::strcpy(record.hostName, "Gate");
    const unsigned char address[4] = {192, 168, 1, 20};
    const unsigned char mask[4] = {255, 255, 255, 0};
    const unsigned char gateway[4] = {192, 168, 1, 1};
    std::memcpy(record.address, address, 4);
    std::memcpy(record.mask, mask, 4);
    std::memcpy(record.gateway, gateway, 4);
    std::strcpy(record.mac, "00:12:34:56:78:9a");
    record.port = 34567;
    for (int i = 0; i < 7; ++i)
        record.settings[i] = 100 + i;
    record.flag = 3;
    std::strcpy(record.ipv6Address, "fe80::1");

    Pelk_LanDeviceInfo out;
    CZeltConnect::FillLanDeviceInfo(record, false, out);
    EXPECT_STREQ(out.hostName, "Gate");
    EXPECT_STREQ(out.ipAddress, "192.168.1.20");
    EXPECT_STREQ(out.subnetMask, "255.255.255.0");
    EXPECT_STREQ(out.gateway, "192.168.1.1");
    EXPECT_STREQ(out.mac, "00:12:34:56:78:9a");
    EXPECT_EQ(out.port, 34567);
    EXPECT_EQ(out.vendor, 0);
    EXPECT_EQ(out.flag, 3);
    EXPECT_EQ(out.params[0], 100);
    EXPECT_EQ(out.params[4], 0);
    EXPECT_EQ(out.params[6], 106);
    // No serial in the reply: the one made from the MAC.
    EXPECT_EQ(QString::fromLatin1(out.serialNumber), CZeltConnect::SerialFromMac("00:12:34:56:78:9a"));
    EXPECT_STREQ(out.ipv6Address, "");

    std::memset(record.serialNumber, 'S', sizeof record.serialNumber); // not terminated
    CZeltConnect::FillLanDeviceInfo(record, true, out);
    EXPECT_EQ(std::strlen(out.serialNumber), 32u);
    EXPECT_STREQ(out.ipv6Address, "fe80::1");
}

namespace {

struct Sink {
    int calls = 0;
    int lastHandle = 0;
    int lastLength = 0;
    std::vector<int> lengths;
    ISocketInterFace* endsItsStream = nullptr; // the stream ends in its first call
    static void OnData(int handle, int, const unsigned char*, int length, void* user)
    {
        auto* sink = static_cast<Sink*>(user);
        ++sink->calls;
        sink->lastHandle = handle;
        sink->lastLength = length;
        sink->lengths.push_back(length);
        if (sink->endsItsStream)
            std::exchange(sink->endsItsStream, nullptr)->RemoveHandleCallback(handle);
    }
};

// Exposes the forwarding path the SDK's data callback takes.
class CForwardProbe : public CZeltConnect
{
public:
    void Deliver(int handle, int length)
    {
        const unsigned char data[8] = {};
        ForwardStreamData(handle, 0, data, length);
    }
    // A start whose SDK sends blocks of the lengths `early` before it returns `handle`, which
    // then gets `entry` unless the start failed.
    void Start(int handle, const std::vector<int>& early, bool fails, const StreamCallbackEntry& entry)
    {
        const StreamStart starting(*this);
        for (int length : early)
            Deliver(handle, length);
        if (!fails)
            SetHandleCallback(handle, entry);
    }
};

} // namespace

TEST(SocketInterFace, CallbackMapDropsAbsentOrEmptyEntries)
{
    CForwardProbe connection;
    Sink sink;
    ISocketInterFace::StreamCallbackEntry entry{&Sink::OnData, &sink};
    EXPECT_EQ(connection.SetHandleCallback(7, entry), 0);
    connection.Deliver(7, 3);
    EXPECT_EQ(sink.calls, 1);
    EXPECT_EQ(sink.lastHandle, 7);
    EXPECT_EQ(sink.lastLength, 3);

    connection.Deliver(8, 3); // no entry
    EXPECT_EQ(sink.calls, 1);

    EXPECT_EQ(connection.RemoveHandleCallback(7), 0);
    EXPECT_EQ(connection.RemoveHandleCallback(7), -1);
    connection.Deliver(7, 3);
    EXPECT_EQ(sink.calls, 1);

    EXPECT_EQ(connection.SetHandleCallback(9, {&Sink::OnData, nullptr}), 0); // zero user value
    connection.Deliver(9, 3);
    EXPECT_EQ(sink.calls, 1);
    ISocketInterFace::StreamCallbackEntry out;
    EXPECT_EQ(connection.GetHandleCallback(9, out), 0);
    EXPECT_EQ(connection.GetHandleCallback(10, out), -1);
}

TEST(SocketInterFace, DataSentBeforeItsStartReturnedReachesItsEntryFirstAndInOrder)
{
    struct Case {
        const char* name;
        bool fails;
        bool endsInItsFirstCall;
        std::vector<int> expected; // lengths the entry receives: what came early, then 8 and 6
    };
    const Case cases[] = {
        {"the start stores its entry", false, false, {1, 2, 3, 8, 6}},
        {"the start fails: nothing early is kept for a later entry", true, false, {8, 6}},
        {"the stream ends in its first call: nothing more reaches it", false, true, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CForwardProbe connection;
        Sink sink;
        Sink other;
        if (c.endsInItsFirstCall)
            sink.endsItsStream = &connection;
        ISocketInterFace::StreamCallbackEntry entry{&Sink::OnData, &sink};
        connection.SetHandleCallback(4, {&Sink::OnData, &other});
        connection.Start(5, {1, 2, 3}, c.fails, entry);
        if (c.fails)
            connection.SetHandleCallback(5, entry);
        connection.Deliver(4, 7);
        connection.Deliver(5, 8);
        connection.Deliver(5, 6); // what came early is handed over once
        EXPECT_EQ(sink.lengths, c.expected);
        EXPECT_EQ(other.lengths, std::vector<int>{7});
    }
}

TEST(SocketInterFace, FactoryKeepsOneConnectionPerVendor)
{
    ISocketInterFace* first = ISocketInterFace::GetSocketInterFace(2, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ISocketInterFace::GetSocketInterFace(1, 0), first);
    EXPECT_EQ(ISocketInterFace::GetSocketInterFace(2, 4), nullptr);
    EXPECT_EQ(ISocketInterFace::GetSocketInterFace(2, -1), nullptr);
    ISocketInterFace::ReleaseSocketInterFace(2, 2); // ignored
    EXPECT_EQ(ISocketInterFace::GetSocketInterFace(2, 0), first);
    ISocketInterFace::ReleaseSocketInterFace(2, 0);
    ISocketInterFace* second = ISocketInterFace::GetSocketInterFace(2, 0);
    ASSERT_NE(second, nullptr);
    ISocketInterFace::ReleaseSocketInterFace(2, 0);
}

TEST(SocketInterFace, StopsWithHandleZeroFailWithoutTheSdk)
{
    CZeltConnect connection;
    EXPECT_FALSE(connection.StopPlayBack(0, 0, 0));
    EXPECT_FALSE(connection.StopDownLoad(0, 0, 0));
    EXPECT_FALSE(connection.ReservedOperation());
    // A device-log page smaller than the SDK writes is refused before the SDK is asked.
    char query[72] = {};
    char small[100] = {};
    EXPECT_EQ(connection.SendDevCommand(1, query, small, sizeof small, 0), -1);
    // An address change with a malformed address is refused before anything is sent.
    LanIpChangeRequest request;
    std::strcpy(request.device.ipAddress, "not-an-address");
    EXPECT_EQ(connection.ModifyDeviceIP(request), -1);
}

#include "devices/CIcmpPing.h"

TEST(IcmpPing, ChecksumFollowsRfc1071)
{
    // The worked example of RFC 1071: the one's-complement sum is ddf2.
    const unsigned char data[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    EXPECT_EQ(CIcmpPing::Checksum(data, sizeof data), 0x220d);
    // An odd length pads the last byte with zero.
    const unsigned char odd[] = {0x12, 0x34, 0x56};
    EXPECT_EQ(CIcmpPing::Checksum(odd, sizeof odd), static_cast<uint16_t>(~(0x1234 + 0x5600) & 0xffff));
}

TEST(IcmpPing, ProbeStandsInForThePacketAndEmptyHostsNeverAnswer)
{
    EXPECT_FALSE(CIcmpPing::Ping(QString(), 100));
    EXPECT_FALSE(CIcmpPing::Ping(QStringLiteral("127.0.0.1"), 0));
    QString asked;
    CIcmpPing::SetProbe([&](const QString& host, int) {
        asked = host;
        return true;
    });
    EXPECT_TRUE(CIcmpPing::Ping(QStringLiteral("10.1.2.3"), 100));
    EXPECT_EQ(asked, QStringLiteral("10.1.2.3"));
    CIcmpPing::SetProbe({});
}
