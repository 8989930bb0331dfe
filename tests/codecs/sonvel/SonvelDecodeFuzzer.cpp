// Feeds arbitrary bytes to the decoder the way a streaming host does: in slices chosen by
// the first byte, offering unused bytes again, and stepping ahead after an error.
// SONVEL_FUZZ_KERNELS=plain or AVX2 forces that set of the inner loops; unset, the
// processor's best set runs.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "AacSynthesisKernels.h"
#include "Sonvel.h"

namespace {

constexpr size_t kMaxInput = 8192;

// Where a host that steps a byte at a time after a refused ADTS frame would next meet another
// frame. The decoder skips to the first sync word itself and refuses without consuming, so
// every byte before a damaged frame would decode (and synthesise) that same frame again: a
// few hundred bytes of noise in front of one bad frame cost hundreds of decodes per input.
// Jumping to the next sync word gives the decoder the same frames, each once. At least 1.
size_t NextSyncWord(const std::vector<uint8_t>& bytes)
{
    size_t i = 1;
    for (; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] & 0xF0) == 0xF0)
            return i;
    }
    // A last 0xFF may begin a sync word the next slice completes.
    return i < bytes.size() && bytes[i] == 0xFF ? i : bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* wanted = getenv("SONVEL_FUZZ_KERNELS");
    if (wanted == nullptr)
        return 0;
    const sonvel::SynthesisKernels* set = nullptr;
    if (strcmp(wanted, "plain") == 0)
        set = &sonvel::PlainSynthesisKernels();
    if (strcmp(wanted, "AVX2") == 0)
        set = sonvel::Avx2SynthesisKernels();
    if (strcmp(wanted, "AVX512") == 0)
        set = sonvel::Avx512SynthesisKernels();
    if (set == nullptr) {
        fprintf(stderr, "no %s set here: fuzzing the best set\n", wanted);
        return 0;
    }
    sonvel::ForceSynthesisKernels(set);
    fprintf(stderr, "fuzzing the %s set\n", wanted);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > kMaxInput)
        return 0;
    // Each input byte can end at most one raw block of two channels; one buffer for all runs.
    static std::vector<int16_t> pcm(kMaxInput * 2048 + 16384);
    const size_t slice = 1 + data[0] * 4;
    ++data;
    --size;
    // ADIF blocks have no sync word: there each byte after an error is a new start.
    const bool adif = size >= 4 && memcmp(data, "ADIF", 4) == 0;
    AAC_DEC_Context* ctx = nullptr;
    if (AAC_DEC_Open(&ctx) != 0)
        return 0;
    std::vector<uint8_t> pending;
    size_t at = 0;
    while (at < size || !pending.empty()) {
        const size_t n = size - at < slice ? size - at : slice;
        pending.insert(pending.end(), data + at, data + at + n);
        at += n;
        int32_t consumed = 0;
        int32_t produced = 0;
        const int32_t r =
            AAC_DEC_Decode(ctx, pending.data(), pcm.data(), static_cast<int32_t>(pending.size()), &consumed, &produced);
        if (consumed < 0 || static_cast<size_t>(consumed) > pending.size())
            __builtin_trap();
        if (produced < 0 || static_cast<size_t>(produced) > (pending.size() * 2048 + 16384) * 2)
            __builtin_trap();
        if (r == 5 && consumed == 0)
            consumed = adif ? 1 : static_cast<int32_t>(NextSyncWord(pending));
        pending.erase(pending.begin(), pending.begin() + consumed);
        if (r == 4 && at >= size)
            break;
        if (r != 0 && r != 4 && r != 5)
            break;
    }
    AAC_DEC_Close(ctx);
    return 0;
}
