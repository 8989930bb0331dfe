/*
 * Searches for simulated devices, both into a buffer and through a callback, and changes a
 * device's address without a login. Searches are pointed at the simulator on the loopback address
 * by a setting that outlives the call, so it is cleared again after use. A single search may miss
 * a slow answer; the tests therefore repeat it until enough records came and judge only the last
 * attempt.
 */
#include "QuorilTestSupport.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {

// A search listens for its whole window, and on a slow machine an answer may come after it
// ends: search again until `wanted` records came, as often as a broken test may take.
std::vector<QuorilLanRecord> SearchFor(int capacity, size_t wanted)
{
    std::vector<QuorilLanRecord> records;
    // Forty attempts of 500 ms bound the search at about 20 seconds, after which the caller gets
    // whatever the last attempt found.
    for (int attempt = 0; attempt < 40 && records.size() < wanted; ++attempt) {
        std::vector<char> buffer(static_cast<size_t>(capacity) * sizeof(QuorilLanRecord));
        int returned = 0;
        EXPECT_EQ(Quoril_SearchDevice(buffer.data(), static_cast<int>(buffer.size()), &returned, 500), 1);
        // The call returns a number of bytes, not of records. Resizing to this attempt's count
        // drops what an earlier attempt found, so a device is not counted twice across attempts.
        records.resize(static_cast<size_t>(returned) / sizeof(QuorilLanRecord));
        std::memcpy(records.data(), buffer.data(), records.size() * sizeof(QuorilLanRecord));
    }
    return records;
}

class QuorilLanSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        EnsureQuorilInitialised();
        CDeviceSimulator::Options options;
        options.devices = 2;
        ASSERT_TRUE(m_sim.Start(options)) << m_sim.Output().toStdString();
        Quoril_SetSearchTarget("127.0.0.1", m_sim.SearchPort());
    }
    void TearDown() override { Quoril_SetSearchTarget(nullptr, 0); }

    // The simulator runs two devices.
    std::vector<QuorilLanRecord> Search(int capacity)
    {
        // A capacity below 2 can never yield both devices, so the wanted number is capped;
        // otherwise Search(1) would use up all forty attempts.
        return SearchFor(capacity, static_cast<size_t>(std::min(capacity, 2)));
    }

    CDeviceSimulator m_sim;
};

// Copies the records handed to the search callback. The test reads the list as soon as the search
// call returns, without a lock or a wait, so it counts on the callbacks having run by then.
struct AsyncLog {
    std::vector<QuorilLanRecord> records;
    static void OnDevice(const QuorilLanRecord* record, void* user)
    {
        static_cast<AsyncLog*>(user)->records.push_back(*record);
    }
};

QuorilNetConfig ChangeFor(const QuorilLanRecord& record, const char* password)
{
    QuorilNetConfig change{};
    std::memcpy(change.hostName, record.hostName, sizeof change.hostName);
    const unsigned char address[4] = {127, 0, 0, 9};
    std::memcpy(change.address, address, 4);
    std::memcpy(change.mask, record.mask, 4);
    std::memcpy(change.gateway, record.gateway, 4);
    std::memcpy(change.mac, record.mac, sizeof change.mac);
    change.port = record.port;
    std::strcpy(change.userName, "admin");
    std::strcpy(change.password, password);
    change.value = 1;
    return change;
}

} // namespace

TEST_F(QuorilLanSearch, FindsEveryDeviceOnceAndRespectsTheBuffer)
{
    const auto records = Search(10);
    ASSERT_EQ(records.size(), 2u);
    std::set<int> ports;
    for (const QuorilLanRecord& record : records) {
        ports.insert(record.port);
        EXPECT_EQ(record.address[0], 127);
        EXPECT_EQ(std::strlen(record.mac), 17u);
        EXPECT_GT(std::strlen(record.serialNumber), 0u);
    }
    // With exactly two records, a set holding both ports shows that each device came once; a
    // duplicate would leave one port out.
    EXPECT_EQ(ports, (std::set<int>{m_sim.Port(0), m_sim.Port(1)}));
    EXPECT_EQ(Search(1).size(), 1u);

    AsyncLog log;
    for (int attempt = 0; attempt < 40 && log.records.size() < 2; ++attempt) {
        // Without clearing, two attempts that each found the same single device would add up to
        // two records.
        log.records.clear();
        EXPECT_EQ(Quoril_SearchDeviceAsync(&AsyncLog::OnDevice, &log, 500), 1);
    }
    EXPECT_EQ(log.records.size(), 2u);

    int returned = 0;
    char tiny[399];
    // A buffer of 399 bytes is refused outright instead of giving a successful search with no
    // records.
    EXPECT_EQ(Quoril_SearchDevice(tiny, sizeof tiny, &returned, 100), QUORIL_ERR_INVALID_ARGUMENT);
}

TEST(QuorilLanSearchSerial, DeviceWithoutSerialReportsAnEmptyOne)
{
    REQUIRE_SIMULATOR();
    EnsureQuorilInitialised();
    CDeviceSimulator sim;
    CDeviceSimulator::Options options;
    options.records = 0;
    options.extra << QStringLiteral("--no-serial");
    ASSERT_TRUE(sim.Start(options));
    Quoril_SetSearchTarget("127.0.0.1", sim.SearchPort());
    const std::vector<QuorilLanRecord> records = SearchFor(4, 1);
    // The target is cleared before the assertions, so a failure below cannot leave it set for
    // later tests.
    Quoril_SetSearchTarget(nullptr, 0);
    ASSERT_EQ(records.size(), 1u);
    const QuorilLanRecord& record = records[0];
    EXPECT_EQ(record.serialNumber[0], 0);
    EXPECT_EQ(std::strlen(record.mac), 17u);
    CScopedLogin login(sim.Port());
    ASSERT_GT(login.Handle(), 0);
    EXPECT_EQ(login.Info().serialNumber[0], 0);
}

TEST_F(QuorilLanSearch, AddressChangeNeedsTheRightPassword)
{
    const auto records = Search(10);
    ASSERT_FALSE(records.empty());
    // The wrong password is tried first, while the device still has its old address.
    const QuorilNetConfig wrong = ChangeFor(records[0], "guess");
    EXPECT_EQ(Quoril_SetConfigWithoutLogin(QUORIL_COMMAND_NET_CONFIG, -1, &wrong, sizeof wrong, 30000),
              QUORIL_ERR_NET_CONFIG_REFUSED);
    const QuorilNetConfig right = ChangeFor(records[0], "admin");
    EXPECT_EQ(Quoril_SetConfigWithoutLogin(QUORIL_COMMAND_NET_CONFIG, -1, &right, sizeof right, 30000), 1);
    bool changed = false;
    for (const QuorilLanRecord& record : Search(10)) {
        // The device is recognised by its MAC because its address is what has just changed; only
        // the last byte, 9, is compared.
        if (std::strcmp(record.mac, records[0].mac) == 0)
            changed = record.address[3] == 9;
    }
    EXPECT_TRUE(changed);

    QuorilNetConfig unknown = right;
    std::strcpy(unknown.mac, "00:00:00:00:00:00");
    // No device has this MAC, so none answers and the call ends in a timeout, not a refusal. The
    // limit is therefore a short 300 ms.
    EXPECT_EQ(Quoril_SetConfigWithoutLogin(QUORIL_COMMAND_NET_CONFIG, -1, &unknown, sizeof unknown, 300),
              QUORIL_ERR_TIMEOUT);
    EXPECT_EQ(Quoril_SetConfigWithoutLogin(21, -1, &right, sizeof right, 300), QUORIL_ERR_NOT_SUPPORTED);
    // The structure is the valid one from above; only the stated length of 399 is wrong.
    EXPECT_EQ(Quoril_SetConfigWithoutLogin(QUORIL_COMMAND_NET_CONFIG, -1, &right, 399, 300),
              QUORIL_ERR_INVALID_ARGUMENT);
}
