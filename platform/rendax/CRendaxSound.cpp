#include "CRendaxSound.h"

#include "CRendaxAudioEnds.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

// Pulled by the audio sink: the decoded samples, silence while none are waiting.
class CSoundOutputDevice : public QIODevice
{
public:
    // The limit is one second of sound, as bytesForDuration counts microseconds: 16000 bytes for
    // 16-bit mono at 8000 Hz.
    CSoundOutputDevice(const QAudioDevice& device, const QAudioFormat& format)
        : m_limit(static_cast<size_t>(format.bytesForDuration(1000000)))
    {
        // The device has to be open for reading before the sink starts pulling from it.
        open(QIODevice::ReadOnly);
        m_sink = new QAudioSink(device, format, this);
        m_sink->start(this);
    }

    // Takes a block whole or not at all, so a refused block can be offered again without repeating
    // part of it.
    bool Push(const int16_t* samples, size_t count, uint16_t volume)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bytes.size() + count * sizeof(int16_t) > m_limit)
            return false;
        for (size_t i = 0; i < count; ++i) {
            // 0xFFFF is full volume: sample 1000 at volume 32768 gives 32768000 / 65535 = 500. The
            // largest product, 32768 * 65535, still fits a 32-bit int.
            const auto sample = static_cast<int16_t>(samples[i] * volume / 0xFFFF);
            const auto* bytes = reinterpret_cast<const char*>(&sample);
            m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof sample);
        }
        return true;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bytes.clear();
    }

    // A backend without a sound server still hands out a device; its error or stopped state
    // tells that nothing will ever be heard.
    bool Running() const { return m_sink->error() == QAudio::NoError && m_sink->state() != QAudio::StoppedState; }

    bool isSequential() const override { return true; }

protected:
    // Fills the whole request, so the sink does not run dry during a pause. With 100 bytes waiting
    // and 320 asked, 100 are copied and 220 become zeros, which are silence in the signed 16-bit
    // format used here.
    qint64 readData(char* data, qint64 maxSize) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const size_t taken = std::min(m_bytes.size(), static_cast<size_t>(maxSize));
        std::copy(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(taken), data);
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(taken));
        std::fill(data + taken, data + maxSize, 0);
        return maxSize;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const size_t m_limit;
    std::mutex m_mutex;
    std::deque<char> m_bytes;
    QAudioSink* m_sink = nullptr;
};

// Reads the microphone and hands it on in frames of the asked length and format.
class CCaptureSink : public QObject
{
public:
    // Owns `framer` from here on and deletes it in the destructor.
    CCaptureSink(const QAudioDevice& device, const QAudioFormat& format, CCaptureFramer* framer) : m_framer(framer)
    {
        m_source = new QAudioSource(device, format, this);
        m_input = m_source->start();
        if (m_input)
            QObject::connect(m_input, &QIODevice::readyRead, this, [this]() { Read(); });
    }
    ~CCaptureSink() override
    {
        // Stopped before the framer goes, since Read() hands the microphone's data to it.
        m_source->stop();
        delete m_framer;
    }
    // A backend without a sound server still hands out a device; its error or stopped state
    // tells that no sound will ever come.
    bool Running() const
    {
        return m_input && m_source->error() == QAudio::NoError && m_source->state() != QAudio::StoppedState;
    }

private:
    void Read()
    {
        const QByteArray data = m_input->readAll();
        m_framer->Push(data.constData(), data.size());
    }

    QAudioSource* m_source = nullptr;
    QIODevice* m_input = nullptr;
    CCaptureFramer* m_framer;
};

namespace {

// The one thread whose event loop runs every sound device of the player.
class CAudioThread
{
public:
    static CAudioThread* Get()
    {
        // The static below is built on the first call that finds an application, so a call made
        // too early does not start the thread.
        if (!QCoreApplication::instance())
            return nullptr;
        static CAudioThread instance;
        return &instance;
    }

    // Runs `action` on the audio thread and waits for it.
    void Run(const std::function<void()>& action)
    {
        // A blocking queued call from the audio thread to itself would deadlock, so there the
        // action runs directly.
        if (QThread::currentThread() == &m_thread)
            action();
        else
            QMetaObject::invokeMethod(m_anchor, action, Qt::BlockingQueuedConnection);
    }

private:
    CAudioThread()
    {
        m_thread.setObjectName(QStringLiteral("rendax-audio"));
        m_anchor = new QObject;
        // Calls queued to the anchor run on the thread it belongs to; this is what brings Run's
        // actions to the audio thread.
        m_anchor->moveToThread(&m_thread);
        m_thread.start();
    }
    ~CAudioThread()
    {
        // The anchor is deleted while the event loop still runs: after quit() nothing would serve
        // this blocking call.
        QMetaObject::invokeMethod(
            m_anchor, [this]() { delete m_anchor; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QThread m_thread;
    QObject* m_anchor = nullptr;
};

QAudioFormat MonoFormat(int bits, int rate)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(1);
    // 8-bit sound is unsigned; any other `bits` value gives signed 16-bit.
    format.setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return format;
}

} // namespace

CRendaxSound::CRendaxSound() = default;

// On success exactly one of m_discard, m_wav and m_device is set, which Write relies on.
std::unique_ptr<CRendaxSound> CRendaxSound::Open(int rate)
{
    const RendaxAudioOutput output = ChosenAudioOutput();
    std::unique_ptr<CRendaxSound> sound(new CRendaxSound);
    if (output.kind == RendaxAudioOutput::Missing)
        return nullptr;
    if (output.kind == RendaxAudioOutput::None) {
        sound->m_discard = true;
        return sound;
    }
    if (output.kind == RendaxAudioOutput::Wav) {
        sound->m_wav = CWavWriter::Create(output.dir, rate);
        return sound->m_wav ? std::move(sound) : nullptr;
    }
    CAudioThread* thread = CAudioThread::Get();
    if (!thread)
        return nullptr;
    // Capturing locals by reference holds because Run returns only after the action has ended.
    thread->Run([&]() {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        const QAudioFormat format = MonoFormat(16, rate);
        if (device.isNull() || !device.isFormatSupported(format))
            return;
        auto* output = new CSoundOutputDevice(device, format);
        if (output->Running())
            sound->m_device = output;
        else
            delete output;
    });
    return sound->m_device ? std::move(sound) : nullptr;
}

// The sink is a child of the device and lives on the audio thread, so both are deleted there.
// Samples still queued are dropped.
CRendaxSound::~CRendaxSound()
{
    if (!m_device)
        return;
    if (CAudioThread* thread = CAudioThread::Get())
        thread->Run([this]() { delete m_device; });
}

// False only when the device's queue has no room for the block; the discarding and WAV outputs
// accept everything at once.
bool CRendaxSound::Write(const int16_t* samples, size_t count, uint16_t volume)
{
    if (m_discard)
        return true;
    if (m_wav) {
        // Scaled in a copy, as the caller's samples are const.
        std::vector<int16_t> scaled(samples, samples + count);
        for (int16_t& sample : scaled)
            sample = static_cast<int16_t>(sample * volume / 0xFFFF);
        m_wav->Write(scaled.data(), scaled.size());
        return true;
    }
    return m_device->Push(samples, count, volume);
}

void CRendaxSound::Clear()
{
    if (m_device)
        m_device->Clear();
}

std::unique_ptr<CRendaxCapture> CRendaxCapture::Open(RendaxCaptureCallback callback, int bits, int rate,
                                                     int frameLength, void* user, int* error)
{
    *error = RENDAX_ERR_NO_AUDIO_DEVICE;
    const RendaxAudioInput input = ChosenAudioInput();
    if (input.kind == RendaxAudioInput::None)
        return nullptr;
    CAudioThread* thread = CAudioThread::Get();
    if (!thread)
        return nullptr;
    std::unique_ptr<CRendaxCapture> capture(new CRendaxCapture);
    thread->Run([&]() {
        if (input.kind == RendaxAudioInput::Tone) {
            capture->m_source = new CToneSource(input.hz, callback, bits, rate, frameLength, user);
            return;
        }
        // A microphone that opens and then gives nothing, as one muted at its driver does.
        if (input.kind == RendaxAudioInput::Mute) {
            // A bare object passes the m_source check below, so opening succeeds though the
            // callback is never called.
            capture->m_source = new QObject;
            return;
        }
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull())
            return;
        // A microphone that cannot give the asked format gives its own, converted here.
        QAudioFormat format = MonoFormat(bits, rate);
        if (!device.isFormatSupported(format))
            format = device.preferredFormat();
        auto framer = std::make_unique<CCaptureFramer>(callback, bits, rate, frameLength, user);
        // On a format the framer does not accept, the unique_ptr frees it and m_source stays null,
        // so Open fails with the error set at the start.
        if (!framer->SetSourceFormat(format))
            return;
        // release() passes the framer to the sink, so deleting a sink that does not run frees
        // both.
        auto* sink = new CCaptureSink(device, format, framer.release());
        if (sink->Running())
            capture->m_source = sink;
        else
            delete sink;
    });
    if (!capture->m_source)
        return nullptr;
    *error = RENDAX_OK;
    return capture;
}

// Run waits for the deletion, so the source is gone when the destructor returns. After a failed
// Open m_source is null and the delete does nothing.
CRendaxCapture::~CRendaxCapture()
{
    if (CAudioThread* thread = CAudioThread::Get())
        thread->Run([this]() { delete m_source; });
}
