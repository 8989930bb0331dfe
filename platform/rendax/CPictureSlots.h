// Where pictures that carry their presentation time go on a file's time line, in the order they
// are decoded. Cameras that send B-pictures send them after the picture they refer to, so the
// times come out of order (0, 3, 1, 2, 6, 4, 5 …): the file's rate is the step between times
// once sorted, and each picture takes the next slot of the decoding order, a picture shown later
// than the slots reached so far leaving the missed ones empty (a picture that came late). The
// pictures decoded before a picture but shown after it (the reorder depth, learnt as they come)
// are allowed for, so that B-pictures never count as a gap.
#ifndef RENDAX_CPICTURESLOTS_H
#define RENDAX_CPICTURESLOTS_H

#include <cstddef>
#include <cstdint>
#include <vector>

class CPictureSlots
{
public:
    static constexpr int kMaxRate = 120;
    // More pictures than this shown before a picture decoded earlier are taken for a gap.
    static constexpr int kMaxReorder = 16;
    // A picture later than this leaves no empty slots: the stream started again.
    static constexpr int kMaxGapSeconds = 60;

    // The rate (pictures a second, 1 to kMaxRate) of pictures with these presentation times on
    // a clock of `clock` ticks a second: the middle step between them once sorted, so that B-
    // pictures and a missed picture do not change it; `fallback` with fewer than two distinct times.
    static int RateOf(std::vector<int64_t> times, int64_t clock, int fallback);

    // The reorder depth of pictures with these presentation times, in decoding order.
    static int ReorderDepthOf(const std::vector<int64_t>& times);

    // Slots at `rate` pictures a second of a clock of `clock` ticks a second, for pictures of at
    // least the reorder depth `depth` (learnt further as pictures come). A picture more than
    // kMaxGapSeconds late, or shown before every picture of the last reorder span (the stream
    // started again), goes on in the next slot.
    CPictureSlots(int rate, int64_t clock, int depth = 0);

    // The slot of the next picture in decoding order, from its presentation time; a picture
    // without one (-1) takes the next slot.
    int64_t Next(int64_t time);
    int ReorderDepth() const { return m_depth; }

private:
    struct Recent {
        int64_t time;
        int later; // pictures decoded after it and shown before it
    };

    // Takes a picture's time into the reorder depth; true when the stream's clock began anew.
    bool Learn(int64_t time);

    const int m_rate;
    const int64_t m_clock;
    const int64_t m_maxGapSlots;
    int64_t m_lastSlot = -1;
    int64_t m_baseTime = -1;
    int64_t m_baseSlot = 0;
    int m_depth;
    std::vector<Recent> m_recent; // the last kMaxReorder timed pictures in decoding order
};

#endif
