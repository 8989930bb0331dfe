// The H.264 decoder's scratch for the unescaped units of a packet. libavcodec allocates it,
// cleared, at the first packet: the packet's size and 256 KB more for the largest macroblock
// pair a slice may hold, about 280 KB of which a camera's packets write a few pages. Its
// interface does not reach the block, so it is found once in the decoder's private context by
// the shape of the record that holds it, and the pages still zero are given back to the system.
// Where no record of that shape is found (another codec or libavcodec), nothing is done.
#ifndef RENDAX_CPACKETSCRATCH_H
#define RENDAX_CPACKETSCRATCH_H

#include <cstddef>

struct AVCodecContext;

class CPacketScratch {
public:
    // Decode thread, between two packets: gives back the scratch's zero pages when the scratch
    // is one it has not trimmed yet (the first, or a larger one a larger packet needed).
    // Returns the number of pages given back.
    size_t Trim(AVCodecContext* decoder);
    // The decoder was closed or opened anew: its record is looked for again.
    void Reset();

private:
    enum class Search { NotYet, Found, Absent };

    Search m_search = Search::NotYet;
    int m_attempts = 0;
    size_t m_offset = 0;                    // of the record in the decoder's private context
    const void* m_trimmed = nullptr;        // the scratch last trimmed
    int m_trimmedSize = 0;
};

#endif
