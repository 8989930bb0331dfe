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

constexpr int kMaxAudioFrame = 65535;
// A picture gathered from packets of one time leaves at this size however many more follow:
// a camera that never moves its time on must not make the stream grow without bound.
constexpr size_t kMaxPicture = 16 * 1024 * 1024;

int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool StartsWithStartCode(const uint8_t* data, int size)
{
    return (size >= 3 && data[0] == 0 && data[1] == 0 && data[2] == 1)
        || (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1);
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

// The key-frame header's codec byte for a video codec the player shows; 0 for any other.
int FrameCodecOf(AVCodecID codec)
{
    switch (codec) {
    case AV_CODEC_ID_H264:
    case AV_CODEC_ID_HEVC:
        return quoril::wire::kCodecH26x;
    case AV_CODEC_ID_MPEG4:
        return quoril::wire::kCodecMpeg4;
    case AV_CODEC_ID_MJPEG:
        return quoril::wire::kCodecMjpeg;
    default:
        return 0;
    }
}

// The name a refusal gives the format of audio that is not carried.
int AudioFormatOf(AVCodecID codec)
{
    switch (codec) {
    case AV_CODEC_ID_OPUS:
        return ONVIF_AUDIO_FORMAT_OPUS;
    case AV_CODEC_ID_ADPCM_G722:
        return ONVIF_AUDIO_FORMAT_G722;
    case AV_CODEC_ID_ADPCM_G726:
    case AV_CODEC_ID_ADPCM_G726LE:
        return ONVIF_AUDIO_FORMAT_G726;
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
        return ONVIF_AUDIO_FORMAT_MPEG;
    case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_U8:
        return ONVIF_AUDIO_FORMAT_PCM;
    default:
        return ONVIF_AUDIO_FORMAT_OTHER;
    }
}

// Whether the frame holds what a decoder needs to start: H.264's SPS, H.265's VPS or SPS, an
// MPEG-4 video object layer (start codes 00 00 01 20 to 2F).
bool HasParameterSets(const uint8_t* data, int size, AVCodecID codec)
{
    bool found = false;
    ForEachNal(data, size, [&](uint8_t header) {
        if (codec == AV_CODEC_ID_HEVC)
            found = found || ((header >> 1) & 0x3F) == 32 || ((header >> 1) & 0x3F) == 33;
        else if (codec == AV_CODEC_ID_MPEG4)
            found = found || (header >= 0x20 && header <= 0x2F);
        else
            found = found || (header & 0x1F) == 7;
    });
    return found;
}

// Whether the NAL unit of this (first) header byte is a slice of a picture.
bool IsSlice(uint8_t header, bool hevc)
{
    return hevc ? ((header >> 1) & 0x3F) <= 31 : (header & 0x1F) >= 1 && (header & 0x1F) <= 5;
}

// Whether an Annex B buffer of H.264 (or H.265) holds a slice.
bool HoldsSlice(const uint8_t* data, int size, bool hevc)
{
    bool slice = false;
    ForEachNal(data, size, [&](uint8_t header) { slice = slice || IsSlice(header, hevc); });
    return slice;
}

// Whether an Annex B packet of H.264 (or H.265) goes on with the picture gathered so far
// whatever its time says: its first slice is not its picture's first (the reader puts the
// parameter sets before every slice of a key frame), or the picture holds no slice yet (its
// parameter sets and SEI come before its slices).
bool ContinuesPicture(const uint8_t* data, int size, bool hevc, bool pictureHasSlice)
{
    if (!pictureHasSlice)
        return true;
    // The first bit after a slice's NAL header is 0 when it is not its picture's first (H.264:
    // first_mb_in_slice is not 0; H.265: first_slice_segment_in_pic_flag is 0).
    for (int i = 0; i + 3 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        const int header = i + 3;
        if (IsSlice(data[header], hevc)) {
            const int first = header + (hevc ? 2 : 1);
            return first < size && (data[first] & 0x80) == 0;
        }
        i += 2;
    }
    return false;
}

// Puts an Annex B access unit in the order the maker's key frames have, which the readers of
// the stream rely on: parameter sets first (they tell the codec), then the rest. Access unit
// delimiters, which carry nothing a decoder needs, are left out.
void OrderAccessUnit(Bytes& unit, bool hevc)
{
    struct Nal {
        size_t begin;
        size_t end;
        bool parameterSet;
    };
    std::vector<Nal> nals;
    const size_t size = unit.size();
    auto startAt = [&](size_t at) { return at + 3 <= size && unit[at] == 0 && unit[at + 1] == 0 && unit[at + 2] == 1; };
    size_t at = 0;
    while (at < size && !startAt(at))
        ++at;
    if (at > 0 && at < size && unit[at - 1] == 0)
        --at; // a four-byte start code
    const size_t first = at;
    while (at < size) {
        size_t code = at;
        while (code < size && unit[code] == 0)
            ++code;
        const size_t header = code + 1; // past the 01 of the start code
        size_t next = header;
        while (next + 3 <= size && !startAt(next))
            ++next;
        if (next + 3 > size)
            next = size;
        size_t end = next;
        if (end < size && end > header && unit[end - 1] == 0)
            --end; // the next one's four-byte start code
        if (header < end) {
            const int type = hevc ? (unit[header] >> 1) & 0x3F : unit[header] & 0x1F;
            const bool delimiter = hevc ? type == 35 : type == 9;
            if (!delimiter)
                nals.push_back({at, end, hevc ? type >= 32 && type <= 34 : type == 7 || type == 8});
        }
        at = end;
    }
    if (nals.empty())
        return;
    Bytes ordered(unit.begin(), unit.begin() + static_cast<std::ptrdiff_t>(first));
    for (const bool parameterSets : {true, false}) {
        for (const Nal& nal : nals) {
            if (nal.parameterSet == parameterSets)
                ordered.insert(ordered.end(), unit.begin() + static_cast<std::ptrdiff_t>(nal.begin),
                               unit.begin() + static_cast<std::ptrdiff_t>(nal.end));
        }
    }
    unit.swap(ordered);
}

// Why a session whose video the player cannot show is refused: what the video is, where the
// operator can tell the camera what to send instead.
int UnshownVideoRefusal(const AVFormatContext* format)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* codec = format->streams[i]->codecpar;
        if (codec->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        switch (codec->codec_id) {
        case AV_CODEC_ID_MPEG1VIDEO:
        case AV_CODEC_ID_MPEG2VIDEO:
            return ONVIF_ERR_FORMAT_MPEG2;
        case AV_CODEC_ID_H263:
        case AV_CODEC_ID_H263P:
            return ONVIF_ERR_FORMAT_H263;
        default:
            return ONVIF_ERR_FORMAT;
        }
    }
    return ONVIF_ERR_FORMAT_NO_VIDEO;
}

// An MPEG-4 Part 2 frame whose picture is intra coded (vop_coding_type 0): a decoder can start
// there whether or not the transport marked it.
bool IsMpeg4IntraPicture(const uint8_t* data, int size)
{
    for (int i = 0; i + 4 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0xB6)
            return (data[i + 4] >> 6) == 0;
    }
    return false;
}

// The picture size a key frame's parameter sets tell, through the codec's parser.
class CodecParser
{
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

// Each picture's time from RTP, on the picture clock and counted from the stream's first
// picture, and the rate the key-frame header tells: the one the last pictures came at.
class PictureClock
{
public:
    PictureClock(AVRational timeBase, int rate) : m_timeBase(timeBase), m_rate(rate) {}

    // The time of a picture of stream time `stamp`; one picture after the last without one.
    int64_t Take(int64_t stamp)
    {
        int64_t ticks = m_last + quoril::wire::kPictureClock / std::max(m_rate, 1);
        if (stamp != AV_NOPTS_VALUE && m_timeBase.num > 0 && m_timeBase.den > 0) {
            if (m_first == AV_NOPTS_VALUE)
                m_first = stamp;
            ticks = std::max<int64_t>(
                av_rescale_q(stamp - m_first, m_timeBase, AVRational{1, int(quoril::wire::kPictureClock)}), 0);
        }
        m_last = ticks;
        return ticks;
    }

    // At a key frame: the rate over the pictures since the one before.
    int KeyFrameRate(int64_t ticks)
    {
        if (m_pictures > 0 && ticks > m_keyTicks)
            m_rate = COnvifStream::HeaderFrameRate(
                static_cast<int>(std::min<int64_t>(m_pictures * quoril::wire::kPictureClock, INT32_MAX)),
                static_cast<int>(std::min<int64_t>(ticks - m_keyTicks, INT32_MAX)));
        m_keyTicks = ticks;
        m_pictures = 0;
        return m_rate;
    }
    void Counted() { ++m_pictures; }

private:
    AVRational m_timeBase;
    int m_rate;
    int64_t m_first = AV_NOPTS_VALUE;
    int64_t m_last = 0;
    int64_t m_keyTicks = 0;
    int64_t m_pictures = 0;
};

uint32_t PackedNow()
{
    const time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    return quoril::wire::PackFrameTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                       local.tm_min, local.tm_sec);
}

} // namespace

COnvifStream::COnvifStream(int handle, int loginHandle, OnvifStreamCallback callback, void* user, int timeoutMs,
                           int stallMs, std::function<void(int loginHandle)> onStall)
    : m_handle(handle)
    , m_loginHandle(loginHandle)
    , m_callback(callback)
    , m_user(user)
    , m_timeoutMs(timeoutMs)
    , m_stallMs(stallMs)
    , m_onStall(std::move(onStall))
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
        const uint32_t length =
            (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) | (uint32_t(data[at + 2]) << 8) | data[at + 3];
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

int COnvifStream::Open(const std::string& url, const std::string& user, const std::string& password, bool allowBasic)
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
    // A session without video the player shows would give a black window that claims to
    // play: it fails here, with its reason.
    if (!ChooseStreams())
        return UnshownVideoRefusal(m_format);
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
        if (m_video < 0 && FrameCodecOf(codec->codec_id) != 0)
            m_video = static_cast<int>(i);
        else if (m_audio < 0 && codec->codec_type == AVMEDIA_TYPE_AUDIO && CAudioToAlaw::Accepts(codec->codec_id))
            m_audio = static_cast<int>(i);
    }
    // Audio that cannot be carried is told, not dropped in silence.
    m_audioState = ONVIF_AUDIO_NONE;
    m_audioFormat = ONVIF_AUDIO_FORMAT_NONE;
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVCodecParameters* codec = m_format->streams[i]->codecpar;
        if (codec->codec_type != AVMEDIA_TYPE_AUDIO || m_audioState == ONVIF_AUDIO_UNSUPPORTED)
            continue;
        m_audioState = ONVIF_AUDIO_UNSUPPORTED;
        m_audioFormat = AudioFormatOf(codec->codec_id);
    }
    m_audioConverter = std::make_unique<CAudioToAlaw>();
    if (m_audio >= 0 && !m_audioConverter->Open(m_format->streams[m_audio]->codecpar))
        m_audio = -1;
    if (m_audio >= 0) {
        m_audioState = ONVIF_AUDIO_CARRIED;
        m_audioFormat = ONVIF_AUDIO_FORMAT_NONE;
    }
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
    AVCodecID codecId = AV_CODEC_ID_NONE;
    int width = 0, height = 0, rate = 25;
    Bytes parameterSets;
    if (video >= 0) {
        const AVStream* stream = m_format->streams[video];
        codecId = stream->codecpar->codec_id;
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
    const bool hevc = codecId == AV_CODEC_ID_HEVC;
    CodecParser parser(video >= 0 ? m_format->streams[video]->codecpar->codec_id : AV_CODEC_ID_NONE);
    PictureClock clock(m_format->streams[video]->time_base, rate);
    bool keySeen = false;
    Bytes frame;
    Bytes annexB;
    // The packets of one picture (its slices, a large one's fragments) share its RTP time: they
    // are gathered and leave as one frame once the next picture begins, so that a frame is
    // always a whole picture with its own time.
    Bytes picture;
    bool pictureKey = false;
    bool pictureSlice = false;
    const bool h26xStream = FrameCodecOf(codecId) == quoril::wire::kCodecH26x;
    int64_t pictureStamp = AV_NOPTS_VALUE;
    OnvifStreamInfo pictureInfo{};
    auto takePicture = [&]() {
        frame.clear();
        pictureInfo = OnvifStreamInfo{};
        const bool key = pictureKey;
        keySeen = keySeen || key;
        if (!keySeen || picture.empty())
            return;
        annexB.clear();
        const int size = static_cast<int>(std::min<size_t>(picture.size(), INT32_MAX));
        // MPEG-4 and JPEG pictures go as they come; only H.264 and H.265 may come with length
        // prefixes, and only they carry the picture's time.
        const bool h26x = FrameCodecOf(codecId) == quoril::wire::kCodecH26x;
        if (!h26x)
            annexB = picture;
        else if (!StartsWithStartCode(picture.data(), size)
                 && !COnvifStream::LengthPrefixedToAnnexB(picture.data(), size, annexB))
            annexB.clear();
        else if (annexB.empty())
            annexB = picture;
        if (annexB.empty())
            return;
        if (h26x)
            OrderAccessUnit(annexB, hevc);
        // A key frame carries its parameter sets, so a decoder can start there.
        if (key && codecId != AV_CODEC_ID_MJPEG
            && !HasParameterSets(annexB.data(), static_cast<int>(annexB.size()), codecId))
            annexB.insert(annexB.begin(), parameterSets.begin(), parameterSets.end());
        if (key)
            parser.PictureSize(annexB, width, height);
        // The picture keeps the time the camera gave it, so that a recording plays at the
        // camera's pace whatever its rate.
        const int64_t ticks = clock.Take(pictureStamp);
        if (key)
            rate = clock.KeyFrameRate(ticks);
        clock.Counted();
        if (h26x)
            quoril::wire::InsertPictureTime(annexB, hevc, ticks);
        const auto length = static_cast<uint32_t>(annexB.size());
        // A side past the header's byte (4K) is told by the parameter sets.
        if (key)
            quoril::wire::AppendKeyFrameHeader(frame, rate, width, height, PackedNow(), length,
                                               static_cast<quoril::wire::FrameCodec>(FrameCodecOf(codecId)));
        else
            quoril::wire::AppendPFrameHeader(frame, length);
        frame.insert(frame.end(), annexB.begin(), annexB.end());
        pictureInfo.frameType = key ? 0 : 1;
    };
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
        OnvifStreamInfo info{};
        frame.clear();
        if (packet->stream_index == video && packet->size > 0) {
            lastVideo = SteadyMs();
            const int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            // A sender report that arrives between the slices of one picture moves the reader's
            // mapping of RTP time by a few ticks: the slices after it must not leave as a
            // picture of their own.
            const bool nextPicture = stamp != AV_NOPTS_VALUE && pictureStamp != AV_NOPTS_VALUE && stamp != pictureStamp
                && !(h26xStream && StartsWithStartCode(packet->data, packet->size)
                     && ContinuesPicture(packet->data, packet->size, hevc, pictureSlice));
            if (!picture.empty() && (nextPicture || picture.size() + size_t(packet->size) > kMaxPicture)) {
                takePicture();
                info = pictureInfo;
                picture.clear();
                pictureKey = false;
                pictureSlice = false;
                pictureStamp = AV_NOPTS_VALUE;
            }
            picture.insert(picture.end(), packet->data, packet->data + packet->size);
            pictureSlice = pictureSlice || (h26xStream && HoldsSlice(packet->data, packet->size, hevc));
            // Every JPEG picture stands alone; an MPEG-4 intra picture is one whether or not the
            // transport marked it.
            pictureKey = pictureKey || (packet->flags & AV_PKT_FLAG_KEY) != 0 || codecId == AV_CODEC_ID_MJPEG
                || (codecId == AV_CODEC_ID_MPEG4 && IsMpeg4IntraPicture(packet->data, packet->size));
            if (pictureStamp == AV_NOPTS_VALUE)
                pictureStamp = stamp;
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
