// Arbitrary bytes through a playing port's input path: the frame splitter, the decoders
// and the scaler's callbacks. The first byte chooses where the data is cut into blocks.
#include "Rendax.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace {

constexpr int kPort = 0;

int OpenOnce()
{
    const int opened = Rendax_OpenStream(kPort, nullptr, 0, 4096000);
    Rendax_SetDecodeCallback(
        kPort, RENDAX_DECODE_VIDEO_AUDIO, +[](int, const char*, int32_t, const RendaxFrameInfo*, void*) {}, nullptr);
    Rendax_Play(kPort, 0);
    Rendax_PlaySound(kPort);
    return opened;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int opened = OpenOnce();
    if (!opened || size == 0)
        return 0;
    // Each input starts a fresh stream.
    Rendax_ResetBuffer(kPort, RENDAX_BUF_VIDEO_SOURCE);
    const size_t block = 1 + data[0] % 64;
    for (size_t at = 1; at < size; at += block) {
        const size_t length = size - at < block ? size - at : block;
        Rendax_InputData(kPort, data + at, static_cast<uint32_t>(length));
    }
    // Waits for the decode thread, so a crash belongs to this input.
    RendaxPortStats stats{};
    while (Rendax_GetPortStats(kPort, &stats) && stats.blocksDone != stats.blocksIn)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    int32_t width = 0, height = 0;
    Rendax_GetPictureSize(kPort, &width, &height);
    return 0;
}
