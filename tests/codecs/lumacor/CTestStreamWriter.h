// A small MPEG-4 Part 2 writer for streams libavcodec will not make: chosen VOL
// fields, N-VOPs, all-skipped P-VOPs and intra VOPs whose AC levels are given
// exactly (written as fixed-length escapes), for example to carry a watermark.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CTestStreamWriter
{
public:
    struct VolOptions {
        int width = 176;
        int height = 144;
        int version = 1;          // 2 writes is_object_layer_identifier with verid 2
        int visualObjectType = 1; // written in a visual object header when not 1
        int shape = 0;
        int sprite = 0;
        int quantType = 0;
        int quarterSample = 0;
        int complexityEstimationDisable = 1;
        int dataPartitioned = 0;
        int newpred = 0;
        int reducedResolution = 0;
        int scalability = 0;
        int interlaced = 0;
    };

    void PutBits(uint32_t value, int count);
    void Stuff(); // next_start_code: a 0 bit and 1 bits up to the byte boundary

    void WriteVol(const VolOptions& options);
    // An I-VOP whose every block carries the levels `levels(macroblock, block)`
    // at scan positions 1, 2, ... after a separately coded DC of 0.
    void WriteIntraVop(int macroblocks, int quant,
                       const std::function<std::vector<int>(int macroblock, int block)>& levels,
                       int headerExtensionAt = -1);
    void WriteSkippedPVop(int macroblocks);
    void WriteNotCodedVop(int type);
    // A VOP header only; the caller writes the macroblocks.
    void WriteVopHeader(int type, int quant) { VopHeader(type, quant, true); }

    std::vector<uint8_t> Take();

private:
    void StartCode(uint32_t code);
    void VopHeader(int type, int quant, bool coded);

    std::vector<uint8_t> m_bytes;
    uint32_t m_accumulator = 0;
    int m_bits = 0;
    int m_timeBits = 5; // resolution 25
};
