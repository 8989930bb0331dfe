#pragma once
// The live view speaks of volume in steps 0 to 10; a decode channel takes 0 to 65535. A step
// outside 0-10 is clamped, so no request can wrap the channel's 16-bit volume.

#include <algorithm>
#include <cstdint>

constexpr int kVolumeSteps = 10;

// Step (clamped to 0-10) to the channel's volume: 10 is 65535.
constexpr uint16_t VolumeToChannel(int step)
{
    return static_cast<uint16_t>(std::clamp(step, 0, kVolumeSteps) * 65535 / kVolumeSteps);
}

// The channel's volume back to a step, 1 to 10: a quiet channel still reads as the lowest step.
constexpr int VolumeFromChannel(uint16_t volume)
{
    const int step = volume * kVolumeSteps / 65535;
    return step < kVolumeSteps ? step + 1 : step;
}
