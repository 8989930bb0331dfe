// CLumacorBuffers: caller-owned picture buffers laid out as the decoder documents them
// (each plane 15 + stride * edged height bytes, stride = width + 64), with the reference
// flag the decoder sets while it still holds a buffer. The test runner, the fuzz target and
// the benchmark all hand their pictures to MP4_Dec_Decode from one of these pools.
#pragma once

#include "Lumacor.h"

#include <cstdint>
#include <vector>

class CLumacorBuffers
{
public:
    // A width or height of 0 sizes the buffers for the largest picture, 1920x1088.
    CLumacorBuffers(int width, int height, int count = 3);

    // The first buffer the decoder does not hold, or -1 when it holds every one.
    int FirstFree() const;
    // A picture description of buffer `index`: its planes and its reference flag.
    MP4_Dec_Picture Picture(int index);
    int32_t Flag(int index) const { return m_flags[static_cast<size_t>(index)]; }
    // Marks every buffer free again, as after the decoder is closed.
    void ReleaseAll();
    int Count() const { return static_cast<int>(m_flags.size()); }

private:
    struct Planes {
        std::vector<uint8_t> y, u, v;
    };
    std::vector<Planes> m_planes;
    std::vector<int32_t> m_flags; // never resized: the decoder keeps pointers to these
};
