// The IMA/DVI 4-bit ADPCM block coder for one channel, as pure functions over one block.
#ifndef TAVRIN_IMAADPCM_H
#define TAVRIN_IMAADPCM_H

#include <stdint.h>

namespace tavrin {

constexpr int kMaxStepIndex = 88;

// Bytes of one encoded block of `samples` samples: the 4-byte header and one code per
// sample after the first, two codes to a byte.
inline int32_t EncodedBlockBytes(int32_t samples)
{
    return 4 + samples / 2;
}

// Samples held by an encoded block of `blockBytes` bytes.
inline int32_t DecodedBlockSamples(int32_t blockBytes)
{
    return 2 * blockBytes - 7;
}

// Codes `samples` samples into EncodedBlockBytes(samples) bytes at `out`, starting from
// *stepIndex (written into the header); leaves the index and the last reconstructed
// sample reached at the end of the block.
void EncodeBlock(const int16_t* pcm, int32_t samples, int16_t* stepIndex, int16_t* predictor, uint8_t* out);

// Decodes one block of `blockBytes` bytes (at least 4) into DecodedBlockSamples(blockBytes)
// samples; a header index beyond the table is taken as its last entry.
void DecodeBlock(const uint8_t* block, int32_t blockBytes, int16_t* stepIndex, int16_t* predictor, int16_t* pcm);

} // namespace tavrin

#endif
