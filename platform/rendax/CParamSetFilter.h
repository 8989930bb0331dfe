// Keeps H.264 parameter sets that merely repeat from reaching the decoder. Cameras send their
// SPS and PPS again with every key frame; libavcodec parses each PPS into a fresh record of
// about 170 KB, zeroed, while the one in use stays alive until the next slice, so every port
// keeps a second record's worth of memory resident for nothing and clears it once a second.
// A parameter set is dropped only when it equals, byte for byte, the last one of its kind
// passed on: the decoder then holds exactly that set already.
#ifndef RENDAX_CPARAMSETFILTER_H
#define RENDAX_CPARAMSETFILTER_H

#include <cstddef>
#include <cstdint>
#include <vector>

class CParamSetFilter
{
public:
    // Forgets what was passed on: for a new decoder, or one that refused what it was given.
    void Reset();
    // The Annex B access unit to decode: `payload` itself, or a copy without the repeated
    // parameter sets (valid until the next call). Returns how many were dropped.
    uint32_t Filter(const unsigned char* payload, size_t size, const unsigned char*& out, size_t& outSize);

private:
    struct Unit {
        size_t start = 0; // the start code
        size_t body = 0;  // the NAL header
        size_t end = 0;   // the next start code, trailing zero bytes not counted
        bool drop = false;
    };
    // True when the unit repeats the last one of its kind; otherwise it becomes that one.
    bool Repeats(const unsigned char* payload, const Unit& unit);

    std::vector<Unit> m_units;
    std::vector<unsigned char> m_sps;
    std::vector<unsigned char> m_pps;
    std::vector<unsigned char> m_kept;
};

#endif
