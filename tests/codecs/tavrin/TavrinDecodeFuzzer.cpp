// Feeds arbitrary bytes to the decoder: the first two bytes choose the block size, the
// next one a slice length, so that odd sizes and partial blocks across calls are reached.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "Tavrin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int32_t blockBytes = static_cast<int32_t>((data[0] | (data[1] << 8)) % 4200);
    const size_t slice = 1 + data[2];
    data += 3;
    size -= 3;
    IMA_State* state = nullptr;
    if (IMA_Init(&state) != 0)
        return 0;
    std::vector<int16_t> pcm(2 * (slice + static_cast<size_t>(blockBytes)) + 16);
    for (size_t at = 0; at < size; at += slice) {
        const size_t n = size - at < slice ? size - at : slice;
        IMA_Buffer out{pcm.data(), 0};
        if (IMA_Decode(state, data + at, static_cast<int32_t>(n), blockBytes, &out) != 0)
            break;
        if (out.length < 0 || static_cast<size_t>(out.length) > pcm.size() * 2)
            __builtin_trap();
    }
    IMA_Cleanup(state);
    return 0;
}
