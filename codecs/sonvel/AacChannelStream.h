// Reading of one individual channel stream of a raw data block: window information,
// sections, scale factors, pulse, TNS and gain control data, Huffman-coded spectra.
#ifndef SONVEL_AACCHANNELSTREAM_H
#define SONVEL_AACCHANNELSTREAM_H

#include "CAacBitReader.h"
#include "AacState.h"

namespace sonvel {

// Reads ics_info; kBadElement when max_sfb exceeds the bands of the sampling rate.
int32_t ReadIcsInfo(CAacBitReader& br, IcsInfo& ics, int sfIndex);

// Reads channel `channel` (0 or 1) of the current element into state.ch[channel]. With a
// common window both channels use the window information read with the CPE header
// (kept in ch[0]). Returns kFrameOk, kNeedMore when the bits ran out, or kBadElement when
// a value breaks a limit of the syntax or of the decoder's storage.
int32_t ReadChannelStream(AAC_DEC_Context* ctx, CAacBitReader& br, int channel, bool commonWindow);

} // namespace sonvel

#endif
