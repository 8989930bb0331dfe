// Feeds arbitrary bytes to the decoder the way a streaming host does: in slices chosen by
// the first byte, offering unused bytes again, and stepping over a byte after an error.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "Sonvel.h"

namespace {

constexpr size_t kMaxInput = 8192;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    // Each input byte can end at most one raw block of two channels; one buffer for all runs.
    static std::vector<int16_t> pcm(kMaxInput * 2048 + 16384);
    const size_t slice = 1 + data[0] * 4;
    ++data;
    --size;
    AAC_DEC_Context* ctx = nullptr;
    if (AAC_DEC_Open(&ctx) != 0) return 0;
    std::vector<uint8_t> pending;
    size_t at = 0;
    while (at < size || !pending.empty()) {
        const size_t n = size - at < slice ? size - at : slice;
        pending.insert(pending.end(), data + at, data + at + n);
        at += n;
        int32_t consumed = 0;
        int32_t produced = 0;
        const int32_t r = AAC_DEC_Decode(ctx, pending.data(), pcm.data(), static_cast<int32_t>(pending.size()),
                                         &consumed, &produced);
        if (consumed < 0 || static_cast<size_t>(consumed) > pending.size()) __builtin_trap();
        if (produced < 0 || static_cast<size_t>(produced) > (pending.size() * 2048 + 16384) * 2) __builtin_trap();
        if (r == 5 && consumed == 0) consumed = 1;
        pending.erase(pending.begin(), pending.begin() + consumed);
        if (r == 4 && at >= size) break;
        if (r != 0 && r != 4 && r != 5) break;
    }
    AAC_DEC_Close(ctx);
    return 0;
}
