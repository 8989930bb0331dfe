// libFuzzer target over MP4_Dec_Decode: the input is fed as one stream, call after
// call, into caller buffers of exactly the documented size, with the watermark
// reader and the quantiser map switched on. LUMACOR_FUZZ_PRIMITIVES (plain, SSE2 or AVX2)
// forces a set of primitives, so that each set meets the same damaged streams; unset or empty,
// the processor's best set runs.
#include "CLumacorBuffers.h"
#include "Lumacor.h"
#include "Reconstruction.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 176;
constexpr int kHeight = 144;

size_t NextStartCode(const uint8_t* data, size_t size, size_t from)
{
    for (size_t i = from; i + 3 <= size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            return i;
        }
    }
    return size;
}

bool Initialise()
{
    MP4_Dec_Init(0);
    // Set but empty (as a CI environment list leaves it) means the same as unset: the best set.
    const char* wanted = std::getenv("LUMACOR_FUZZ_PRIMITIVES");
    if (wanted == nullptr || *wanted == '\0') {
        return true;
    }
    for (const lumacor::PrimitiveSet set : lumacor::kAllPrimitiveSets) {
        if (std::strcmp(wanted, lumacor::PrimitiveSetName(set)) == 0) {
            const lumacor::PrimitiveSet installed = lumacor::FillPrimitives(lumacor::g_reconstruction, set);
            std::fprintf(stderr, "fuzzing the %s primitives\n", lumacor::PrimitiveSetName(installed));
            return true;
        }
    }
    std::fprintf(stderr, "LUMACOR_FUZZ_PRIMITIVES: no set named %s\n", wanted);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = Initialise();
    (void)initialised;
    MP4_Dec_OpenParam param = {kWidth, kHeight};
    void* handle = MP4_Dec_Open(&param);
    if (handle == nullptr) {
        return 0;
    }
    MP4_Dec_WaterMark_Start(handle);
    CLumacorBuffers buffers(kWidth, kHeight);
    std::vector<uint8_t> quantMap(static_cast<size_t>((kWidth / 16 + 1) * (kHeight / 16)));
    size_t offset = 0;
    for (int call = 0; call < 64 && offset < size; ++call) {
        const int free = buffers.FirstFree();
        MP4_Dec_Picture picture = buffers.Picture(free < 0 ? 0 : free);
        picture.quantMap = quantMap.data();
        MP4_Dec_Input input{};
        input.picture = &picture;
        input.bitstream = data + offset;
        input.length = static_cast<int32_t>(size - offset);
        input.flags = 2;
        MP4_Dec_Output output{};
        const int32_t result = MP4_Dec_Decode(handle, &input, &output);
        if (result > 0) {
            offset += static_cast<size_t>(result);
        } else {
            offset = NextStartCode(data, size, offset + 1);
        }
    }
    MP4_Dec_WaterMarkInfo info{};
    uint8_t payload[128];
    info.payload = payload;
    MP4_Dec_WaterMark_Get(handle, &info);
    MP4_Dec_Close(handle);
    return 0;
}
