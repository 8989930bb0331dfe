// The decoder state behind an AAC_DEC_Context: stream headers, the side information and
// spectra of the (at most two) channels of the current element, and what carries from
// frame to frame (overlap, window shapes, noise generator). Fixed size, made at open.
#ifndef SONVEL_AACSTATE_H
#define SONVEL_AACSTATE_H

#include <stdint.h>

#include "AacSynthesisKernels.h"
#include "Sonvel.h"

namespace sonvel {

enum WindowSequence : uint8_t { kOnlyLong = 0, kLongStart = 1, kEightShort = 2, kLongStop = 3 };

enum ElementId : uint8_t { kSce = 0, kCpe = 1, kCce = 2, kLfe = 3, kDse = 4, kPce = 5, kFil = 6, kEnd = 7 };

enum Codebook : uint8_t {
    kZeroHcb = 0,
    kEscHcb = 11,
    kReservedHcb = 12,
    kNoiseHcb = 13,
    kIntensityHcb2 = 14,
    kIntensityHcb = 15
};

// Negative codes of the frame driver; the export maps them onto its results.
enum FrameCode : int32_t {
    kFrameOk = 0,
    kNeedMore = -1,
    kNoState = -2,
    kBadAdtsHeader = -3,
    kBadAdifHeader = -4,
    kNoChannels = -7,
    kBadElement = -8,
    kBadChannelCount = -15,
};

constexpr int kMaxBands = 120; // 8 window groups x 15 short bands, or up to 51 long bands

struct IcsInfo {
    uint8_t reservedBit;
    uint8_t windowSequence;
    uint8_t windowShape; // 0 sine, 1 KBD
    uint8_t maxSfb;
    uint8_t scaleFactorGrouping;
    uint8_t predictorDataPresent;
    uint8_t predictorReset;
    uint8_t predictorResetGroup;
    uint8_t predictionUsed[41];
    uint8_t numWindowGroups;
    uint8_t windowGroupLength[8];
};

struct PulseData {
    uint8_t present;
    uint8_t count;
    uint8_t startSfb;
    uint8_t offset[4];
    uint8_t amp[4];
};

// Long windows have up to 3 filters of order up to 31, short windows one filter of order
// up to 7 per window; the storage holds whatever the syntax can carry.
struct TnsData {
    uint8_t present;
    uint8_t nFilt[8];
    uint8_t coefRes[8]; // 3 or 4
    uint8_t length[8][3];
    uint8_t order[8][3];
    uint8_t direction[8][3];
    int8_t coef[8][3][32];
};

struct AdtsHeader {
    uint8_t id;
    uint8_t layer;
    uint8_t protectionAbsent;
    uint8_t profile;
    uint8_t sfIndex;
    uint8_t privateBit;
    uint8_t channelConfig;
    uint8_t originalCopy;
    uint8_t home;
    uint8_t copyrightIdBit;
    uint8_t copyrightIdStart;
    uint16_t frameLength;
    uint16_t bufferFullness;
    uint8_t rawBlocks; // stored plus one
    uint16_t crc;
};

struct ProgramConfig {
    uint8_t tag;
    uint8_t profile;
    uint8_t sfIndex;
    uint8_t numFront, numSide, numBack, numLfe, numAssoc, numCc;
    uint8_t monoMixdown, monoMixdownElement;
    uint8_t stereoMixdown, stereoMixdownElement;
    uint8_t matrixMixdown, matrixMixdownIdx, pseudoSurround;
    uint8_t frontIsCpe[16], frontTag[16];
    uint8_t sideIsCpe[16], sideTag[16];
    uint8_t backIsCpe[16], backTag[16];
    uint8_t lfeTag[4];
    uint8_t assocTag[8];
    uint8_t ccIndependent[16], ccTag[16];
};

struct AdifHeader {
    uint8_t copyrightIdPresent;
    uint8_t copyrightId[9];
    uint8_t originalCopy;
    uint8_t home;
    uint8_t bitstreamType;
    uint32_t bitRate;
    uint8_t numPce; // stored plus one
    uint32_t bufferFullness;
    ProgramConfig pce[16];
};

struct ChannelData {
    IcsInfo ics;
    int16_t scaleFactor[kMaxBands];
    uint8_t codebook[kMaxBands + 8]; // 8 more: sections are filled eight bands at a time
    uint8_t sectionEnd[64];          // a long window's sections, each's band past its last
    int32_t sectionCount;
    int32_t noiseBands;
    int32_t intensityBands;
    PulseData pulse;
    TnsData tns;
    int32_t guardBits;
    int32_t coef[1024]; // quantised, then 5-fraction-bit spectral values
};

} // namespace sonvel

struct AAC_DEC_State {
    sonvel::AdtsHeader adts;
    sonvel::AdifHeader adif;
    int32_t adifHeaderRead;
    sonvel::ProgramConfig pce; // the latest one met inside a raw data block
    uint8_t dse[510];
    int32_t dseBytes;
    uint8_t fill[270];

    int32_t channelsInForce;
    int32_t implicitMapping;
    int32_t sfIndex;

    int32_t commonWindow;
    int32_t msMaskPresent;
    uint8_t msUsed[sonvel::kMaxBands]; // by window group x 15 + band (long: by band)
    uint32_t noiseState;

    sonvel::ChannelData ch[2];

    int32_t overlap[2][1024]; // by output channel
    uint8_t previousShape[2];

    int32_t work[2048];      // time values of one frame before overlap-add
    int32_t fft[1024];       // complex FFT buffer
    int32_t shortTime[256];  // time values of one short window
    int32_t output[2][1024]; // by output channel: values before rounding to 16 bits

    const sonvel::SynthesisKernels* kernels; // chosen for this processor at open
};

#endif
