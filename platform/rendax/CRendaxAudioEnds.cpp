/*
 * Reads the environment's choice of sound ends and supplies the ends themselves: a WAV writer for
 * played sound and a sine source for captured sound. Captured bytes enter a framer through Push,
 * are converted by libswresample if the source format differs, gather in m_pending and leave
 * through the callback in frames of one fixed length. The tone source owns such a framer and
 * drives it from a timer. SetSourceFormat has to succeed before the first Push, since Push takes
 * the absence of a resampler to mean that no conversion is needed.
 */
#include "CRendaxAudioEnds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {

constexpr int kToneTickMs = 10;
// Half of full scale, so no sample goes beyond 16384 and the cast to int16_t cannot overflow.
constexpr double kToneAmplitude = 0.5 * 32767;
// A converter takes this much source audio at most per push; more is cut.
constexpr qsizetype kMaxPush = 1 << 20;

QString Environment(const char* name)
{
    return qEnvironmentVariable(name).trimmed();
}

// Lowest byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
void PutU32(unsigned char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void PutU16(unsigned char* at, uint16_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

// Packed formats, because Push hands swr_convert a single plane. An unknown format becomes
// AV_SAMPLE_FMT_NONE, which SetSourceFormat refuses.
AVSampleFormat AvFormat(QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8:
        return AV_SAMPLE_FMT_U8;
    case QAudioFormat::Int16:
        return AV_SAMPLE_FMT_S16;
    case QAudioFormat::Int32:
        return AV_SAMPLE_FMT_S32;
    case QAudioFormat::Float:
        return AV_SAMPLE_FMT_FLT;
    default:
        return AV_SAMPLE_FMT_NONE;
    }
}

} // namespace

RendaxAudioInput ChosenAudioInput()
{
    const QString value = Environment("RENDAX_AUDIO_INPUT");
    RendaxAudioInput input;
    if (value == QLatin1String("none")) {
        input.kind = RendaxAudioInput::None;
    } else if (value == QLatin1String("mute")) {
        input.kind = RendaxAudioInput::Mute;
    } else if (value.startsWith(QLatin1String("tone:"))) {
        // A frequency outside 1 to 23999, or one that is no number, leaves the kind at Default:
        // "tone:440" gives 440 Hz, "tone:0" and "tone:abc" the default device.
        bool ok = false;
        const int hz = value.mid(5).toInt(&ok);
        if (ok && hz > 0 && hz < 24000) {
            input.kind = RendaxAudioInput::Tone;
            input.hz = hz;
        }
    }
    return input;
}

RendaxAudioOutput ChosenAudioOutput()
{
    const QString value = Environment("RENDAX_AUDIO_OUTPUT");
    RendaxAudioOutput output;
    if (value == QLatin1String("none")) {
        output.kind = RendaxAudioOutput::None;
    } else if (value == QLatin1String("missing")) {
        output.kind = RendaxAudioOutput::Missing;
    } else if (value.startsWith(QLatin1String("wav:")) && value.size() > 4) {
        // The size check lets a bare "wav:" fall through to the default device, so dir holds at
        // least one character here.
        output.kind = RendaxAudioOutput::Wav;
        output.dir = value.mid(4);
    }
    return output;
}

// ---- WAV

std::unique_ptr<CWavWriter> CWavWriter::Create(const QString& dir, int rate)
{
    // Shared by all writers, so two sounds opened by one process get different names; the process
    // id keeps apart processes that write to the same folder.
    static std::atomic<int> counter{0};
    if (!QDir().mkpath(dir))
        return nullptr;
    const QString name =
        QStringLiteral("%1/sound-%2-%3.wav").arg(dir).arg(QCoreApplication::applicationPid()).arg(++counter);
    std::unique_ptr<CWavWriter> writer(new CWavWriter);
    writer->m_file = std::fopen(QFile::encodeName(name).constData(), "wb");
    if (!writer->m_file)
        return nullptr;
    // A mono 16-bit sample takes two bytes, hence the block size of 2 and a byte rate of twice the
    // sample rate (8000 Hz gives 16000). The two size fields stand for a file without sound until
    // the destructor fills them in.
    unsigned char header[44] = {};
    std::memcpy(header, "RIFF", 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutU32(header + 16, 16);
    PutU16(header + 20, 1); // PCM
    PutU16(header + 22, 1); // mono
    PutU32(header + 24, static_cast<uint32_t>(rate));
    PutU32(header + 28, static_cast<uint32_t>(rate) * 2);
    PutU16(header + 32, 2);
    PutU16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    PutU32(header + 4, 36);
    if (std::fwrite(header, 1, sizeof header, writer->m_file) != sizeof header)
        return nullptr;
    return writer;
}

CWavWriter::~CWavWriter()
{
    if (!m_file)
        return;
    // The RIFF size leaves out the first 8 bytes of the file, so it is the 36 header bytes behind
    // them plus the sound: 8000 samples make 16000 data bytes and a RIFF size of 16036.
    unsigned char size[4];
    if (std::fseek(m_file, 4, SEEK_SET) == 0) {
        PutU32(size, 36 + m_dataBytes);
        std::fwrite(size, 1, 4, m_file);
    }
    if (std::fseek(m_file, 40, SEEK_SET) == 0) {
        PutU32(size, m_dataBytes);
        std::fwrite(size, 1, 4, m_file);
    }
    std::fclose(m_file);
}

void CWavWriter::Write(const int16_t* samples, size_t count)
{
    // Little-endian on every machine this runs on, as WAV wants it.
    const size_t written = std::fwrite(samples, sizeof(int16_t), count, m_file);
    // Counts what fwrite took and not what was asked for, so that the header matches the file
    // after a short write too.
    m_dataBytes += static_cast<uint32_t>(written * sizeof(int16_t));
}

// ---- capture frames

CCaptureFramer::CCaptureFramer(RendaxCaptureCallback callback, int bits, int rate, int frameLength, void* user)
    : m_callback(callback), m_user(user), m_bits(bits), m_rate(rate), m_frameLength(frameLength)
{
}

CCaptureFramer::~CCaptureFramer()
{
    swr_free(&m_resampler);
}

bool CCaptureFramer::SetSourceFormat(const QAudioFormat& format)
{
    swr_free(&m_resampler);
    const AVSampleFormat wanted = m_bits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    const AVSampleFormat given = AvFormat(format.sampleFormat());
    const int channels = format.channelCount();
    if (given == AV_SAMPLE_FMT_NONE || channels <= 0 || format.sampleRate() <= 0)
        return false;
    m_sourceBytesPerFrame = format.bytesPerFrame();
    // Nothing to convert: without a resampler Push appends the source's bytes as they are.
    if (given == wanted && channels == 1 && format.sampleRate() == m_rate)
        return true;
    AVChannelLayout in;
    AVChannelLayout out;
    av_channel_layout_default(&in, channels);
    av_channel_layout_default(&out, 1);
    const int made =
        swr_alloc_set_opts2(&m_resampler, &out, wanted, m_rate, &in, given, format.sampleRate(), 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (made < 0 || swr_init(m_resampler) < 0) {
        swr_free(&m_resampler);
        return false;
    }
    return true;
}

void CCaptureFramer::Push(const char* data, qsizetype size)
{
    if (!data || size <= 0)
        return;
    size = std::min(size, kMaxPush);
    if (!m_resampler) {
        m_pending.append(data, size);
        Emit();
        return;
    }
    const int inSamples = m_sourceBytesPerFrame > 0 ? static_cast<int>(size / m_sourceBytesPerFrame) : 0;
    if (inSamples <= 0)
        return;
    // An upper bound that also counts what the resampler still holds from earlier pushes.
    // swr_convert may give fewer samples, and just those are appended.
    const int outSamples = swr_get_out_samples(m_resampler, inSamples);
    if (outSamples <= 0)
        return;
    m_converted.resize(static_cast<qsizetype>(outSamples) * (m_bits / 8));
    auto* out = reinterpret_cast<uint8_t*>(m_converted.data());
    const auto* in = reinterpret_cast<const uint8_t*>(data);
    const int got = swr_convert(m_resampler, &out, outSamples, &in, inSamples);
    if (got <= 0)
        return;
    m_pending.append(m_converted.constData(), static_cast<qsizetype>(got) * (m_bits / 8));
    Emit();
}

void CCaptureFramer::Emit()
{
    // m_frameLength counts bytes and must be above zero, or the loop would not end. With 320 bytes
    // a frame and 700 pending, two frames go out and 60 bytes wait for the next Push. The callback
    // gets a pointer into m_pending, good only during the call.
    qsizetype at = 0;
    while (m_pending.size() - at >= m_frameLength) {
        m_callback(m_pending.constData() + at, m_frameLength, m_user);
        at += m_frameLength;
    }
    m_pending.remove(0, at);
}

// ---- tone

CToneSource::CToneSource(int hz, RendaxCaptureCallback callback, int bits, int rate, int frameLength, void* user)
    : m_framer(callback, bits, rate, frameLength, user)
    , m_timer(new QTimer(this))
    , m_step(2.0 * M_PI * hz / rate)
    , m_rate(rate)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(1);
    // The tone is made as 16-bit samples; the framer turns them into what was asked for.
    format.setSampleFormat(QAudioFormat::Int16);
    // For 16 bits the samples pass straight through; for 8 bits the framer sets up a resampler, at
    // the same rate.
    m_framer.SetSourceFormat(format);
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { Generate(); });
    m_clock.start();
    m_timer->start(kToneTickMs);
}

CToneSource::~CToneSource() = default;

void CToneSource::Generate()
{
    // As many samples as real time has asked for since the start.
    const int64_t due = m_clock.elapsed() * m_rate / 1000;
    // Reckoned from the clock and not from the ticks, so a late tick loses nothing: at 8000 Hz, 10
    // ms make 80 samples and 25 ms make 200. One call makes a second of sound at most; the rest
    // stays due, as m_made grows by count alone.
    const int64_t count = std::min<int64_t>(due - m_made, m_rate);
    if (count <= 0)
        return;
    std::vector<int16_t> samples(static_cast<size_t>(count));
    for (int16_t& sample : samples) {
        sample = static_cast<int16_t>(std::lround(kToneAmplitude * std::sin(m_phase)));
        // The phase carries over from tick to tick, so the wave has no jump between frames;
        // wrapping it keeps the number small and the sine exact over long runs.
        m_phase = std::fmod(m_phase + m_step, 2.0 * M_PI);
    }
    m_made += count;
    m_framer.Push(reinterpret_cast<const char*>(samples.data()),
                  static_cast<qsizetype>(samples.size() * sizeof(int16_t)));
}
