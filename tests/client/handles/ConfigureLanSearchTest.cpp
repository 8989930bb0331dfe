// The configuration handle's synchronous side against fake device connections of vendors 0,
// 1 and 3: how the search time and capacity are split, how the answers are merged, which
// records come back, and the address change of a device the search remembered.

#include "ContextTestSupport.h"

#include "exports/ClientLifecycle.h"
#include "handles/CConfigureHandle.h"
#include "devices/DeviceRecords.h"
#include "devices/ISocketInterFace.h"

#include <QNetworkInterface>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the LAN search and the address change against in-memory connections that record the search
// and address-change calls and answer from prepared records. The fixture logs a user in, installs
// one connection for each of vendors 0, 1 and 3 and keeps pointers to them. A test fills the
// records, searches, then reads back the calls, the merged list and the copies the client context
// remembers. An address change names its device by the key a search stored it under, so a search
// has to come first.
class FakeConnection : public ISocketInterFace
{
public:
    struct Call {
        // mode is -1 when the plain SearchDevice was called and the caller's mode when
        // SearchDeviceAsync was, so comparing it also shows which of the two was used.
        int limit, waitMs, mode;
        int room; // the count handed in
    };

    int ConnectDevice(Pelk_DeviceInfo&, Pelk_DeviceInfo&) override { return 0; }
    bool DisconnectDevice(int) override { return false; }
    int ConnectChanel(int, int, int, void*, StreamDataCallback, void*) override { return 0; }
    bool DisconnectChanel(int, int, int) override { return false; }
    bool MakeKeyFrame(int, int, int) override { return false; }
    int RebootDevice(int) override { return 0; }
    void SetMessageCallback(int, DeviceMessageCallback, ConnectionEventCallback, void*) override {}

    // As the ONVIF and dhnetsdk adapters do, the count handed in bounds the answer: no room,
    // no search.
    bool SearchDevice(Pelk_LanDeviceInfo* out, int capacity, int* count, int waitMs) override
    {
        // Read before Answer runs, because *count is input and output at once and Answer
        // overwrites it.
        const int room = *count;
        calls.push_back({capacity, waitMs, -1, room});
        // Capacity 170 with a count left at 0 yields false and no records, although the call is
        // still logged.
        return room > 0 && Answer(out, std::min(capacity, room), count);
    }
    bool SearchDeviceAsync(Pelk_LanDeviceInfo* out, int capacity, int* count, int waitMs, int mode) override
    {
        // Only the capacity bounds this answer; the incoming count is recorded but not obeyed,
        // unlike in SearchDevice.
        calls.push_back({capacity, waitMs, mode, *count});
        return Answer(out, capacity, count);
    }
    int ModifyDeviceIP(const LanIpChangeRequest& request) override
    {
        requests.push_back(request);
        return modifyResult;
    }

    std::vector<Pelk_LanDeviceInfo> records;
    std::vector<Call> calls;
    int reportedCount = -1; // a count to report instead of what was written
    std::vector<LanIpChangeRequest> requests;
    int modifyResult = 1;

private:
    bool Answer(Pelk_LanDeviceInfo* out, int capacity, int* count)
    {
        // The smaller number wins: 3 prepared records with a capacity of 2 write 2. Only the
        // reported count can go beyond that, through reportedCount.
        const int n = std::min(capacity, static_cast<int>(records.size()));
        std::copy(records.begin(), records.begin() + n, out);
        *count = reportedCount >= 0 ? reportedCount : n;
        return true;
    }
};

// Each text must fit its field together with its terminator, since strcpy checks nothing. The port
// keeps the value a new record has, which the address-change test later reads as 34567.
Pelk_LanDeviceInfo Record(int vendor, const char* ip, const char* mac, const char* serial)
{
    Pelk_LanDeviceInfo r;
    r.vendor = vendor;
    std::strcpy(r.ipAddress, ip);
    std::strcpy(r.mac, mac);
    std::strcpy(r.serialNumber, serial);
    std::strcpy(r.subnetMask, "255.255.255.0");
    std::strcpy(r.gateway, "192.168.1.1");
    return r;
}

class ConfigureLanSearch : public ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        ASSERT_EQ(Login("admin", "tovek"), 1);
        for (int vendor : {0, 1, 3}) {
            auto connection = std::make_unique<FakeConnection>();
            // The pointer has to be taken before the next line moves ownership away; it is good
            // only as long as the connection stays installed.
            m_fakes[vendor] = connection.get();
            ISocketInterFace::InstallSocketInterFace(vendor, std::move(connection));
        }
    }
    void TearDown() override
    {
        // The installed connections are static state, so they are taken out again before the base
        // teardown; Fake() must not be used after this.
        for (int vendor : {0, 1, 3})
            ISocketInterFace::InstallSocketInterFace(vendor, nullptr);
        ContextFixture::TearDown();
    }

    std::vector<Pelk_LanDeviceInfo> Search(int capacity, bool includeAdded = true, int mode = 0, int waitMs = 6000)
    {
        // A negative capacity gives an empty buffer, while count still carries the negative number
        // into the call.
        std::vector<Pelk_LanDeviceInfo> out(static_cast<std::size_t>(std::max(capacity, 0)));
        int count = capacity;
        ConfigureHandle()->SearchDevice(*ClientContext(), out.data(), &count, includeAdded, true, waitMs, mode);
        EXPECT_GE(count, 0);
        // The vector takes the size of the returned count, so a count above the capacity would
        // show up as a list that is too long.
        out.resize(static_cast<std::size_t>(std::max(count, 0)));
        return out;
    }

    FakeConnection& Fake(int vendor) { return *m_fakes[vendor]; }

    // Indexed by vendor number, so slot 2 stays null and Fake(2) would dereference a null pointer.
    FakeConnection* m_fakes[4] = {};
};

} // namespace

TEST_F(ConfigureLanSearch, TimeAndCapacityAreSplitBetweenTheProtocols)
{
    struct Case {
        int capacity, mode, waitMs;
        int makerLimit, makerWait;
        int otherLimit, otherWait; // 0: the other protocols are not asked
    };
    // In mode 0 the maker's protocol gets half of both, 1024 / 2 = 512 and 6000 / 2 = 3000 ms, and
    // each other protocol a sixth, 1024 / 6 = 170 and 1000 ms. A capacity of 5000 is first cut to
    // 4096, which gives 2048 and 682. Mode 1 leaves everything to the maker; mode 2 gives it the
    // full time but half the capacity.
    const Case cases[] = {
        {1024, 0, 6000, 512, 3000, 170, 1000},
        {1024, 1, 6000, 1024, 6000, 0, 0},
        {1024, 2, 6000, 512, 6000, 0, 0},
        {5000, 0, 6000, 2048, 3000, 682, 1000}, // counts as 4096
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " mode " << c.mode);
        // The connections live through all cases, so old calls have to go before the calls of this
        // case can be counted.
        for (int vendor : {0, 1, 3})
            Fake(vendor).calls.clear();
        Search(c.capacity, true, c.mode, c.waitMs);
        ASSERT_EQ(Fake(0).calls.size(), 1u);
        EXPECT_EQ(Fake(0).calls[0].limit, c.makerLimit);
        EXPECT_EQ(Fake(0).calls[0].waitMs, c.makerWait);
        EXPECT_EQ(Fake(0).calls[0].mode, c.mode);
        for (int vendor : {1, 3}) {
            SCOPED_TRACE(vendor);
            if (c.otherLimit == 0) {
                EXPECT_TRUE(Fake(vendor).calls.empty());
                continue;
            }
            ASSERT_EQ(Fake(vendor).calls.size(), 1u);
            EXPECT_EQ(Fake(vendor).calls[0].limit, c.otherLimit);
            // The count handed in must equal the limit: a search started with a count of 0 would
            // return nothing from these two vendors.
            EXPECT_EQ(Fake(vendor).calls[0].room, c.otherLimit);
            EXPECT_EQ(Fake(vendor).calls[0].waitMs, c.otherWait);
        }
    }
}

TEST_F(ConfigureLanSearch, NoCapacityAsksNobodyAndFindsNothing)
{
    // A record is ready, so a search that did go out would be seen in the result as well as in the
    // calls.
    Fake(0).records = {Record(0, "192.168.1.10", "00:11:22:33:44:01", "SERIALA")};
    for (int capacity : {0, -1, INT_MIN}) {
        SCOPED_TRACE(capacity);
        Pelk_LanDeviceInfo out;
        int count = capacity;
        EXPECT_EQ(Pelk_Client_SearchDevice(&out, &count, 1, 1000, 0), 0);
        EXPECT_EQ(count, 0);
    }
    // There is room for 4 here, so it is the missing buffer, and in the next call the missing
    // count, that ends the search.
    int count = 4;
    EXPECT_EQ(Pelk_Client_SearchDevice(nullptr, &count, 1, 1000, 0), 0);
    EXPECT_EQ(Pelk_Client_SearchDevice(nullptr, nullptr, 1, 1000, 0), 0);
    EXPECT_TRUE(Fake(0).calls.empty());
}

// The maker's A, B and C come first. ONVIF1 falls away because A holds its address, while ONVIF2
// shares B's MAC at a free address and replaces B. From vendor 3, the record at .30 has a MAC of
// its own and stays beside C, the one with A's MAC is dropped, the one with half a MAC and no
// serial number is dropped, and T4SERIAL stays. That leaves five.
TEST_F(ConfigureLanSearch, AnswersAreMergedByIdentityAndOrderedByAddress)
{
    Fake(0).records = {
        Record(0, "192.168.1.10", "00:11:22:33:44:01", "SERIALA"),
        Record(0, "192.168.1.20", "00:11:22:33:44:02", "SERIALB"),
        Record(0, "192.168.1.30", "00:11:22:33:44:03", "SERIALC"),
    };
    Fake(1).records = {
        Record(1, "192.168.1.10", "aa:bb:cc:dd:ee:01", "ONVIF1"), // the address of a maker's device
        Record(1, "192.168.1.21", "00:11:22:33:44:02", "ONVIF2"), // the MAC of a maker's device
    };
    Fake(3).records = {
        Record(3, "192.168.1.30", "00:11:22:33:44:09", ""),   // another device at a taken address
        Record(3, "192.168.1.99", "00:11:22:33:44:01", "T2"), // vendor 3 never replaces the maker
        Record(3, "192.168.1.50", "00:11:22:33", ""),         // no identity at all
        Record(3, "192.168.1.40", "xx", "T4SERIAL"),          // known by its serial number
    };
    const auto found = Search(60);
    std::vector<std::string> seen;
    for (const Pelk_LanDeviceInfo& r : found)
        seen.push_back(std::string(r.ipAddress) + " " + std::to_string(r.vendor) + " " + r.serialNumber);
    // One comparison of the whole list checks which records survive, which vendor won and the
    // order by address.
    EXPECT_EQ(seen,
              (std::vector<std::string>{
                  "192.168.1.10 0 SERIALA",
                  "192.168.1.21 1 ONVIF2",
                  "192.168.1.30 3 ", // inserted after the maker's record, shown before it
                  "192.168.1.30 0 SERIALC",
                  "192.168.1.40 3 T4SERIAL",
              }));

    // Each record is remembered under its key.
    Pelk_LanDeviceInfo remembered;
    CClientContext* context = ClientContext();
    // A vendor 0 key joins serial number and MAC. The other vendors' keys repeat the serial
    // number, or the MAC when the serial number is empty, as the next two lines show.
    EXPECT_TRUE(context->GetLanSearchResult(QStringLiteral("SERIALA_00:11:22:33:44:01"), remembered));
    EXPECT_TRUE(context->GetLanSearchResult(QStringLiteral("ONVIF2_ONVIF2"), remembered));
    EXPECT_TRUE(context->GetLanSearchResult(QStringLiteral("00:11:22:33:44:09_00:11:22:33:44:09"), remembered));
    // B was replaced during the merge, so its key was never stored.
    EXPECT_FALSE(context->GetLanSearchResult(QStringLiteral("SERIALB_00:11:22:33:44:02"), remembered));
}

TEST_F(ConfigureLanSearch, StoredDevicesAreLeftOutUnlessAskedForButStillRemembered)
{
    Pelk_DeviceInfo stored;
    std::strcpy(stored.Name, "stored");
    std::strcpy(stored.Address, "192.168.1.10");
    std::strcpy(stored.CloudID, "SERIALA");
    std::strcpy(stored.MAC, "00:11:22:33:44:01");
    stored.LoginType = 2;
    // The stored device agrees with the first record in address, serial number and MAC, so the
    // test does not tell which of them makes the match.
    ASSERT_GT(DeviceRules()->AddDevice(stored), 0);
    Fake(0).records = {
        Record(0, "192.168.1.10", "00:11:22:33:44:01", "SERIALA"),
        Record(0, "192.168.1.20", "00:11:22:33:44:02", "SERIALB"),
    };
    // An unusual port shows that the remembered copy really comes from this answer.
    Fake(0).records[0].port = 34999;

    auto found = Search(16, false);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0].serialNumber, "SERIALB");
    Pelk_LanDeviceInfo remembered;
    EXPECT_TRUE(ClientContext()->GetLanSearchResult(QStringLiteral("SERIALA_00:11:22:33:44:01"), remembered));
    EXPECT_EQ(remembered.port, 34999);

    found = Search(16, true);
    EXPECT_EQ(found.size(), 2u);
}

TEST_F(ConfigureLanSearch, RecordsAreReadWithinTheirFieldsAndCountsWithinTheirLimits)
{
    // Texts that fill their whole field, with no terminator.
    Pelk_LanDeviceInfo full = Record(0, "192.168.1.10", "", "");
    // Read as plain C strings, these fields would run on into whatever follows them, so each read
    // has to stop at the field's own size.
    std::memset(full.serialNumber, 'S', sizeof full.serialNumber);
    std::memset(full.mac, 'M', sizeof full.mac);
    std::memset(full.ipAddress, '9', sizeof full.ipAddress);
    Fake(0).records = {full};
    // An adapter that claims more records than it was allowed to write.
    Fake(1).records = {Record(1, "192.168.1.11", "aa:bb:cc:dd:ee:01", "ONVIF1")};
    // One record is written but 100000 are claimed; the result must still stay within the 12 that
    // were asked for.
    Fake(1).reportedCount = 100000;

    const auto found = Search(12);
    ASSERT_GE(found.size(), 1u);
    EXPECT_LE(found.size(), 12u);
    Pelk_LanDeviceInfo remembered;
    // The key holds exactly 64 and 32 characters, the sizes of the two fields, so one character
    // read too many would make the lookup miss.
    const QString key = QString(64, QLatin1Char('S')) + QLatin1Char('_') + QString(32, QLatin1Char('M'));
    EXPECT_TRUE(ClientContext()->GetLanSearchResult(key, remembered));
}

TEST_F(ConfigureLanSearch, AddressChangeSendsTheRequestAndKeepsTheNewAddress)
{
    Pelk_LanDeviceInfo device = Record(0, "192.168.1.10", "00:11:22:33:44:01", "SERIALA");
    std::strcpy(device.hostName, "cam");
    device.params[0] = 7;
    device.params[6] = 9;
    device.flag = 3;
    Fake(0).records = {device};
    // The search stores the device under its key; without it the address change below would find
    // nothing to change.
    ASSERT_EQ(Search(8).size(), 1u);
    const char* key = "SERIALA_00:11:22:33:44:01";

    EXPECT_EQ(Pelk_Client_ModifyIPWithoutLogin(key, "10.1.2.3", 34570, "255.255.0.0", "10.1.0.1", "admin", "secret"),
              1);
    ASSERT_EQ(Fake(0).requests.size(), 1u);
    const LanIpChangeRequest& sent = Fake(0).requests[0];
    // The request is checked at fixed byte offsets and not through its member names, so a moved or
    // resized field fails here.
    unsigned char bytes[sizeof(LanIpChangeRequest)];
    std::memcpy(bytes, &sent, sizeof bytes);
    const auto text = [&](std::size_t at) { return std::string(reinterpret_cast<const char*>(bytes + at)); };
    const auto integer = [&](std::size_t at) {
        int32_t v;
        std::memcpy(&v, bytes + at, sizeof v);
        return v;
    };
    // Host name, serial number, MAC, params and flag come from the remembered record; addresses,
    // port and login come from the call. The params are consecutive 4-byte integers, so params[0]
    // at 212 puts params[6] at 212 + 6 * 4 = 236.
    EXPECT_EQ(text(0), "cam");
    EXPECT_EQ(text(64), "10.1.2.3");
    EXPECT_EQ(text(80), "255.255.0.0");
    EXPECT_EQ(text(96), "10.1.0.1");
    EXPECT_EQ(text(112), "SERIALA");
    EXPECT_EQ(text(176), "00:11:22:33:44:01");
    EXPECT_EQ(integer(208), 34570);
    EXPECT_EQ(integer(212), 7);
    EXPECT_EQ(integer(236), 9);
    EXPECT_EQ(bytes[240], 3);
    EXPECT_EQ(text(424), "admin");
    EXPECT_EQ(text(488), "secret");
    EXPECT_EQ(integer(584), 1);
    // The PC's address comes from an interface that is up and not the loopback.
    const QString pcMac = QString::fromLatin1(text(552).c_str());
    // An empty address is accepted, so the test also passes on a machine with no usable interface.
    if (!pcMac.isEmpty()) {
        bool fromUsableInterface = false;
        for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces())
            fromUsableInterface |= nic.hardwareAddress() == pcMac && nic.flags().testFlag(QNetworkInterface::IsUp)
                && !nic.flags().testFlag(QNetworkInterface::IsLoopBack);
        EXPECT_TRUE(fromUsableInterface) << pcMac.toStdString();
    }

    // The remembered copy takes the new addresses; the port stays the one the device reported.
    Pelk_LanDeviceInfo remembered;
    // The old key still finds the device, because the key is built from serial number and MAC and
    // not from the address.
    ASSERT_TRUE(ClientContext()->GetLanSearchResult(QString::fromLatin1(key), remembered));
    EXPECT_STREQ(remembered.ipAddress, "10.1.2.3");
    EXPECT_STREQ(remembered.subnetMask, "255.255.0.0");
    EXPECT_STREQ(remembered.gateway, "10.1.0.1");
    EXPECT_EQ(remembered.port, 34567);

    // A refused change leaves the remembered copy as it was.
    Fake(0).modifyResult = -7;
    EXPECT_EQ(Pelk_Client_ModifyIPWithoutLogin(key, "10.9.9.9", 1, "255.0.0.0", "10.0.0.1", "admin", "guess"), -7);
    ASSERT_TRUE(ClientContext()->GetLanSearchResult(QString::fromLatin1(key), remembered));
    EXPECT_STREQ(remembered.ipAddress, "10.1.2.3");
}

TEST_F(ConfigureLanSearch, AddressChangeRefusesWhatIsNoAddressAndUnknownKeys)
{
    Fake(0).records = {Record(0, "192.168.1.10", "00:11:22:33:44:01", "SERIALA")};
    ASSERT_EQ(Search(8).size(), 1u);
    const char* key = "SERIALA_00:11:22:33:44:01";
    // The password lies at offset 488 and the next text at 552, which leaves 64 bytes: 63
    // characters and the terminator fit, 64 characters do not.
    const std::string longPassword(64, 'p');
    struct Case {
        const char* what;
        const char *key, *ip, *mask, *gateway, *user, *password;
        int expected;
    };
    const Case cases[] = {
        {"short address", key, "10.1.2", "255.0.0.0", "10.0.0.1", "admin", "pw", -1},
        {"IPv6 address", key, "::1", "255.0.0.0", "10.0.0.1", "admin", "pw", -1},
        {"five-part mask", key, "10.1.2.3", "255.255.0.0.0", "10.0.0.1", "admin", "pw", -1},
        {"name as gateway", key, "10.1.2.3", "255.0.0.0", "gateway", "admin", "pw", -1},
        {"null gateway", key, "10.1.2.3", "255.0.0.0", nullptr, "admin", "pw", -1},
        {"null key", nullptr, "10.1.2.3", "255.0.0.0", "10.0.0.1", "admin", "pw", -1},
        {"null password", key, "10.1.2.3", "255.0.0.0", "10.0.0.1", "admin", nullptr, -1},
        {"password too long", key, "10.1.2.3", "255.0.0.0", "10.0.0.1", "admin", longPassword.c_str(), -1},
        {"unknown key", "NOPE_00:00:00:00:00:01", "10.1.2.3", "255.0.0.0", "10.0.0.1", "admin", "pw", 0},
    };
    // Arguments that cannot be used give -1, while a well-formed request for a key no search has
    // stored gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(Pelk_Client_ModifyIPWithoutLogin(c.key, c.ip, 80, c.mask, c.gateway, c.user, c.password), c.expected)
            << c.what;
    // The requests are counted after all cases, so neither a bad argument nor the unknown key
    // reached the connection.
    EXPECT_TRUE(Fake(0).requests.empty());
}
