// Where the player's sound goes and where its microphone frames come from: the computer's
// default devices, nothing, or ends chosen in the environment (headless machines, tests):
//   RENDAX_AUDIO_INPUT=default|none|mute|tone:HZ   a sine tone instead of the microphone; mute
//                                  opens and never gives a frame
//   RENDAX_AUDIO_OUTPUT=default|none|missing|wav:DIR  each opened sound written to a WAV file
//                                  in DIR; none plays to nothing, missing is a computer
//                                  without sound output
// Anything else (or nothing) means the default device.
#ifndef RENDAX_CRENDAXAUDIOENDS_H
#define RENDAX_CRENDAXAUDIOENDS_H

#include "Rendax.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <memory>

struct SwrContext;
class QTimer;

struct RendaxAudioInput {
    enum Kind { Default, None, Tone, Mute } kind = Default;
    int hz = 0;
};
struct RendaxAudioOutput {
    enum Kind { Default, None, Missing, Wav } kind = Default;
    QString dir;
};

RendaxAudioInput ChosenAudioInput();
RendaxAudioOutput ChosenAudioOutput();

// 16-bit mono PCM into a WAV file; the header's sizes are right once it is closed.
class CWavWriter
{
public:
    // A new file in `dir`, null when it cannot be made.
    static std::unique_ptr<CWavWriter> Create(const QString& dir, int rate);
    ~CWavWriter();
    void Write(const int16_t* samples, size_t count);

private:
    CWavWriter() = default;
    std::FILE* m_file = nullptr;
    uint32_t m_dataBytes = 0;
};

// Hands captured audio on in frames of the asked length and format (mono, 8 or 16 bits, the
// asked rate), converting with libswresample when the source delivers another format.
class CCaptureFramer
{
public:
    CCaptureFramer(RendaxCaptureCallback callback, int bits, int rate, int frameLength, void* user);
    ~CCaptureFramer();
    CCaptureFramer(const CCaptureFramer&) = delete;
    CCaptureFramer& operator=(const CCaptureFramer&) = delete;

    // The format the source delivers; false when it cannot be converted.
    bool SetSourceFormat(const QAudioFormat& format);
    void Push(const char* data, qsizetype size);

private:
    void Emit();

    RendaxCaptureCallback m_callback;
    void* m_user;
    int m_bits;
    int m_rate;
    int m_frameLength;
    SwrContext* m_resampler = nullptr;
    int m_sourceBytesPerFrame = 0;
    QByteArray m_pending;
    QByteArray m_converted;
};

// A sine tone in place of the microphone, at the pace of real time. Lives on the player's
// audio thread.
class CToneSource : public QObject
{
public:
    CToneSource(int hz, RendaxCaptureCallback callback, int bits, int rate, int frameLength, void* user);
    ~CToneSource() override;

private:
    void Generate();

    CCaptureFramer m_framer;
    QTimer* m_timer;
    QElapsedTimer m_clock;
    double m_phase = 0;
    double m_step;
    int m_rate;
    int64_t m_made = 0;
};

#endif
