// Scans a call's data for start codes, takes the stream parameters from a video
// object layer, refuses the layers this decoder cannot decode correctly and stops
// after the first VOP header.
#pragma once

#include "CBitReader.h"

#include <cstdint>

namespace lumacor {

// Parameters a VOL stores in its decoder.
struct StreamParameters {
    int32_t shape = 0;
    int32_t timeIncrementBits = 1;
    int32_t quantBits = 5;
    int32_t quantType = 0;
    int32_t quarterSample = 0;
    int32_t interlaced = 0;
    int32_t scalability = 0;
    int32_t volSeen = 0;
    uint16_t intraMatrix[64] = {};
    uint16_t interMatrix[64] = {};
};

struct VopParameters {
    int32_t codingType = 0;
    int32_t rounding = 0;
    int32_t quant = 1;
    int32_t fcodeForward = 1;
    int32_t fcodeBackward = 1;
    int32_t intraDcThreshold = 32;
    int32_t topFieldFirst = 0;
    int32_t alternateVerticalScan = 0;
};

enum HeaderAnswer : int32_t {
    kAnswerI = 0,
    kAnswerP = 1,
    kAnswerB = 2,
    kAnswerS = 3,
    kAnswerNotCoded = 4,
    kAnswerFailed = -1,
    kAnswerNoVol = -2,
    kAnswerSizeChange = -3, // the VOL announced another size that fits the caller's buffers
    kAnswerTooLarge = -4,   // the VOL announced a picture the caller's buffers cannot hold
};

class CHeaderReader
{
public:
    // `width` and `height` are the decoder's current size; `capacityWidth` and
    // `capacityHeight` the size its caller's buffers were laid out for.
    CHeaderReader(StreamParameters& stream, int32_t width, int32_t height, int32_t capacityWidth,
                  int32_t capacityHeight)
        : m_stream(stream)
        , m_width(width)
        , m_height(height)
        , m_capacityWidth(capacityWidth)
        , m_capacityHeight(capacityHeight)
    {
    }

    HeaderAnswer Read(CBitReader& reader, VopParameters& vop);

    // The size a VOL announced (valid after kAnswerSizeChange and kAnswerTooLarge).
    int32_t NewWidth() const { return m_newWidth; }
    int32_t NewHeight() const { return m_newHeight; }

private:
    // Whether the caller's buffers, laid out for the capacity size, hold a picture
    // of this size.
    bool FitsBuffers(int32_t width, int32_t height) const;
    bool ReadVisualObject(CBitReader& reader);
    // 1 accepted, 0 refused, or a size answer.
    int32_t ReadVol(CBitReader& reader);
    int32_t ParseVol(CBitReader& reader, StreamParameters& parameters);
    HeaderAnswer ReadVop(CBitReader& reader, VopParameters& vop);
    static void ReadQuantMatrix(CBitReader& reader, uint16_t* matrix);

    StreamParameters& m_stream;
    int32_t m_width;
    int32_t m_height;
    int32_t m_capacityWidth;
    int32_t m_capacityHeight;
    int32_t m_newWidth = 0;
    int32_t m_newHeight = 0;
};

} // namespace lumacor
