#include "COnvifStream.h"

#include "QuorilWire.h"
#include "CAudioToAlaw.h"
#include "CRtspRelay.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

namespace onvif {

namespace {

using Bytes = quoril::wire::Bytes;

// Key-frame headers store width and height in units of 8 in one byte each.
constexpr int kMaxHeaderSide = 2040;
constexpr int kMaxAudioFrame = 65535;

int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool StartsWithStartCode(const uint8_t* data, int size)
{
    return (size >= 3 && data[0] == 0 && data[1] == 0 && data[2] == 1) ||
           (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1);
}

// NAL unit types present in an Annex B buffer.
template <typename Visit>
void ForEachNal(const uint8_t* data, int size, Visit visit)
{
    for (int i = 0; i + 3 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            visit(data[i + 3]);
            i += 2;
        }
    }
}

bool HasParameterSets(const uint8_t* data, int size, bool hevc)
{
    bool found = false;
    ForEachNal(data, size, [&](uint8_t header) {
        const int type = hevc ? (header >> 1) & 0x3F : header & 0x1F;
        if ((hevc && (type == 32 || type == 33)) || (!hevc && type == 7))
            found = true;
    });
    return found;
}


// The picture size a key frame's parameter sets tell, through the codec's parser.
class CodecParser {
public:
    explicit CodecParser(AVCodecID codec)
    {
        if (codec == AV_CODEC_ID_NONE)
            return;
        m_parser = av_parser_init(codec);
        m_context = avcodec_alloc_context3(nullptr);
        if (m_parser)
            m_parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    }
    ~CodecParser()
    {
        if (m_parser)
            av_parser_close(m_parser);
        avcodec_free_context(&m_context);
    }
    CodecParser(const CodecParser&) = delete;
    CodecParser& operator=(const CodecParser&) = delete;

    // Leaves width and height as they were when the frame tells none.
    void PictureSize(const Bytes& frame, int& width, int& height)
    {
        if (!m_parser || !m_context || frame.size() > INT32_MAX)
            return;
        uint8_t* out = nullptr;
        int outSize = 0;
        av_parser_parse2(m_parser, m_context, &out, &outSize, frame.data(), static_cast<int>(frame.size()),
                         AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (m_parser->width > 0 && m_parser->height > 0) {
            width = m_parser->width;
            height = m_parser->height;
        }
    }

private:
    AVCodecParserContext* m_parser = nullptr;
    AVCodecContext* m_context = nullptr;
};

uint32_t PackedNow()
{
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return quoril::wire::PackFrameTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                       local.tm_min, local.tm_sec);
}

} // namespace

COnvifStream::COnvifStream(int handle, int loginHandle, OnvifStreamCallback callback, void* user, int timeoutMs,
                           int stallMs, std::function<void(int loginHandle)> onStall)
    : m_handle(handle), m_loginHandle(loginHandle), m_callback(callback), m_user(user), m_timeoutMs(timeoutMs),
      m_stallMs(stallMs), m_onStall(std::move(onStall))
{
}

COnvifStream::~COnvifStream()
{
    Stop();
    if (m_thread.joinable())
        m_thread.detach();
    avformat_close_input(&m_format);
}

bool COnvifStream::LengthPrefixedToAnnexB(const uint8_t* data, int size, std::vector<unsigned char>& out)
{
    int at = 0;
    while (at + 4 <= size) {
        const uint32_t length = (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) |
                                (uint32_t(data[at + 2]) << 8) | data[at + 3];
        at += 4;
        if (length > static_cast<uint32_t>(size - at))
            return false;
        static const uint8_t kStart[4] = {0, 0, 0, 1};
        out.insert(out.end(), kStart, kStart + 4);
        out.insert(out.end(), data + at, data + at + length);
        at += static_cast<int>(length);
    }
    return at == size;
}

int COnvifStream::HeaderFrameRate(int numerator, int denominator)
{
    if (numerator <= 0 || denominator <= 0)
        return 25;
    const long rate = std::lround(double(numerator) / denominator);
    return rate >= 1 && rate <= 255 ? static_cast<int>(rate) : 25;
}

void COnvifStream::ArmDeadline(int ms)
{
    m_deadline = SteadyMs() + ms;
}

int COnvifStream::Interrupt(void* opaque)
{
    auto* self = static_cast<COnvifStream*>(opaque);
    return self->m_stop.load() || SteadyMs() > self->m_deadline.load() ? 1 : 0;
}

int COnvifStream::Open(const std::string& url, const std::string& user, const std::string& password,
                       bool allowBasic)
{
    // Interleaved TCP first: it passes firewalls and NAT. A camera that refuses it in SETUP
    // (461) streams over UDP alone, and gets a second session that asks for that.
    int rc = ONVIF_ERR_STREAM;
    for (const char* transport : {"tcp", "udp"}) {
        // The reader gets no credentials: it reads through the relay, which answers the camera.
        // The relay takes one connection, so every session gets its own.
        m_relay = std::make_unique<CRtspRelay>(user, password, allowBasic, m_timeoutMs);
        std::string local;
        const int started = m_relay->Start(url, local);
        if (started != ONVIF_OK)
            return started == ONVIF_ERR_TIMEOUT || started == ONVIF_ERR_CONNECT ? started : ONVIF_ERR_STREAM;
        m_reached = true;
        bool transportRefused = false;
        rc = OpenInput(local, transport, transportRefused);
        if (rc == ONVIF_OK)
            break;
        const int refusal = m_relay->Refusal();
        if (refusal != ONVIF_OK)
            return refusal;
        if (!transportRefused)
            return rc;
    }
    if (rc != ONVIF_OK)
        return rc;
    // A session without H.264 or H.265 (MJPEG, MPEG-4) would give a black window that claims
    // to play: it fails here, with its reason.
    if (!ChooseStreams())
        return ONVIF_ERR_FORMAT;
    if (m_format->url) {
        // What the context shows of its address is the camera's, not the relay's.
        av_free(m_format->url);
        m_format->url = av_strdup(url.c_str());
    }
    return rc;
}

int COnvifStream::OpenInput(const std::string& url, const char* transport, bool& transportRefused)
{
    transportRefused = false;
    m_format = avformat_alloc_context();
    if (!m_format)
        return ONVIF_ERR_STREAM;
    m_format->interrupt_callback.callback = &COnvifStream::Interrupt;
    m_format->interrupt_callback.opaque = this;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", transport, 0);
    av_dict_set_int(&options, "timeout", int64_t(m_timeoutMs) * 1000, 0);
    // Only what the session description and the first frames tell; no long probing.
    av_dict_set_int(&options, "analyzeduration", 1000000, 0);
    av_dict_set_int(&options, "probesize", 512 * 1024, 0);
    ArmDeadline(m_timeoutMs);
    const int rc = avformat_open_input(&m_format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
        // avformat_open_input frees the context on failure.
        m_format = nullptr;
        // What the reader answers when SETUP was refused for the transport it asked for.
        transportRefused = rc == AVERROR(EPROTONOSUPPORT);
        return rc == AVERROR_EXIT ? ONVIF_ERR_TIMEOUT : ONVIF_ERR_STREAM;
    }
    return ONVIF_OK;
}

bool COnvifStream::ChooseStreams()
{
    m_video = -1;
    m_audio = -1;
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVCodecParameters* codec = m_format->streams[i]->codecpar;
        if (m_video < 0 && (codec->codec_id == AV_CODEC_ID_H264 || codec->codec_id == AV_CODEC_ID_HEVC))
            m_video = static_cast<int>(i);
        else if (m_audio < 0 && codec->codec_type == AVMEDIA_TYPE_AUDIO && CAudioToAlaw::Accepts(codec->codec_id))
            m_audio = static_cast<int>(i);
    }
    // Audio that cannot be carried is told, not dropped in silence.
    m_audioState = ONVIF_AUDIO_NONE;
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        if (m_format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            m_audioState = ONVIF_AUDIO_UNSUPPORTED;
    }
    m_audioConverter = std::make_unique<CAudioToAlaw>();
    if (m_audio >= 0 && !m_audioConverter->Open(m_format->streams[m_audio]->codecpar))
        m_audio = -1;
    if (m_audio >= 0)
        m_audioState = ONVIF_AUDIO_CARRIED;
    return m_video >= 0;
}

void COnvifStream::Start()
{
    m_thread = std::thread(&COnvifStream::Run, this);
}

void COnvifStream::Stop()
{
    m_stop = true;
    // Stopped from its own callback, the thread ends after the callback returns; the owner
    // keeps the object until another thread can join it.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void COnvifStream::Run()
{
    // The session description names the codecs; the picture size comes from the parameter
    // sets of the key frames, read by the codec's parser. Nothing is decoded here.
    const int video = m_video;
    const int audio = m_audio;
    if (video < 0)
        return;
    bool hevc = false;
    int width = 0, height = 0, rate = 25;
    Bytes parameterSets;
    if (video >= 0) {
        const AVStream* stream = m_format->streams[video];
        hevc = stream->codecpar->codec_id == AV_CODEC_ID_HEVC;
        width = stream->codecpar->width;
        height = stream->codecpar->height;
        rate = HeaderFrameRate(stream->avg_frame_rate.num, stream->avg_frame_rate.den);
        if (stream->avg_frame_rate.num <= 0)
            rate = HeaderFrameRate(stream->r_frame_rate.num, stream->r_frame_rate.den);
        const AVCodecParameters* codec = stream->codecpar;
        if (codec->extradata && StartsWithStartCode(codec->extradata, codec->extradata_size))
            parameterSets.assign(codec->extradata, codec->extradata + codec->extradata_size);
    }

    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return;
    CodecParser parser(video >= 0 ? m_format->streams[video]->codecpar->codec_id : AV_CODEC_ID_NONE);
    bool keySeen = false;
    Bytes frame;
    Bytes annexB;
    std::vector<uint8_t> alaw;
    // The stall is measured from the last video packet: audio that goes on while the video
    // stopped still leaves a frozen window.
    int64_t lastVideo = SteadyMs();
    while (!m_stop) {
        m_deadline = lastVideo + m_stallMs;
        if (SteadyMs() > m_deadline.load() || av_read_frame(m_format, packet) < 0) {
            // The server went silent or closed the session: the stream is lost, not ended.
            if (!m_stop && m_onStall)
                m_onStall(m_loginHandle);
            break;
        }
        OnvifStreamInfo info {};
        frame.clear();
        if (packet->stream_index == video && packet->size > 0) {
            lastVideo = SteadyMs();
            const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            keySeen = keySeen || key;
            if (keySeen) {
                annexB.clear();
                if (!StartsWithStartCode(packet->data, packet->size) &&
                    !COnvifStream::LengthPrefixedToAnnexB(packet->data, packet->size, annexB))
                    annexB.clear();
                else if (annexB.empty())
                    annexB.assign(packet->data, packet->data + packet->size);
                if (!annexB.empty()) {
                    // A key frame carries its parameter sets, so a decoder can start there.
                    if (key && !HasParameterSets(annexB.data(), static_cast<int>(annexB.size()), hevc))
                        annexB.insert(annexB.begin(), parameterSets.begin(), parameterSets.end());
                    const auto length = static_cast<uint32_t>(annexB.size());
                    if (key)
                        parser.PictureSize(annexB, width, height);
                    if (key)
                        quoril::wire::AppendKeyFrameHeader(frame, rate, std::clamp(width, 0, kMaxHeaderSide),
                                                           std::clamp(height, 0, kMaxHeaderSide), PackedNow(), length);
                    else
                        quoril::wire::AppendPFrameHeader(frame, length);
                    frame.insert(frame.end(), annexB.begin(), annexB.end());
                    info.frameType = key ? 0 : 1;
                }
            }
        } else if (packet->stream_index == audio && packet->size > 0) {
            // Every audio frame leaves as A-law, which is what its header says.
            alaw.clear();
            m_audioConverter->Convert(packet, alaw);
            const int size = static_cast<int>(std::min<size_t>(alaw.size(), INT32_MAX));
            for (int at = 0; at < size && !m_stop; at += kMaxAudioFrame) {
                const int length = std::min(kMaxAudioFrame, size - at);
                frame.clear();
                quoril::wire::AppendAudioFrameHeader(frame, static_cast<uint16_t>(length));
                frame.insert(frame.end(), alaw.begin() + at, alaw.begin() + at + length);
                info.frameType = 2;
                if (at + length < size)
                    m_callback(m_handle, &info, frame.data(), static_cast<int>(frame.size()), m_user);
            }
        }
        av_packet_unref(packet);
        if (!frame.empty() && !m_stop)
            m_callback(m_handle, &info, frame.data(), static_cast<int>(frame.size()), m_user);
    }
    av_packet_free(&packet);
}

} // namespace onvif
