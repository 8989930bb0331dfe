// A tile binding packs the device id into bits 0 … 23 and the channel into bits 24 … 31.
#pragma once

namespace TileBinding {
inline int pack(int device, int channel)
{
    return (device & 0xFFFFFF) | static_cast<int>(static_cast<unsigned>(channel) << 24);
}
inline int device(int binding)
{
    return binding & 0xFFFFFF;
}
inline int channel(int binding)
{
    return binding >> 24;
}
} // namespace TileBinding
