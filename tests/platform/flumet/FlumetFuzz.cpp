// Feeds arbitrary bytes to a parser in blocks of varying size and reads every byte of every
// frame it hands out, so that a frame reaching past the data held shows under the sanitizers.
#include "Flumet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The smallest buffer, so that lengths beyond it are reached.
    FlumetParser* parser = Flumet_Create(FLUMET_MODE_STREAM, FLUMET_MIN_BUFFER);
    if (!parser)
        abort();
    const size_t block = 1 + data[0] % 97;
    size_t at = 1;
    unsigned sum = 0;
    while (at < size) {
        const size_t want = size - at < block ? size - at : block;
        const int taken = Flumet_InputData(parser, data + at, static_cast<int>(want));
        if (taken < 0)
            abort();
        at += static_cast<size_t>(taken);
        FlumetFrame frame;
        int frames = 0;
        while (Flumet_GetNextFrame(parser, &frame) == 1) {
            ++frames;
            if (frame.length <= 0 || (frame.valid && frame.length < frame.headerLength))
                abort();
            for (int i = 0; i < frame.length; ++i)
                sum += frame.data[i];
        }
        if (taken == 0 && frames == 0)
            abort(); // stuck: the buffer is full and holds no frame
    }
    Flumet_Destroy(parser);
    return static_cast<int>(sum & 0);
}
