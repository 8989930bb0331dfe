#include "media/CDecodeSoftChannel.h"

#include "media/AviFileWriter.h"

#include "api/PelkClient.h"

#include "base/util/TimeUtils.h"
#include "storage/OpenRecordFiles.h"

#include "Flumet.h"
#include "Rendax.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

Q_LOGGING_CATEGORY(lcDecodeChannel, "pelk.media.decode", QtInfoMsg)

// The surface number a window handle may be is passed to the player as it is: both name the
// widget's property alike.
static_assert(std::string_view(PELK_SURFACE_PROPERTY) == std::string_view(RENDAX_SURFACE_PROPERTY));

namespace {

// The player wants a stream header; this stream carries nothing in it.
constexpr unsigned char kStreamHeader = 0;
constexpr uint32_t kDisplayBuffers = 8;
// A picture buffer larger than this is refused rather than allocated.
constexpr int kMaxRgbSide = 16384;

void IgnoreData(int, const char*, int32_t, int32_t, void*) {}
void IgnoreDisplay(int, const char*, int32_t, int32_t, int32_t, void*) {}

bool HasAviExtension(const std::string& path)
{
    return QFileInfo(QFile::decodeName(path.c_str())).suffix().compare(QLatin1String("avi"), Qt::CaseInsensitive) == 0;
}

// Codecs an AVI recording, made for H.264, cannot take: H.265, and the MPEG-4 Part 2 and MJPEG
// of older cameras. Such a recording goes on as a raw file of the private stream, which the
// player reads back; it keeps the name the record list and the recovery know raw files by.
bool RecordsRaw(int codec)
{
    return codec == FLUMET_CODEC_H265 || codec == FLUMET_CODEC_MPEG4 || codec == FLUMET_CODEC_MJPEG;
}

bool WriteRawBytes(FILE* file, const uint8_t* data, int length)
{
    return std::fwrite(data, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
}

} // namespace

CDecodeSoftChannel::CDecodeSoftChannel(int port) : CDecodeChannel(port) {}

CDecodeSoftChannel::~CDecodeSoftChannel()
{
    {
        QMutexLocker lock(&m_recordMutex);
        StopRecordLocked();
        if (m_dataRecordFile)
            std::fclose(m_dataRecordFile);
    }
    // A port left open would keep decoding (and drawing) for a channel that no longer exists.
    if (m_file) {
        Rendax_CloseFile(m_port);
        open_record_files::Unplayed(m_playedPath);
    } else if (m_opened && StreamKind())
        Rendax_CloseStream(m_port);
}

bool CDecodeSoftChannel::SetDecodeCallback(int mode, intptr_t value1, intptr_t value2)
{
    const int kind = mode < 1 ? RENDAX_DECODE_VIDEO : RENDAX_DECODE_VIDEO_AUDIO;
    return Rendax_SetDecodeCallback(m_port, kind, reinterpret_cast<RendaxDecodeCallback>(value1),
                                    reinterpret_cast<void*>(value2))
        == 1;
}

void CDecodeSoftChannel::DisplayRegion(int, int64_t leftTop, int64_t rightBottom, int, int, uint8_t enable)
{
    if (m_sourceKind != DecodeSource::MakerStream)
        return;
    const RendaxRect rect{static_cast<int32_t>(leftTop & 0xFFFFFFFF), static_cast<int32_t>(leftTop >> 32),
                          static_cast<int32_t>(rightBottom & 0xFFFFFFFF), static_cast<int32_t>(rightBottom >> 32)};
    Rendax_SetDisplayRegion(m_port, 0, enable ? &rect : nullptr, 0, enable);
}

bool CDecodeSoftChannel::open(int, DecodeSource source, int flag)
{
    m_sourceKind = source;
    if (m_opened)
        return true;
    if (source == DecodeSource::PassThrough) {
        m_opened = true;
        return true;
    }
    if (!StreamKind())
        return false;
    m_opened = Rendax_OpenStream(m_port, &kStreamHeader, 1, kStreamBufferPool) == 1
        && Rendax_SetStreamOpenMode(m_port, flag ? RENDAX_STREAM_REALTIME : RENDAX_STREAM_FILE) == 1;
    if (!m_opened)
        Rendax_CloseStream(m_port);
    return m_opened;
}

bool CDecodeSoftChannel::close()
{
    if (m_file)
        return CloseFile();
    if (!m_opened)
        return true;
    m_opened = false;
    if (!StreamKind())
        return false;
    return Rendax_CloseStream(m_port) == 1;
}

bool CDecodeSoftChannel::OpenFile(int, DecodeSource source, const char* path)
{
    if (m_file)
        CloseFile();
    if (m_opened || !path || Rendax_OpenFile(m_port, path) != 1)
        return false;
    m_file = true;
    m_opened = true;
    m_playedPath = QString::fromUtf8(path);
    open_record_files::Played(m_playedPath);
    // The player reads the file: the kind only selects the port's own slots (sound, picture).
    m_sourceKind = source == DecodeSource::ElementaryStream ? source : DecodeSource::MakerStream;
    Rendax_SetFileEndCallback(m_port, &CDecodeSoftChannel::OnFileEnd, this);
    return true;
}

bool CDecodeSoftChannel::CloseFile()
{
    if (!m_file)
        return false;
    const bool closed = Rendax_CloseFile(m_port) == 1;
    m_file = false;
    m_opened = false;
    open_record_files::Unplayed(m_playedPath);
    m_playedPath.clear();
    return closed;
}

void CDecodeSoftChannel::OnFileEnd(int port, void* user)
{
    auto* channel = static_cast<CDecodeSoftChannel*>(user);
    if (FileEndCallback callback = channel->m_fileEnd.load())
        callback(port, channel->m_fileEndUser.load());
}

bool CDecodeSoftChannel::SetFileEndCallback(int, FileEndCallback callback, uint32_t user)
{
    m_fileEndUser = user;
    m_fileEnd = callback;
    return true;
}

bool CDecodeSoftChannel::FastPlay()
{
    return m_file && Rendax_FileFast(m_port) == 1;
}

bool CDecodeSoftChannel::SlowPlay()
{
    return m_file && Rendax_FileSlow(m_port) == 1;
}

bool CDecodeSoftChannel::PausePlay(int, uint8_t pause)
{
    return m_file && Rendax_FilePause(m_port, pause) == 1;
}

bool CDecodeSoftChannel::SetPlayPos(int, float position)
{
    return m_file && Rendax_FileSetPos(m_port, std::clamp(position, 0.0f, 1.0f)) == 1;
}

float CDecodeSoftChannel::GetPlayPos()
{
    float position = 0;
    return m_file && Rendax_FileGetPos(m_port, &position) == 1 ? position : 0.0f;
}

int64_t CDecodeSoftChannel::GetPlayedTime(int, int, void*)
{
    // A file tells the picture it fed last; a stream the frame its port decoded last.
    int64_t seconds = 0;
    if (m_file)
        return Rendax_FileGetPlayedTime(m_port, &seconds) == 1 ? seconds : 0;
    return m_opened && PlayerKind() && Rendax_GetPlayedTime(m_port, &seconds) == 1 ? seconds : 0;
}

bool CDecodeSoftChannel::GetPlayedDateTime(int, int, int32_t* record, int recordSize, int* needed)
{
    constexpr int kFields = 7;
    if (needed)
        *needed = kFields * static_cast<int>(sizeof(int32_t));
    const int64_t seconds = GetPlayedTime(0, 0, nullptr);
    std::tm tm{};
    if (!record || recordSize < kFields * static_cast<int>(sizeof(int32_t)) || seconds <= 0 || !LocalTime(seconds, &tm))
        return false;
    const int32_t fields[kFields] = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0, tm.tm_hour, tm.tm_min, tm.tm_sec};
    std::memcpy(record, fields, sizeof fields);
    return true;
}

bool CDecodeSoftChannel::NextFrame()
{
    return m_file && Rendax_FileNextFrame(m_port) == 1;
}

bool CDecodeSoftChannel::PrevFrame()
{
    return m_file && Rendax_FilePrevFrame(m_port) == 1;
}

bool CDecodeSoftChannel::StartPreview(int)
{
    if (m_file) {
        Rendax_SetDisplayBuffer(m_port, kDisplayBuffers);
        return Rendax_Play(m_port, m_wnd) == 1 && Rendax_FilePlay(m_port) == 1;
    }
    if (m_sourceKind == DecodeSource::PassThrough)
        return true;
    if (!PlayKind())
        return false;
    Rendax_SetDisplayBuffer(m_port, kDisplayBuffers);
    if (Rendax_Play(m_port, m_wnd) == 1)
        return true;
    qCWarning(lcDecodeChannel) << "the renderer refused to play, error" << Rendax_GetLastError(m_port);
    return false;
}

bool CDecodeSoftChannel::StopPreview(int)
{
    if (m_file)
        Rendax_FileStop(m_port);
    return PlayKind() && Rendax_Stop(m_port) == 1;
}

bool CDecodeSoftChannel::InputData(int32_t, const uint8_t* data, int length, int, int, int, bool)
{
    if (!data || length <= 0)
        return false;
    // The player splits frames itself, so a block that holds one whole frame (the frame-data
    // path) goes in like any other block.
    const bool result = PlayerKind() ? Rendax_InputData(m_port, data, static_cast<uint32_t>(length)) == 1
                                     : m_sourceKind == DecodeSource::PassThrough;

    QMutexLocker lock(&m_recordMutex);
    if (!PlayerKind()) {
        WriteHeld(data, length);
        return result;
    }
    if (m_avi && m_parser && (m_streamCodec == -1 || m_streamCodec == FLUMET_CODEC_H264))
        RecordAviFrames(data, length);
    else if (!m_recordIsAvi && (m_keyFrameSeen || StartRawAtKeyFrame(data, length)))
        WriteHeld(data, length);
    return result;
}

bool CDecodeSoftChannel::StartRawAtKeyFrame(const uint8_t* data, int length)
{
    // A raw recording of a framed stream (an ONVIF camera's: a frame a block) starts with a
    // key frame, as the AVI recordings do: P frames before it would show nothing.
    constexpr int kKeyHead = 16;
    if (!m_rawFile || length < kKeyHead + 5 || data[0] != 0 || data[1] != 0 || data[2] != 1 || data[3] != 0xFC)
        return false;
    m_keyFrameSeen = true;
    // The header's codec byte says H.264 for both; an H.265 key frame starts with its VPS.
    const uint8_t* payload = data + kKeyHead;
    int at = 0;
    while (at + 3 < length - kKeyHead && !(payload[at] == 0 && payload[at + 1] == 0 && payload[at + 2] == 1))
        ++at;
    if (at + 3 >= length - kKeyHead || ((payload[at + 3] >> 1) & 0x3F) != 32)
        return true;
    // Named as what it holds; nothing is in the file yet.
    const std::string h265Path = m_recordPath.substr(0, m_recordPath.rfind('.') + 1) + "h265";
    std::fclose(m_rawFile);
    const bool renamed = m_recordPath.rfind('.') != std::string::npos
        && !QFileInfo::exists(QFile::decodeName(h265Path.c_str()))
        && std::rename(m_recordPath.c_str(), h265Path.c_str()) == 0;
    if (renamed) {
        m_recordPath = h265Path;
        m_streamCodec = FLUMET_CODEC_H265;
    }
    m_rawFile = std::fopen(m_recordPath.c_str(), "ab");
    return m_rawFile != nullptr;
}

void CDecodeSoftChannel::RecordAviFrames(const uint8_t* data, int length)
{
    // Stream positions of the reader's input and output, to find a frame within the block.
    const int64_t blockStart = m_readerIn;
    int offset = 0;
    while (offset < length) {
        const int taken = Flumet_InputData(m_parser, data + offset, length - offset);
        if (taken < 0)
            return;
        offset += taken;
        m_readerIn += taken;
        bool any = false;
        FlumetFrame frame;
        while (Flumet_GetNextFrame(m_parser, &frame) == 1) {
            any = true;
            m_readerOut += frame.length;
            TakeAviFrame(frame);
            if (RecordsRaw(m_streamCodec) && !m_switchedToH265) {
                // The first frame that tells H.265 (or an older codec) is its key frame: the raw file starts with
                // it and goes on with the rest of the block.
                const std::vector<uint8_t> key(frame.data, frame.data + frame.length);
                const int64_t rest = std::clamp<int64_t>(m_readerOut - blockStart, 0, length);
                SwitchToH265();
                WriteHeld(key.data(), static_cast<int>(key.size()));
                WriteHeld(data + rest, length - static_cast<int>(rest));
                return;
            }
        }
        if (taken == 0 && !any)
            return; // cannot happen: a full reader always hands out a frame, valid or not
    }
}

void CDecodeSoftChannel::TakeAviFrame(const FlumetFrame& frame)
{
    if (frame.length == 0 || frame.frameType == FLUMET_FRAME_OTHER)
        return;
    if (!frame.valid) {
        // A break in the stream: the next frames only decode from a key frame on.
        m_keyFrameSeen = false;
        return;
    }
    if (frame.frameType == FLUMET_FRAME_VIDEO) {
        m_streamCodec = frame.codec;
        m_switchedToH265 = false;
        if (frame.subType == FLUMET_VIDEO_KEY)
            m_keyFrameSeen = true;
    }
    if (!m_keyFrameSeen || m_streamCodec != FLUMET_CODEC_H264)
        return;
    if (frame.frameType == FLUMET_FRAME_VIDEO || frame.frameType == FLUMET_FRAME_AUDIO) {
        AviFileWriteFrame(m_avi, frame.data, frame.length, &frame);
        if (m_recordError == 0)
            m_recordError = m_avi->writeError;
    }
}

void CDecodeSoftChannel::SwitchToH265()
{
    // Called with the recording mutex held: the raw recording starts through the unlocked
    // StartRecordLocked, since the mutex is not recursive.
    if (m_rawFile) {
        std::fclose(m_rawFile);
        m_rawFile = nullptr;
    }
    AviFileClose(m_avi);
    m_avi = nullptr;
    Flumet_Destroy(m_parser);
    m_parser = nullptr;
    std::remove(m_recordPath.c_str());
    std::string rawPath = m_recordPath.substr(0, m_recordPath.size() - 3) + "h265";
    StartRecordLocked(rawPath);
    // The raw file goes on from the key frame that told the codec.
    m_keyFrameSeen = true;
    m_switchedToH265 = true;
}

void CDecodeSoftChannel::WriteHeld(const uint8_t* data, int length)
{
    // A file that refused a write takes nothing more: what it holds stays readable.
    if (!m_rawFile || !m_held || m_recordError != 0 || !data || length <= 0)
        return;
    // What was held goes through to the file at once: a kill loses at most the block held now
    // (an ONVIF camera's last picture), not a buffer's worth of a slow camera's pictures.
    if (m_heldLength > 0 && !WriteThrough(m_held.get(), m_heldLength))
        return;
    m_heldLength = 0;
    if (length > kHeldBlockSize) {
        // Too large to hold: written now, so nothing of the stream is lost.
        WriteThrough(data, length);
        return;
    }
    std::memcpy(m_held.get(), data, static_cast<size_t>(length));
    m_heldLength = length;
}

bool CDecodeSoftChannel::WriteThrough(const uint8_t* data, int length)
{
    errno = 0;
    // The system may refuse the bytes only when the buffer goes out: the flush tells too.
    if (WriteRawBytes(m_rawFile, data, length) && std::fflush(m_rawFile) == 0)
        return true;
    m_recordError = errno != 0 ? errno : EIO;
    return false;
}

bool CDecodeSoftChannel::OpenSound()
{
    return PlayerKind() && Rendax_PlaySound(m_port) == 1;
}

bool CDecodeSoftChannel::CloseSound(int)
{
    return PlayerKind() && Rendax_StopSound(m_port) == 1;
}

bool CDecodeSoftChannel::CapturePicture(int, const char* path)
{
    return StreamKind() && Rendax_CapturePicture(m_port, path, 0) == 1;
}

bool CDecodeSoftChannel::SetColor(int, int brightness, int contrast, int saturation, int hue)
{
    return PlayerKind() && Rendax_SetColor(m_port, 0, brightness, contrast, saturation, hue) == 1;
}

bool CDecodeSoftChannel::GetColor(int, int* brightness, int* contrast, int* saturation, int* hue)
{
    return PlayerKind() && Rendax_GetColor(m_port, 0, brightness, contrast, saturation, hue) == 1;
}

bool CDecodeSoftChannel::ResetBuffer()
{
    if (!PlayerKind())
        return false;
    const bool render = Rendax_ResetBuffer(m_port, RENDAX_BUF_VIDEO_RENDER) == 1;
    const bool source = Rendax_ResetBuffer(m_port, RENDAX_BUF_VIDEO_SOURCE) == 1;
    return render && source;
}

bool CDecodeSoftChannel::StartDataRecord(int, const char* path, int value)
{
    if (!m_opened || !path || !*path)
        return false;
    // A device's stream: the player records what it is fed.
    if (PlayerKind())
        return Rendax_StartDataRecord(m_port, path, value) == 1;
    if (m_sourceKind != DecodeSource::DataRecord)
        return false;
    QMutexLocker lock(&m_recordMutex);
    if (m_dataRecordFile)
        std::fclose(m_dataRecordFile);
    m_dataRecordFile = std::fopen(path, "ab");
    return m_dataRecordFile != nullptr;
}

bool CDecodeSoftChannel::StopDataRecord(int)
{
    if (PlayerKind())
        return Rendax_StopDataRecord(m_port) == 1;
    if (m_sourceKind != DecodeSource::DataRecord)
        return false;
    QMutexLocker lock(&m_recordMutex);
    if (!m_dataRecordFile)
        return false;
    std::fclose(m_dataRecordFile);
    m_dataRecordFile = nullptr;
    return true;
}

int CDecodeSoftChannel::DataRecordFailure()
{
    RendaxPortStats stats;
    if (!PlayerKind() || Rendax_GetPortStats(m_port, &stats) != 1 || stats.recordFailed == RENDAX_OK)
        return 0;
    return stats.recordFailed == RENDAX_ERR_DISK_FULL ? PELK_RECORD_STOP_DISK_FULL : PELK_RECORD_STOP_WRITE_FAILED;
}

bool CDecodeSoftChannel::StartRecord(int, const char* path)
{
    if (!path || !*path)
        return false;
    QMutexLocker lock(&m_recordMutex);
    // A running recording is left as it is; callers ask IsRecording first.
    if (m_rawFile || m_avi)
        return false;
    return StartRecordLocked(path);
}

bool CDecodeSoftChannel::StartRecordLocked(const std::string& path)
{
    const QString name = QFile::decodeName(path.c_str());
    if (!QDir().mkpath(QFileInfo(name).absolutePath()))
        return false;
    m_recordIsAvi = HasAviExtension(path);
    m_keyFrameSeen = false;
    m_recordError = 0;
    if (m_recordIsAvi) {
        // The AVI writer owns the file; the reader starts clean with the recording.
        m_recordPath = path;
        m_avi = AviFileOpen(path.c_str());
        m_parser = m_avi ? Flumet_Create(FLUMET_MODE_STREAM, kReaderBufferSize) : nullptr;
        m_readerIn = 0;
        m_readerOut = 0;
        if (m_avi && !m_parser) {
            AviFileClose(m_avi);
            m_avi = nullptr;
        }
    } else {
        m_recordPath = path;
        m_held.reset(new (std::nothrow) uint8_t[kHeldBlockSize]);
        m_heldLength = 0;
        m_rawFile = m_held ? std::fopen(path.c_str(), "ab") : nullptr;
    }
    if (!m_rawFile && !m_avi) {
        const int error = errno;
        qCWarning(lcDecodeChannel) << "cannot open the record file" << QString::fromStdString(path)
                                   << std::strerror(error);
        m_held.reset();
        m_recordIsAvi = false;
        return false;
    }
    return true;
}

bool CDecodeSoftChannel::StopRecord(int, bool* wasH265)
{
    QMutexLocker lock(&m_recordMutex);
    if (wasH265)
        *wasH265 = RecordsRaw(m_streamCodec);
    return StopRecordLocked();
}

bool CDecodeSoftChannel::StopRecordLocked()
{
    m_streamCodec = -1;
    m_switchedToH265 = false;
    const bool wasOpen = m_rawFile || m_avi;
    if (m_rawFile) {
        // The last block given is written too, unless the file already refused one.
        if (m_heldLength > 0 && m_recordError == 0)
            WriteRawBytes(m_rawFile, m_held.get(), m_heldLength);
        std::fclose(m_rawFile);
        m_rawFile = nullptr;
    }
    m_held.reset();
    m_heldLength = 0;
    if (m_avi) {
        AviFileClose(m_avi);
        m_avi = nullptr;
    }
    Flumet_Destroy(m_parser);
    m_parser = nullptr;
    m_recordIsAvi = false;
    return wasOpen;
}

int CDecodeSoftChannel::IsRecording()
{
    QMutexLocker lock(&m_recordMutex);
    return (m_rawFile || m_avi) ? 1 : 0;
}

int CDecodeSoftChannel::RecordError()
{
    QMutexLocker lock(&m_recordMutex);
    return (m_rawFile || m_avi) ? m_recordError : 0;
}

std::string CDecodeSoftChannel::RecordPath()
{
    QMutexLocker lock(&m_recordMutex);
    return m_recordPath;
}

bool CDecodeSoftChannel::SetVolume(int, uint16_t volume)
{
    return PlayerKind() && Rendax_SetVolume(m_port, volume) == 1;
}

uint16_t CDecodeSoftChannel::GetVolume()
{
    return PlayerKind() ? Rendax_GetVolume(m_port) : 0;
}

bool CDecodeSoftChannel::GetPictureSize(int, int* width, int* height)
{
    // The size comes from what the player decoded, whichever device sent the stream.
    if (!PlayerKind() || !width || !height)
        return false;
    return Rendax_GetPictureSize(m_port, width, height) == 1;
}

int CDecodeSoftChannel::SetDataCallback(int kind, intptr_t, intptr_t)
{
    if (kind == 1)
        Rendax_SetDataCallback(m_port, &IgnoreData, this);
    else if (kind == 2)
        Rendax_SetDisplayCallback(m_port, &IgnoreDisplay, this);
    return 0;
}

int CDecodeSoftChannel::AllocRGBBuffer(int, int, int, int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxRgbSide || height > kMaxRgbSide)
        return 0;
    if (!m_rgb || width != m_rgbWidth || height != m_rgbHeight)
        m_rgb.reset(new (std::nothrow) uint8_t[static_cast<size_t>(width) * static_cast<size_t>(height) * 3]);
    m_rgbWidth = width;
    m_rgbHeight = height;
    return 0;
}

bool CDecodeSoftChannel::SetRenderStatus(uint8_t status, int value)
{
    if (!PlayKind())
        return false;
    const int32_t render = status;
    return Rendax_SetRenderStatus(m_port, RENDAX_RENDER_SWITCH, &render, value) == 1;
}
