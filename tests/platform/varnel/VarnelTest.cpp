// The configuration library over a device played by two plain callbacks: objects in, structures
// out, saves laid over the device's object, range checks before anything is sent, and the
// device's refusal of an object that does not fit.
#include "Varnel.h"
#include "VarnelSchema.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A device: one object per command, the count of reads and writes.
struct FakeDevice {
    // Guards the members below while the callbacks run, since the library may call them from
    // several test threads at once. The tests touch the members directly only when no library call
    // is in progress.
    std::mutex mutex;
    // Raw bytes by command, not parsed objects, so a test can plant text that is no JSON. An empty
    // or absent entry makes Get serve the default object.
    std::map<int, QByteArray> objects;
    int reads = 0;
    int writes = 0;
    // When not 0, Get returns this value and leaves the buffer and the length alone; Set ignores
    // it.
    int failWith = 0;

    // Serves the stored text or, when there is none, the schema's default object, which is rebuilt
    // on each such read and not stored.
    static int Get(int command, int, void* buffer, int size, void* user, int* returned)
    {
        auto* self = static_cast<FakeDevice*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->reads;
        if (self->failWith)
            return self->failWith;
        QByteArray text = self->objects[command];
        if (text.isEmpty())
            text =
                QJsonDocument(varnel::DefaultObject(*varnel::SchemaForCommand(command))).toJson(QJsonDocument::Compact);
        *returned = static_cast<int>(text.size());
        if (text.size() > size)
            return VARNEL_ERR_TOO_SMALL;
        // No terminator is copied; the text ends where the returned length says.
        std::memcpy(buffer, text.constData(), static_cast<std::size_t>(text.size()));
        return 1;
    }
    // Replaces the command's whole object and merges nothing, so a member the sender leaves out is
    // gone afterwards.
    static int Set(int command, int, const void* buffer, int size, void* user)
    {
        auto* self = static_cast<FakeDevice*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->writes;
        self->objects[command] = QByteArray(static_cast<const char*>(buffer), size);
        return 1;
    }
    // Text that is empty or no JSON object gives an empty object. It takes the mutex, which is not
    // recursive, so it must not be called with the lock held.
    QJsonObject Object(int command)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return QJsonDocument::fromJson(objects[command]).object();
    }
};

// Gives each test a device of its own, registered under kKey with its address as the callbacks'
// user pointer. TearDown unregisters before the fixture destroys m_device, so the library never
// holds a dangling pointer.
class VarnelTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(Varnel_init(&FakeDevice::Get, &FakeDevice::Set, &m_device, kKey), 1); }
    void TearDown() override { Varnel_UnInit(kKey); }
    static constexpr int kKey = 17;
    FakeDevice m_device;
};

// The tests name the service by VARNEL_NET_NTP, but the device sees it under this command, so
// objects planted or read in FakeDevice use this key.
constexpr int kNtp = VARNEL_SERVICE_COMMAND_BASE + VARNEL_NET_NTP;

} // namespace

TEST_F(VarnelTest, ASaveLaysTheStructureOverTheDevicesObject)
{
    QJsonObject device = varnel::DefaultObject(*varnel::SchemaForCommand(kNtp));
    // Added beyond the default object, so a save that built its object from the structure alone
    // would lose it.
    device.insert(QStringLiteral("firmwareOnly"), 42);
    m_device.objects[kNtp] = QJsonDocument(device).toJson();

    CONFIG_NTP ntp{};
    ASSERT_EQ(Varnel_GetNetServiceConfigInfo(VARNEL_NET_NTP, &ntp, sizeof ntp, kKey), 1);
    EXPECT_STREQ(ntp.server, "pool.ntp.org");
    EXPECT_EQ(ntp.port, 123);
    ntp.timeZone = 8;
    ASSERT_EQ(Varnel_SaveNetServiceConfigInfo(VARNEL_NET_NTP, &ntp, sizeof ntp, kKey), 1);

    const QJsonObject saved = m_device.Object(kNtp);
    EXPECT_EQ(saved.value(QStringLiteral("firmwareOnly")).toInt(), 42);
    EXPECT_EQ(saved.value(QStringLiteral("timeZone")).toInt(), 8);
    EXPECT_EQ(saved.value(QStringLiteral("server")).toString(), QStringLiteral("pool.ntp.org"));
}

TEST_F(VarnelTest, OutOfRangeFieldsAndWrongSizesSendNothing)
{
    CONFIG_NTP ntp{};
    // Starts from values the device itself gave, so the one field a case spoils is the only reason
    // for a refusal.
    ASSERT_EQ(Varnel_GetNetServiceConfigInfo(VARNEL_NET_NTP, &ntp, sizeof ntp, kKey), 1);
    const struct {
        const char* what;
        void (*spoil)(CONFIG_NTP&);
    } cases[] = {
        {"time zone past the list", [](CONFIG_NTP& n) { n.timeZone = 33; }},
        {"negative port", [](CONFIG_NTP& n) { n.port = -1; }},
        {"port above 65535", [](CONFIG_NTP& n) { n.port = 70000; }},
        {"switch neither 0 nor 1", [](CONFIG_NTP& n) { n.enable = 2; }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one spoilt field from carrying over into the next.
        CONFIG_NTP spoilt = ntp;
        c.spoil(spoilt);
        EXPECT_EQ(Varnel_SaveNetServiceConfigInfo(VARNEL_NET_NTP, &spoilt, sizeof spoilt, kKey),
                  VARNEL_ERR_INVALID_ARGUMENT)
            << c.what;
    }
    EXPECT_EQ(Varnel_SaveNetServiceConfigInfo(VARNEL_NET_NTP, &ntp, sizeof ntp - 1, kKey), VARNEL_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(Varnel_GetNetServiceConfigInfo(VARNEL_NET_NTP, nullptr, sizeof ntp, kKey), VARNEL_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(Varnel_GetNetServiceConfigInfo(12345, &ntp, sizeof ntp, kKey), VARNEL_ERR_INVALID_ARGUMENT);
    // Covers the four spoilt saves and the one with a size a byte short: each was refused before
    // the device was written.
    EXPECT_EQ(m_device.writes, 0);
    EXPECT_EQ(Varnel_GetNetServiceConfigInfo(VARNEL_NET_NTP, &ntp, sizeof ntp, kKey + 1), VARNEL_ERR_NOT_REGISTERED);
}

TEST_F(VarnelTest, ADeviceObjectThatIsNoObjectOfTheStructureLeavesTheOutputAlone)
{
    // In order: no JSON at all, an array, a text for a number, a fraction for an integer, a number
    // out of range, and a number for a text.
    const char* const bad[] = {
        "not json", "[1, 2]", R"({"port": "123"})", R"({"port": 1.5})", R"({"timeZone": 99})", R"({"server": 7})",
    };
    for (const char* text : bad) {
        m_device.objects[kNtp] = text;
        CONFIG_NTP ntp;
        std::memset(&ntp, 0x5A, sizeof ntp);
        EXPECT_EQ(Varnel_GetNetServiceConfigInfo(VARNEL_NET_NTP, &ntp, sizeof ntp, kKey), VARNEL_ERR_PROTOCOL) << text;
        EXPECT_EQ(reinterpret_cast<unsigned char*>(&ntp)[0], 0x5A) << text;
    }
    m_device.failWith = 0;
    // With the planted text cleared the device would serve its valid default, so the failure set
    // next is the only thing wrong.
    m_device.objects[kNtp].clear();
    m_device.failWith = -11307;
    CONFIG_NTP ntp{};
    EXPECT_EQ(Varnel_GetNetServiceConfigInfo(VARNEL_NET_NTP, &ntp, sizeof ntp, kKey), -11307);
    // A save reads the device's object first, so the read's own code comes back from the save too.
    EXPECT_EQ(Varnel_SaveNetServiceConfigInfo(VARNEL_NET_NTP, &ntp, sizeof ntp, kKey), -11307);
    EXPECT_EQ(m_device.writes, 0) << "a save whose object could not be read sends nothing";
}

TEST_F(VarnelTest, TextsAreCutAtACharacterBoundaryAndTerminated)
{
    // 70 bytes of two-byte characters into a 68-byte field: 33 characters and the terminator.
    QJsonObject device = varnel::DefaultObject(*varnel::SchemaForCommand(kNtp));
    device.insert(QStringLiteral("server"), QString(35, QChar(0x00e9)));
    m_device.objects[kNtp] = QJsonDocument(device).toJson();
    CONFIG_NTP ntp;
    // The fill is not zero, so the terminator found below must have been written by the call.
    std::memset(&ntp, 0x5A, sizeof ntp);
    ASSERT_EQ(Varnel_GetNetServiceConfigInfo(VARNEL_NET_NTP, &ntp, sizeof ntp, kKey), 1);
    // One byte is kept for the terminator, which leaves 67. The 34th character would need bytes 67
    // and 68, so the text stops at 33 * 2 = 66.
    EXPECT_EQ(std::strlen(ntp.server), 66u);
    EXPECT_EQ(QString::fromUtf8(ntp.server), QString(33, QChar(0x00e9)));

    // A field the page filled to the last byte is read no further than the field.
    std::memset(ntp.server, 'a', sizeof ntp.server);
    ASSERT_EQ(Varnel_SaveNetServiceConfigInfo(VARNEL_NET_NTP, &ntp, sizeof ntp, kKey), 1);
    EXPECT_EQ(m_device.Object(kNtp).value(QStringLiteral("server")).toString(), QString(68, QLatin1Char('a')));
}

TEST_F(VarnelTest, AnObjectLargerThanTheFirstBufferIsAskedForAgainWhole)
{
    QJsonObject device = varnel::DefaultObject(*varnel::SchemaForCommand(kNtp));
    device.insert(QStringLiteral("padding"), QString(200000, QLatin1Char('x')));
    m_device.objects[kNtp] = QJsonDocument(device).toJson();
    CONFIG_NTP ntp{};
    EXPECT_EQ(Varnel_GetNetServiceConfigInfo(VARNEL_NET_NTP, &ntp, sizeof ntp, kKey), 1);
    // The first read is refused but reports the length, and the second brings a buffer that fits;
    // a third would mean the length went unused.
    EXPECT_EQ(m_device.reads, 2);
    EXPECT_EQ(ntp.port, 123);
}

TEST_F(VarnelTest, ProposedBitRatesRiseWithResolutionAndFrameRateAndEndInZero)
{
    // The vector owns the memory and encode is only a view of it. Fields the test does not set
    // stay 0.
    std::vector<unsigned char> block(sizeof(ENCODE_CONFIG_INFO), 0);
    auto* encode = reinterpret_cast<ENCODE_CONFIG_INFO*>(block.data());
    // Sets the three inputs on channel 2, stream 0 and returns the proposal, after checking that
    // one to seven rates stand before the first zero. Quality stays fixed, so two results differ
    // only by resolution or frame rate.
    auto propose = [&](int resolution, int frameRate) {
        ENCODE_STREAM_INFO& main = encode->channels[2].streams[0];
        main.resolution = resolution;
        main.frameRate = frameRate;
        main.quality = 4;
        int32_t words[32] = {};
        const int proposal = Varnel_GetCodeStreamValue(encode, 2, 0, words, kKey);
        int count = 0;
        while (count < 32 && words[count] > 0)
            ++count;
        EXPECT_GT(count, 0);
        EXPECT_LT(count, 8);
        return proposal;
    };
    // The two calls may run in either order; each sets all its inputs anew, so that does not
    // matter.
    EXPECT_LT(propose(3, 25), propose(14, 25)) << "CIF below 1080P";
    EXPECT_LT(propose(14, 10), propose(14, 25));
    EXPECT_EQ(propose(14, 25), propose(14, 25)) << "the same stream gets the same answer";
    int32_t words[32] = {};
    EXPECT_EQ(Varnel_GetCodeStreamValue(encode, 64, 0, words, kKey), VARNEL_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(Varnel_GetCodeStreamValue(encode, 0, 2, words, kKey), VARNEL_ERR_INVALID_ARGUMENT);
    SDK_VIDEO_FORMAT format{7, 14, 0, 4, 30, 0, 2, 0};
    // The same resolution and quality at 30 frames instead of 25, with no bit rate of its own,
    // must be proposed more.
    EXPECT_GT(Varnel_FrameChange(encode, 0, &format, 0, words, kKey), propose(14, 25));
}

// After a frame-rate change the list is the one the stream gets at its new rate, and the bit
// rate the stream had stays proposed while that list still offers it.
TEST_F(VarnelTest, AFrameRateChangeProposesTheStreamsBitRateWhileTheNewListOffersIt)
{
    std::vector<unsigned char> block(sizeof(ENCODE_CONFIG_INFO), 0);
    auto* encode = reinterpret_cast<ENCODE_CONFIG_INFO*>(block.data());
    ENCODE_STREAM_INFO& extra = encode->channels[3].streams[1];
    extra.resolution = 3;
    extra.frameRate = 8;
    extra.quality = 4;
    int32_t listed[32] = {};
    const int proposal = Varnel_GetCodeStreamValue(encode, 3, 1, listed, kKey);
    ASSERT_GT(listed[1], 0);
    // Were the second rate the proposal itself, the first case below could not tell a kept rate
    // from a proposed one.
    ASSERT_NE(listed[1], proposal);

    struct Case {
        const char* name;
        int bitRate, expected;
    } const cases[] = {
        {"an offered rate other than the proposal stays", listed[1], listed[1]},
        {"a rate the new list lacks gives way", listed[0] + 1, proposal},
        {"no rate: the proposal", 0, proposal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDK_VIDEO_FORMAT format{7, extra.resolution, 0, extra.quality, extra.frameRate, c.bitRate, 2, 0};
        int32_t words[32] = {};
        EXPECT_EQ(Varnel_FrameChange(encode, 3, &format, 1, words, kKey), c.expected);
        // Both arrays start zeroed and all 32 words are compared, so the end of the list must
        // match as well as its rates.
        EXPECT_TRUE(std::equal(words, words + 32, listed)) << "the list of the stream at its new rate";
    }
}

TEST_F(VarnelTest, TwoThreadsSaveAtOnce)
{
    std::atomic<int> failures{0};
    // Reading and saving are two separate calls, so the other thread may save in between. The test
    // asks only that each call succeeds and that the object left is a whole one.
    auto work = [&](int zone) {
        for (int i = 0; i < 50; ++i) {
            CONFIG_NTP ntp{};
            if (Varnel_GetNetServiceConfigInfo(VARNEL_NET_NTP, &ntp, sizeof ntp, kKey) != 1)
                ++failures;
            ntp.timeZone = zone;
            if (Varnel_SaveNetServiceConfigInfo(VARNEL_NET_NTP, &ntp, sizeof ntp, kKey) != 1)
                ++failures;
        }
    };
    std::thread a(work, 3);
    std::thread b(work, 5);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    // Whichever thread saved last decides the zone, so either value is right.
    const int zone = m_device.Object(kNtp).value(QStringLiteral("timeZone")).toInt();
    EXPECT_TRUE(zone == 3 || zone == 5);
}
