// The exported functions: block buffering around the pure block coder.
#include "Tavrin.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "ImaAdpcm.h"

struct IMA_State {
    int16_t predictor;     // last reconstructed sample of the latest block
    int16_t stepIndex;     // carried from block to block
    uint8_t* decoderBlock; // one encoded block being collected
    int32_t decoderFill;   // bytes in decoderBlock
    int16_t* encoderBlock; // one block of samples being collected
    int32_t encoderFill;   // samples in encoderBlock
    int32_t encoderReady;
    int32_t decoderReady;
    int32_t bytesPerBlock; // output bytes of one block in the direction in use
    int32_t blockSize;     // the block size argument of the first call, which later calls must repeat
};

// Hosts are built separately: the buffer record's layout is fixed (64-bit build).
static_assert(sizeof(IMA_Buffer) == 16, "IMA_Buffer layout");
static_assert(offsetof(IMA_Buffer, length) == 8, "IMA_Buffer layout");

namespace {

enum Result : int32_t {
    kOk = 0,
    kNullState = 1,
    kBadArgument = 2,
    kNoMemory = 3,
    kEmptyInput = 5,
};

// The largest encoded block whose PCM size (4B - 14 bytes) still fits the 32-bit length.
constexpr int32_t kMaxDecoderBlockBytes = (INT32_MAX - 3) / 4;

} // namespace

extern "C" {

int32_t IMA_Init(IMA_State** state)
{
    if (state == nullptr)
        return kNullState;
    IMA_State* fresh = static_cast<IMA_State*>(calloc(1, sizeof(IMA_State)));
    if (fresh == nullptr)
        return kNoMemory;
    *state = fresh;
    return kOk;
}

int32_t IMA_Encode(IMA_State* state, const IMA_Buffer* input, int32_t pcmBlockBytes, int32_t* outBytes, uint8_t* output)
{
    if (state == nullptr || outBytes == nullptr || output == nullptr)
        return kBadArgument;
    const int32_t samplesPerBlock = pcmBlockBytes / 2;
    if (!state->encoderReady) {
        if (samplesPerBlock < 1)
            return kBadArgument;
        state->encoderBlock = static_cast<int16_t*>(malloc(sizeof(int16_t) * samplesPerBlock));
        if (state->encoderBlock == nullptr)
            return kNoMemory;
        state->encoderReady = 1;
        state->encoderFill = 0;
        state->blockSize = pcmBlockBytes;
        state->bytesPerBlock = tavrin::EncodedBlockBytes(samplesPerBlock);
    } else if (pcmBlockBytes != state->blockSize) {
        // The block buffer has the first call's size.
        return kBadArgument;
    }
    if (input == nullptr || input->data == nullptr)
        return kBadArgument;
    if (input->length <= 0)
        return kEmptyInput;

    int32_t remaining = input->length / 2;
    const int64_t blocks = (static_cast<int64_t>(state->encoderFill) + remaining) / samplesPerBlock;
    if (blocks * state->bytesPerBlock > INT32_MAX)
        return kBadArgument;

    *outBytes = 0;
    const int16_t* samples = input->data;
    while (remaining > 0) {
        int32_t take = samplesPerBlock - state->encoderFill;
        if (take > remaining)
            take = remaining;
        memcpy(state->encoderBlock + state->encoderFill, samples, sizeof(int16_t) * take);
        state->encoderFill += take;
        samples += take;
        remaining -= take;
        if (state->encoderFill < samplesPerBlock)
            break;
        tavrin::EncodeBlock(state->encoderBlock, samplesPerBlock, &state->stepIndex, &state->predictor,
                            output + *outBytes);
        *outBytes += state->bytesPerBlock;
        state->encoderFill = 0;
    }
    return kOk;
}

int32_t IMA_Decode(IMA_State* state, const uint8_t* input, int32_t inputBytes, int32_t blockBytes, IMA_Buffer* output)
{
    if (state == nullptr || output == nullptr)
        return kBadArgument;
    if (!state->decoderReady) {
        // A block needs its 4-byte header; the upper bound keeps the PCM size in range.
        if (blockBytes < 4 || blockBytes > kMaxDecoderBlockBytes)
            return kBadArgument;
        state->decoderBlock = static_cast<uint8_t*>(malloc(blockBytes));
        if (state->decoderBlock == nullptr)
            return kNoMemory;
        state->decoderReady = 1;
        state->decoderFill = 0;
        state->blockSize = blockBytes;
        state->bytesPerBlock = 4 * blockBytes - 14;
    }
    output->length = 0;
    if (blockBytes != state->blockSize)
        return kBadArgument;
    if (input == nullptr || output->data == nullptr)
        return kBadArgument;
    if (inputBytes == 0)
        return kEmptyInput;
    if (inputBytes < 0)
        return kOk;

    const int64_t blocks = (static_cast<int64_t>(state->decoderFill) + inputBytes) / blockBytes;
    if (blocks * state->bytesPerBlock > INT32_MAX)
        return kBadArgument;

    const int32_t samplesPerBlock = tavrin::DecodedBlockSamples(blockBytes);
    int16_t* pcm = output->data;
    int32_t remaining = inputBytes;
    while (remaining > 0) {
        int32_t take = blockBytes - state->decoderFill;
        if (take > remaining)
            take = remaining;
        memcpy(state->decoderBlock + state->decoderFill, input, take);
        state->decoderFill += take;
        input += take;
        remaining -= take;
        if (state->decoderFill < blockBytes)
            break;
        tavrin::DecodeBlock(state->decoderBlock, blockBytes, &state->stepIndex, &state->predictor, pcm);
        pcm += samplesPerBlock;
        output->length += state->bytesPerBlock;
        state->decoderFill = 0;
    }
    return kOk;
}

int32_t IMA_Cleanup(IMA_State* state)
{
    if (state == nullptr)
        return kNullState;
    free(state->encoderBlock);
    free(state->decoderBlock);
    free(state);
    return kOk;
}

} // extern "C"
