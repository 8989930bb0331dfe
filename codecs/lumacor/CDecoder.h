// One decoder: the stream parameters, the current and reference pictures in the
// caller's buffers, the two macroblock tables and the watermark reader. Serves one
// stream on one thread at a time.
#pragma once

#include "CBitReader.h"
#include "CHeaderReader.h"
#include "CWaterMarkReader.h"
#include "DecoderRecords.h"
#include "Lumacor.h"

#include <cstdint>

namespace lumacor {

class CDecoder
{
public:
    // Null when the size is not usable or memory runs out.
    static CDecoder* Create(const MP4_Dec_OpenParam& param);
    static void Destroy(CDecoder* decoder);

    // Bytes consumed, or -1.
    int32_t Decode(const MP4_Dec_Input& input, MP4_Dec_Output& output);

    CWaterMarkReader& WaterMark() { return m_waterMark; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

    CDecoder(const CDecoder&) = delete;
    CDecoder& operator=(const CDecoder&) = delete;

private:
    CDecoder() = default;
    ~CDecoder() = default;

    void SetSize(int32_t width, int32_t height);
    bool AllocateTables();
    void FreeTables();
    bool Resize(int32_t width, int32_t height);
    void FillCurrent(const MP4_Dec_Picture& picture);
    void FailCall();
    static void SetFlag(const PictureDescriptor& picture, int32_t value);

    int32_t DecodeIVop(CBitReader& reader, const VopParameters& vop);
    int32_t DecodePVop(CBitReader& reader, const VopParameters& vop);
    bool CheckResyncMarker(const CBitReader& reader, int32_t extraBits) const;
    bool ReadVideoPacketHeader(CBitReader& reader, int32_t extraBits, int32_t* macroblock, int32_t* quant);
    int32_t DecodeIntraMacroblock(MacroblockInfo& mb, int32_t x, int32_t y, bool acPred, int32_t cbp,
                                  CBitReader& reader, int32_t quant, int32_t dcThreshold, int32_t bound);
    // The blocks decoded before a fault, or 6.
    template <typename Bits>
    int32_t ReadIntraBlocks(Bits& in, MacroblockInfo& mb, int32_t x, int32_t y, bool acPred, int32_t cbp, int32_t quant,
                            int32_t dcThreshold, int32_t bound);
    void PredictFrame(const MacroblockInfo& mb, int32_t x, int32_t y, int32_t rounding);
    void PredictFourVectors(const MacroblockInfo& mb, int32_t x, int32_t y, int32_t rounding);
    void PredictFields(const MacroblockInfo& mb, int32_t x, int32_t y, int32_t rounding);
    void AddInterResidual(const MacroblockInfo& mb, int32_t x, int32_t y, int32_t cbp, CBitReader& reader,
                          int32_t quant);
    void CopyMacroblock(int32_t x, int32_t y);
    void PrefetchReference(int32_t x, int32_t y, MotionVector mv) const;
    void PrefetchDestination(int32_t x, int32_t y) const;
    void ExtendRows(int32_t* extended, int32_t upTo) const;
    void FinishEdges(int32_t extended) const;
    uint8_t* BlockDestination(int32_t block, int32_t x, int32_t y, bool fieldDct, int32_t* stride) const;
    void PlaceBlocks();

    // Picture geometry.
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_mbWidth = 0;
    int32_t m_mbHeight = 0;
    int32_t m_capacityWidth = 0; // what the caller's buffers were laid out for
    int32_t m_capacityHeight = 0;
    // Whether the pictures are too large to stay in the caches from one picture to the next,
    // so that the rows a macroblock reads and writes are asked for ahead.
    bool m_prefetch = false;
    // Only what fits a core's own second-level cache can be counted on: the outer cache is
    // shared with everything else the machine runs, and on a busy desktop two 1280x720
    // pictures (about 3.2 MB with their borders) no longer stay there from one picture to the
    // next. Without the prefetches those pictures then decode a tenth to a fifth slower, while
    // on a quiet machine the prefetches cost them next to nothing (two 1920x1080 pictures,
    // about 6.8 MB, never stay).
    static constexpr int64_t kCachedPicturesBytes = 1 << 20;
    // Whether the macroblock records are asked for ahead as well (with m_prefetch). The table
    // being written was last written two pictures ago; beside a load that streams through
    // the caches, the record's line of a 1920x1080 table (2 MB) is gone by then and every
    // macroblock's first store to it waited for memory, while a 1280x720 table (0.9 MB) was
    // mostly still there and the request cost more than it saved (measured both ways).
    bool m_prefetchRecords = false;
    static constexpr int64_t kCachedRecordsBytes = 1 << 20;

    StreamParameters m_stream;
    PictureDescriptor m_current = {};
    PictureDescriptor m_reference = {};
    bool m_hasReference = false;
    VopParameters m_vop;

    MacroblockInfo* m_tables[2] = {nullptr, nullptr};
    int32_t m_currentTable = 0;

    CWaterMarkReader m_waterMark;

    // The MPEG method's inter weights for m_mpegWeightsQuant (0: none made in this VOP).
    alignas(16) uint16_t m_mpegWeights[64] = {};
    int32_t m_mpegWeightsQuant = 0;

    // Where block b of the macroblock at (x, y) lies in the current picture, for frame [0] and
    // field [1] DCT: origin + y * rowStep + x * columnStep, `stride` apart. Set for each picture,
    // so that the coded blocks of an inter macroblock, which vary with every macroblock, find
    // their places by a look-up instead of tests of the block number.
    struct BlockPlace {
        uint8_t* origin;
        ptrdiff_t rowStep;
        int32_t columnStep;
        int32_t stride;
    };
    BlockPlace m_blockPlaces[2][6] = {};

    alignas(16) int16_t m_levels[64] = {};
    alignas(32) int16_t m_residual[6 * 64] = {}; // the coded blocks of one macroblock
    // Where the zero partner of a macroblock's odd last inter block is added: 8 x 8 samples.
    alignas(16) uint8_t m_spareSamples[64] = {};
};

} // namespace lumacor
