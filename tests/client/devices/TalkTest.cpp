// Two-way talk through the library on a headless machine: the microphone is a 1 kHz tone and
// the device's sound goes to a WAV file. The simulated device echoes what it hears, so the
// file must hold the tone again. One talk at a time; devices that carry no talk, and a
// computer without a microphone, are refused without anything left running.
#include "DevControlFixture.h"

#include "handles/CClientContext.h"
#include "handles/CDeviceRules.h"

#include "WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

namespace {

// Frames and bytes the simulator heard, and the start of the last frame.
struct Heard {
    int frames = 0;
    qint64 bytes = 0;
    QString head;
};

Heard TalkHeard(CDeviceSimulator& sim)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^ok (\\d+) (\\d+) ?(.*)$")).match(sim.Control(QStringLiteral("talk")));
    Heard heard;
    if (match.hasMatch()) {
        heard.frames = match.captured(1).toInt();
        heard.bytes = match.captured(2).toLongLong();
        heard.head = match.captured(3);
    }
    return heard;
}

// The samples of a 16-bit mono WAV file.
std::vector<int16_t> WavSamples(const QString& path, int& rate)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(36, 4) != "data")
        return {};
    std::memcpy(&rate, bytes.constData() + 24, 4);
    uint32_t size = 0;
    std::memcpy(&size, bytes.constData() + 40, 4);
    size = std::min<uint32_t>(size, static_cast<uint32_t>(bytes.size() - 44));
    std::vector<int16_t> samples(size / 2);
    std::memcpy(samples.data(), bytes.constData() + 44, samples.size() * 2);
    return samples;
}

// The main frequency of a stretch of sound, from its rising zero crossings.
double Frequency(const std::vector<int16_t>& samples, int rate)
{
    int first = -1;
    int last = -1;
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (first < 0)
                first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++crossings;
        }
    }
    if (crossings < 2 || rate <= 0)
        return 0;
    return (crossings - 1) * static_cast<double>(rate) / (last - first);
}

class Talk : public DevControlFixture
{
protected:
    static void SetUpTestSuite()
    {
        // The player's audio thread needs an application; tests of this program make one.
        static int argc = 1;
        static char name[] = "devices_TalkTest";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            static QCoreApplication app(argc, argv);
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_sound.isValid());
        qputenv("RENDAX_AUDIO_INPUT", "tone:1000");
        qputenv("RENDAX_AUDIO_OUTPUT", ("wav:" + m_sound.path()).toUtf8());
        CDeviceSimulator::Options options;
        options.portOptions << QStringLiteral("--hcnet-port");
        StartWith(options);
        m_hcPort = m_sim.OptionPort(QStringLiteral("--hcnet-port"));
        // The client keeps one device per address: the second device has a loopback address of
        // its own.
        CDeviceSimulator::Options second;
        second.extra << QStringLiteral("--address") << QStringLiteral("127.0.0.2");
        ASSERT_TRUE(m_second.Start(second)) << m_second.Output().toStdString();
    }
    void TearDown() override
    {
        DevControlFixture::TearDown();
        m_second.Stop();
        qunsetenv("RENDAX_AUDIO_INPUT");
        qunsetenv("RENDAX_AUDIO_OUTPUT");
    }
    // Waits until the device-control module has handled everything asked before: a clock
    // synchronisation is answered in the order of the requests.
    void Settle(int device)
    {
        const int before = m_log.Count(1, 9, device);
        ASSERT_EQ(Pelk_Client_SycDeviceTime(device), 1);
        ASSERT_NE(m_log.WaitFor(1, 9, device, before + 1), -1000);
    }
    QString WavFile() const
    {
        const QStringList files = QDir(m_sound.path()).entryList({QStringLiteral("*.wav")}, QDir::Files);
        return files.isEmpty() ? QString() : m_sound.path() + QLatin1Char('/') + files.front();
    }

    QTemporaryDir m_sound;
    CDeviceSimulator m_second;
    int m_hcPort = 0;
};

} // namespace

TEST_F(Talk, TheMicrophoneReachesTheDeviceAndItsEchoIsPlayed)
{
    const int device = AddLoggedInDevice();
    ASSERT_GT(device, 0);
    ASSERT_EQ(Pelk_Client_StartTalk(device), 1);
    ASSERT_EQ(m_log.WaitFor(1, 5, device), 0);
    // Two seconds of tone, each 40 ms an A-law frame of 320 bytes behind its 8-byte header.
    ASSERT_TRUE(waitUntil([&] { return TalkHeard(m_sim).frames >= 50; }, 30000));
    ASSERT_EQ(Pelk_Client_StopTalk(device), 1);
    ASSERT_EQ(m_log.WaitFor(1, 6, device), 0);
    const Heard heard = TalkHeard(m_sim);
    EXPECT_EQ(heard.bytes, qint64(heard.frames) * 328);
    EXPECT_EQ(heard.head, QStringLiteral("00 00 01 fa 0e 02 40 01"));

    int rate = 0;
    const std::vector<int16_t> samples = WavSamples(WavFile(), rate);
    ASSERT_EQ(rate, 8000);
    ASSERT_GE(samples.size(), 8000u) << "the echo should hold at least a second of sound";
    EXPECT_NEAR(Frequency(samples, rate), 1000.0, 20.0);

    // Stopped: the microphone is free for the next talk.
    ASSERT_EQ(Pelk_Client_StartTalk(device), 1);
    EXPECT_EQ(m_log.WaitFor(1, 5, device, 2), 0);
    ASSERT_EQ(Pelk_Client_StopTalk(device), 1);
    EXPECT_EQ(m_log.WaitFor(1, 6, device, 2), 0);
}

TEST_F(Talk, OneTalkAtATime)
{
    const int first = AddLoggedInDevice();
    const int second = AddLoggedInDevice("admin", m_second.Port(), "127.0.0.2");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_EQ(Pelk_Client_StartTalk(first), 1);
    ASSERT_EQ(m_log.WaitFor(1, 5, first), 0);
    ASSERT_EQ(Pelk_Client_StartTalk(second), 1);
    Settle(second);
    EXPECT_EQ(m_log.Count(1, 5, second), 0);
    EXPECT_EQ(TalkHeard(m_second).frames, 0);
    // The first talk still runs.
    const int frames = TalkHeard(m_sim).frames;
    EXPECT_TRUE(waitUntil([&] { return TalkHeard(m_sim).frames > frames; }));
    ASSERT_EQ(Pelk_Client_StopTalk(first), 1);
    EXPECT_EQ(m_log.WaitFor(1, 6, first), 0);
}

TEST_F(Talk, ARemovedDeviceStillEndsItsTalk)
{
    const int removed = AddLoggedInDevice();
    const int other = AddLoggedInDevice("admin", m_second.Port(), "127.0.0.2");
    ASSERT_GT(removed, 0);
    ASSERT_GT(other, 0);
    ASSERT_EQ(Pelk_Client_StartTalk(removed), 1);
    ASSERT_EQ(m_log.WaitFor(1, 5, removed), 0);
    ASSERT_GE(Pelk_Client_RemoveDevice(removed), 0);
    EXPECT_EQ(m_log.WaitFor(1, 6, removed), 0);
    // The microphone was given back.
    ASSERT_EQ(Pelk_Client_StartTalk(other), 1);
    EXPECT_EQ(m_log.WaitFor(1, 5, other), 0);
    ASSERT_EQ(Pelk_Client_StopTalk(other), 1);
    EXPECT_EQ(m_log.WaitFor(1, 6, other), 0);
}

TEST_F(Talk, WithoutAMicrophoneNothingStarts)
{
    qputenv("RENDAX_AUDIO_INPUT", "none");
    const int device = AddLoggedInDevice();
    ASSERT_GT(device, 0);
    ASSERT_EQ(Pelk_Client_StartTalk(device), 1);
    Settle(device);
    EXPECT_EQ(m_log.Count(1, 5, device), 0);
    EXPECT_EQ(TalkHeard(m_sim).frames, 0);
    EXPECT_TRUE(WavFile().isEmpty());
    // Stopping what never started is no talk stopped.
    ASSERT_EQ(Pelk_Client_StopTalk(device), 1);
    Settle(device);
    EXPECT_EQ(m_log.Count(1, 6, device), 0);
}

TEST_F(Talk, AnotherVendorsDeviceIsRefusedAndItsLossIsReported)
{
    // The simulated device, logged in as a vendor-2 device.
    Pelk_DeviceInfo record;
    std::strcpy(record.Name, "Vendor 2");
    std::strcpy(record.Address, "127.0.0.1");
    std::strcpy(record.Password, "admin");
    record.Port = m_hcPort;
    record.Vendor = 2;
    const int device = DeviceRules()->AddDevice(record);
    ASSERT_GT(device, 0);
    ASSERT_EQ(m_log.WaitFor(1, 3, device), 1);

    ASSERT_EQ(Pelk_Client_StartTalk(device), 1);
    Settle(device);
    EXPECT_EQ(m_log.Count(1, 5, device), 0);
    EXPECT_EQ(TalkHeard(m_sim).frames, 0);

    ASSERT_EQ(m_sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    EXPECT_NE(m_log.WaitFor(1, 4, device), -1000);
}

// The start answers "yes" at once, so a refusal must come back on its own: without it the
// caller takes the talk as running while the device hears nothing.
TEST_F(Talk, ARefusedStartIsReportedWithItsReason)
{
    const int device = AddLoggedInDevice();
    const int other = AddLoggedInDevice("admin", m_second.Port(), "127.0.0.2");
    ASSERT_GT(device, 0);
    ASSERT_GT(other, 0);

    qputenv("RENDAX_AUDIO_INPUT", "none");
    ASSERT_EQ(Pelk_Client_StartTalk(device), 1);
    EXPECT_EQ(m_log.WaitFor(1, 15, device), PELK_ERR_NO_AUDIO_INPUT);
    EXPECT_EQ(m_log.Count(1, 5, device), 0);
    EXPECT_EQ(TalkHeard(m_sim).frames, 0);

    // With a microphone the same device starts; the microphone is then busy for the other.
    qputenv("RENDAX_AUDIO_INPUT", "tone:1000");
    ASSERT_EQ(Pelk_Client_StartTalk(device), 1);
    ASSERT_EQ(m_log.WaitFor(1, 5, device), 0);
    ASSERT_EQ(Pelk_Client_StartTalk(other), 1);
    EXPECT_NE(m_log.WaitFor(1, 15, other), -1000);
    EXPECT_EQ(m_log.Count(1, 5, other), 0);
    EXPECT_EQ(m_log.Count(1, 15, device), 1);
    ASSERT_EQ(Pelk_Client_StopTalk(device), 1);
    EXPECT_EQ(m_log.WaitFor(1, 6, device), 0);
}

// Sound going out is reported at the first frame and then once a second (every 25th frame of
// 40 ms), so the caller can tell a talk whose microphone gives nothing; a microphone that opens
// and stays silent starts a talk that reports none.
TEST_F(Talk, SoundGoingOutIsReportedAndAMutedMicrophoneReportsNone)
{
    const int device = AddLoggedInDevice();
    ASSERT_GT(device, 0);
    ASSERT_EQ(Pelk_Client_StartTalk(device), 1);
    ASSERT_EQ(m_log.WaitFor(1, 5, device), 0);
    EXPECT_EQ(m_log.WaitFor(1, 16, device), 1);
    EXPECT_EQ(m_log.WaitFor(1, 16, device, 2), 26);
    ASSERT_EQ(Pelk_Client_StopTalk(device), 1);
    ASSERT_EQ(m_log.WaitFor(1, 6, device), 0);
    Settle(device);
    const int reports = m_log.Count(1, 16, device);

    qputenv("RENDAX_AUDIO_INPUT", "mute");
    const int heardBefore = TalkHeard(m_sim).frames;
    ASSERT_EQ(Pelk_Client_StartTalk(device), 1);
    ASSERT_EQ(m_log.WaitFor(1, 5, device, 2), 0);
    Settle(device);
    EXPECT_EQ(m_log.Count(1, 16, device), reports);
    EXPECT_EQ(TalkHeard(m_sim).frames, heardBefore);
    ASSERT_EQ(Pelk_Client_StopTalk(device), 1);
    EXPECT_EQ(m_log.WaitFor(1, 6, device, 2), 0);
}
