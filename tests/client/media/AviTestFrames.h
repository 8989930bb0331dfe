// Frames as the stream reader hands them to the AVI writer: private header and made-up payload.
#pragma once

#include "Flumet.h"
#include "QuorilWire.h"

#include <cstddef>
#include <cstdint>

namespace avi_test {

using quoril::wire::Bytes;

// One fixed time for all key frames, so the bytes are the same on every run.
const uint32_t kTime = quoril::wire::PackFrameTime(2024, 5, 17, 13, 45, 30);

// Fields not set here stay zero from the braces, in AudioInfo as well.
inline FlumetFrame VideoInfo(bool key)
{
    FlumetFrame info{};
    info.frameType = FLUMET_FRAME_VIDEO;
    info.subType = key ? FLUMET_VIDEO_KEY : FLUMET_VIDEO_P;
    info.codec = FLUMET_CODEC_H264;
    return info;
}

inline FlumetFrame AudioInfo()
{
    FlumetFrame info{};
    info.frameType = FLUMET_FRAME_AUDIO;
    info.subType = FLUMET_AUDIO_ALAW;
    info.sampleBits = 8;
    info.sampleRate = 8000;
    return info;
}

// Each byte is 13 more than the last, wrapped to 8 bits: seed 1 gives 1, 14, 27, and 5 at index 20
// (261 - 256). Different seeds keep key, P and audio payloads apart.
inline Bytes Payload(size_t size, unsigned char seed)
{
    Bytes payload(size);
    for (size_t i = 0; i < size; ++i)
        payload[i] = static_cast<unsigned char>(seed + i * 13);
    return payload;
}

// A private header followed by `payloadSize` bytes of made-up payload.
inline Bytes WithPayload(Bytes header, size_t payloadSize, unsigned char seed)
{
    const Bytes payload = Payload(payloadSize, seed);
    header.insert(header.end(), payload.begin(), payload.end());
    return header;
}

// The header states the payload's size without the header itself, so the returned bytes are longer
// than payloadSize.
inline Bytes KeyFrame(size_t payloadSize, int frameRate = 25)
{
    Bytes header;
    quoril::wire::AppendKeyFrameHeader(header, frameRate, 352, 288, kTime, static_cast<uint32_t>(payloadSize));
    return WithPayload(header, payloadSize, 1);
}

inline Bytes PFrame(size_t payloadSize)
{
    Bytes header;
    quoril::wire::AppendPFrameHeader(header, static_cast<uint32_t>(payloadSize));
    return WithPayload(header, payloadSize, 2);
}

// The header holds the size in 16 bits, so payloadSize must not exceed 65535 or header and payload
// would disagree.
inline Bytes AudioFrame(size_t payloadSize)
{
    Bytes header;
    quoril::wire::AppendAudioFrameHeader(header, static_cast<uint16_t>(payloadSize));
    return WithPayload(header, payloadSize, 3);
}

} // namespace avi_test
