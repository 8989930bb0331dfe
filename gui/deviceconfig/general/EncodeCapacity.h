// The encoder's capacity arithmetic of the encode page, free of widgets: the resolution table,
// what the extra stream of a channel may still use, and the bit-rate list of an answer. A
// device's encoder has a fixed capacity in pixels per second, shared by every stream of every
// channel; the extra stream gets what the others leave.
#pragma once

#include <QStringList>

#include <cstdint>

namespace encodecap {

struct Resolution {
    const char* name;
    uint32_t pixels;
    uint32_t extraMask; // bit n: row n may serve the extra stream while the main one uses this row
};

constexpr int kRows = 32;
// The row of a code; rows outside the table have no pixels and no mask.
const Resolution& row(int code);
inline uint32_t pixels(int code)
{
    return row(code).pixels;
}

// What the extra stream of `channel` may use, from the block's capacity figures.
struct ExtraLimits {
    int resolution = 0;     // the extra resolution, lowered when the device's mask demands it
    int topRow = -1;        // the largest row that fits; -1 when not one frame of it fits
    int limit = 0;          // highest extra frame rate; -1 when not one frame fits
    uint32_t offerMask = 0; // rows the main resolution allows for the extra stream
};
// `deviceOffers` holds the extra rows the device offered when the block was read (bit n: row
// n). A device that sends no mask for the channel's main resolution sets no limit of its own:
// its offers then stand for the mask, instead of an empty list no extra resolution could be
// picked from.
ExtraLimits extraLimits(const char* block, int size, int channel, uint32_t deviceOffers = 0);

// The texts of a bit-rate answer (at most 32 values, ending at the first value of 0 or less)
// and the entry to show: `reference`, the rate the stream has. A reference above 0 that the
// answer lacks is put in at its place among the values, so the page shows the device's own
// rate instead of a neighbour it does not have. An empty answer stays empty (-1); a reference
// of 0 or less shows the first value.
QStringList bitRateTexts(const int32_t* values, int reference, int& current);

} // namespace encodecap
