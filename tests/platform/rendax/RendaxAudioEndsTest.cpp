// The player's audio ends chosen in the environment: a tone in place of the microphone, at
// the asked format (converted when that is not the tone's own), nothing at all, and sound
// written to WAV files or dropped.
#include "Rendax.h"

#include "CCallbackRecorder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The address of this object is passed as the callback's user pointer, so it has to outlive the
// capture. `bits` must be set before the capture opens, because each frame is decoded by it.
struct Captured {
    CCallbackRecorder recorder;
    std::vector<int> sizes;
    std::vector<double> samples; // centred on 0, whatever the width
    int bits = 16;

    static void OnFrame(const char* data, int32_t size, void* user)
    {
        auto* captured = static_cast<Captured*>(user);
        captured->recorder.Note([&] {
            captured->sizes.push_back(size);
            if (captured->bits == 8) {
                // Eight-bit samples are unsigned with silence at 128, so byte 128 becomes 0 and
                // byte 0 becomes -128.
                for (int32_t i = 0; i < size; ++i)
                    captured->samples.push_back(static_cast<unsigned char>(data[i]) - 128.0);
            } else {
                // The bound `i + 1 < size` keeps the two-byte copy inside the frame if its size is
                // odd, and memcpy makes no demand on the alignment of `data`.
                for (int32_t i = 0; i + 1 < size; i += 2) {
                    int16_t sample;
                    std::memcpy(&sample, data + i, 2);
                    captured->samples.push_back(sample);
                }
            }
        });
    }
};

// Measures the pitch from the upward zero crossings: whole periods between the first and the last,
// divided by the time between them. At 8000 Hz, crossings at samples 8, 16 and 24 give 2 * 8000 /
// 16 = 1000. Fewer than two crossings span no period and give 0, which also avoids dividing by
// zero.
double Frequency(const std::vector<double>& samples, int rate)
{
    int first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (first < 0)
                first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++crossings;
        }
    }
    return crossings < 2 ? 0 : (crossings - 1) * static_cast<double>(rate) / (last - first);
}

class AudioEnds : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Rendax_CloseAudioCapture();
        // The environment belongs to the whole process, so a setting left here would carry over
        // into later tests.
        qunsetenv("RENDAX_AUDIO_INPUT");
        qunsetenv("RENDAX_AUDIO_OUTPUT");
    }
};

} // namespace

TEST_F(AudioEnds, ToneCaptureComesInFramesOfTheAskedFormat)
{
    qputenv("RENDAX_AUDIO_INPUT", "tone:1000");
    // Frame lengths are in bytes: 640 at 16 bits and 320 at 8 bits both hold 320 samples, 40 ms at
    // 8000 Hz.
    const struct Case {
        int bits, rate, frameLength;
    } cases[] = {{16, 8000, 640}, {8, 8000, 320}, {16, 16000, 1000}};
    for (const Case& c : cases) {
        Captured captured;
        captured.bits = c.bits;
        ASSERT_EQ(Rendax_OpenAudioCapture(&Captured::OnFrame, c.bits, c.rate, c.frameLength, &captured), 1);
        // Half a second of sound, about 500 periods of the tone.
        const size_t wanted = static_cast<size_t>(c.rate) / 2;
        ASSERT_TRUE(captured.recorder.WaitFor([&] { return captured.samples.size() >= wanted; }));
        ASSERT_EQ(Rendax_CloseAudioCapture(), 1);
        std::lock_guard<std::mutex> lock(captured.recorder.Mutex());
        for (int size : captured.sizes)
            EXPECT_EQ(size, c.frameLength) << c.bits << " bits " << c.rate << " Hz";
        // A tone made for 8000 Hz but delivered unconverted as 16000 Hz would measure 2000, far
        // outside the tolerance.
        EXPECT_NEAR(Frequency(captured.samples, c.rate), 1000.0, 20.0) << c.bits << " bits " << c.rate << " Hz";
    }
}

TEST_F(AudioEnds, NoMicrophoneMeansNoCapture)
{
    qputenv("RENDAX_AUDIO_INPUT", "none");
    Captured captured;
    EXPECT_EQ(Rendax_OpenAudioCapture(&Captured::OnFrame, 16, 8000, 640, &captured), 0);
    EXPECT_EQ(Rendax_GetLastError(RENDAX_CAPTURE_PORT), RENDAX_ERR_NO_AUDIO_DEVICE);
    // The refused open left nothing to close, hence 0.
    EXPECT_EQ(Rendax_CloseAudioCapture(), 0);
}

TEST_F(AudioEnds, SoundGoesToAWavFileOrNowhereOrIsRefusedWithoutAnOutput)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const int port = 499;
    for (const QByteArray& output : {QByteArray("none"), "wav:" + QFile::encodeName(folder.path())}) {
        qputenv("RENDAX_AUDIO_OUTPUT", output);
        ASSERT_EQ(Rendax_OpenStream(port, nullptr, 0, 1024000), 1);
        ASSERT_EQ(Rendax_Play(port, 0), 1);
        EXPECT_EQ(Rendax_PlaySound(port), 1) << output.constData();
        EXPECT_EQ(Rendax_StopSound(port), 1);
        EXPECT_EQ(Rendax_Stop(port), 1);
        EXPECT_EQ(Rendax_CloseStream(port), 1);
    }
    // A computer without sound output: the sound is refused and the port stays silent.
    qputenv("RENDAX_AUDIO_OUTPUT", "missing");
    ASSERT_EQ(Rendax_OpenStream(port, nullptr, 0, 1024000), 1);
    ASSERT_EQ(Rendax_Play(port, 0), 1);
    EXPECT_EQ(Rendax_PlaySound(port), 0);
    EXPECT_EQ(Rendax_GetLastError(port), RENDAX_ERR_NO_AUDIO_DEVICE);
    // Stopping succeeds even though no sound was started.
    EXPECT_EQ(Rendax_StopSound(port), 1);
    EXPECT_EQ(Rendax_CloseStream(port), 1);
    // The sound that was opened with a folder left one (empty) WAV file there.
    const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.wav")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // No stream data was fed, so the file holds just the 44 bytes of a plain PCM WAV header: 12 +
    // 24 + 8.
    EXPECT_EQ(QFileInfo(folder.filePath(files.front())).size(), 44);
}
