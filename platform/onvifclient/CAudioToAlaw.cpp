/*
 * Turns the audio packets of one stream into A-law bytes at 8 kHz in one channel. Open decides
 * once whether packets can be copied unchanged or need a decoder. Convert then either copies the
 * packet or drains the decoder, passes each frame through a resampler and codes the 16-bit samples
 * as A-law. The resampler is made at the first decoded frame and made again when the frame format
 * changes. Open has to succeed before Convert is used, and is meant to run once per object, since
 * it does not free an earlier decoder.
 */
#include "CAudioToAlaw.h"

#include "QuorilWire.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace onvif {

namespace {

constexpr int kAlawRate = 8000;
// More samples than one packet decodes to is a broken stream, not audio.
constexpr int kMaxSamples = 1 << 16;

} // namespace

// FFmpeg's free functions accept null pointers, so this also serves a pass-through object and one
// whose Open failed halfway.
CAudioToAlaw::~CAudioToAlaw()
{
    swr_free(&m_resampler);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_decoder);
}

bool CAudioToAlaw::Accepts(AVCodecID codec)
{
    return codec == AV_CODEC_ID_PCM_ALAW || codec == AV_CODEC_ID_PCM_MULAW || codec == AV_CODEC_ID_AAC;
}

bool CAudioToAlaw::Open(const AVCodecParameters* codec)
{
    if (!codec || !Accepts(codec->codec_id))
        return false;
    // A session description that names no rate or channels means G.711's 8 kHz mono.
    m_passThrough = codec->codec_id == AV_CODEC_ID_PCM_ALAW
        && (codec->sample_rate == kAlawRate || codec->sample_rate == 0) && codec->ch_layout.nb_channels <= 1;
    if (m_passThrough)
        return true;
    const AVCodec* decoder = avcodec_find_decoder(codec->codec_id);
    m_decoder = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    m_frame = av_frame_alloc();
    if (!m_decoder || !m_frame || avcodec_parameters_to_context(m_decoder, codec) < 0)
        return false;
    // Raw mu-law carries no rate or layout of its own, so both are filled in before the decoder
    // opens.
    if (m_decoder->sample_rate <= 0)
        m_decoder->sample_rate = kAlawRate;
    if (m_decoder->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&m_decoder->ch_layout, 1);
    m_decoder->thread_count = 1;
    return avcodec_open2(m_decoder, decoder, nullptr) >= 0;
}

// Keeps the current resampler while rate, sample format and channel count stay the same, so that
// its filter history runs on across packets. After a failure it is left null and the next frame
// tries again.
bool CAudioToAlaw::Resampler(AVFrame* frame)
{
    if (m_resampler && frame->sample_rate == m_inRate && frame->format == m_inFormat
        && frame->ch_layout.nb_channels == m_inChannels)
        return true;
    swr_free(&m_resampler);
    AVChannelLayout mono;
    av_channel_layout_default(&mono, 1);
    if (swr_alloc_set_opts2(&m_resampler, &mono, AV_SAMPLE_FMT_S16, kAlawRate, &frame->ch_layout,
                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr)
            < 0
        || swr_init(m_resampler) < 0) {
        swr_free(&m_resampler);
        return false;
    }
    m_inRate = frame->sample_rate;
    m_inFormat = frame->format;
    m_inChannels = frame->ch_layout.nb_channels;
    return true;
}

void CAudioToAlaw::Convert(const AVPacket* packet, std::vector<uint8_t>& out)
{
    if (!packet || packet->size <= 0)
        return;
    if (m_passThrough) {
        out.insert(out.end(), packet->data, packet->data + packet->size);
        return;
    }
    if (!m_decoder || avcodec_send_packet(m_decoder, packet) < 0)
        return;
    while (avcodec_receive_frame(m_decoder, m_frame) == 0) {
        if (m_frame->nb_samples > 0 && m_frame->nb_samples <= kMaxSamples && m_frame->sample_rate > 0
            && Resampler(m_frame)) {
            // The resampler may also hold samples from earlier frames, so the room comes from its
            // own upper bound plus a small margin. With 1024 samples at 16 kHz about 512 come out.
            m_pcm.resize(static_cast<size_t>(swr_get_out_samples(m_resampler, m_frame->nb_samples)) + 16);
            auto* to = reinterpret_cast<uint8_t*>(m_pcm.data());
            const int made = swr_convert(m_resampler, &to, static_cast<int>(m_pcm.size()),
                                         const_cast<const uint8_t**>(m_frame->extended_data), m_frame->nb_samples);
            // A failed conversion gives a negative count, and the loop then adds nothing.
            for (int i = 0; i < made; ++i)
                out.push_back(quoril::wire::LinearToAlaw(m_pcm[static_cast<size_t>(i)]));
        }
        av_frame_unref(m_frame);
    }
}

} // namespace onvif
