// Camera audio in the one form the private frame header carries: G.711 A-law, 8 kHz, mono.
// A-law at 8 kHz in one channel passes as it came; mu-law, A-law at other rates and AAC are
// decoded, mixed down to one channel, resampled to 8 kHz and coded as A-law, so that the
// player, the recorder and the files need to know no other format.
#pragma once

// FFmpeg's C headers want the C++ integer-constant macros defined before them.
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace onvif {

class CAudioToAlaw
{
public:
    CAudioToAlaw() = default;
    ~CAudioToAlaw();
    CAudioToAlaw(const CAudioToAlaw&) = delete;
    CAudioToAlaw& operator=(const CAudioToAlaw&) = delete;

    // The formats cameras send that are carried: G.711 A-law and mu-law, AAC.
    static bool Accepts(AVCodecID codec);
    // Prepares for the stream's audio; false when its decoder cannot be opened.
    bool Open(const AVCodecParameters* codec);
    // Appends the A-law bytes of one packet to `out`; a packet that does not decode adds
    // nothing (decoders such as AAC's may also keep the first samples back).
    void Convert(const AVPacket* packet, std::vector<uint8_t>& out);

private:
    bool Resampler(AVFrame* frame);

    bool m_passThrough = false;
    AVCodecContext* m_decoder = nullptr;
    AVFrame* m_frame = nullptr;
    SwrContext* m_resampler = nullptr;
    // What the resampler was made for: a decoder may change its output mid-stream.
    int m_inRate = 0, m_inFormat = -1, m_inChannels = 0;
    std::vector<int16_t> m_pcm;
};

} // namespace onvif
