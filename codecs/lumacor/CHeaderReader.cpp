/*
 * Walks the start codes of an MPEG-4 visual bitstream until it reaches a picture header, then
 * reports the picture's type or the reason decoding can't go on. Layer headers met on the way are
 * parsed into a copy of the stream parameters and committed to m_stream only when accepted. The
 * picture header is then read with those parameters, so a layer must have been accepted earlier,
 * in this call or a previous one. A layer whose size differs from the current one ends the call
 * early and leaves the wanted size in m_newWidth and m_newHeight.
 */
#include "CHeaderReader.h"

#include "CBitReader.h"
#include "CoefficientReading.h"
#include "Reconstruction.h"

#include <cstdio>
#include <cstring>

namespace lumacor {
namespace {

constexpr int32_t kRectangular = 0;
constexpr int32_t kGrayscale = 3;
// ParseVol returns these two values and HeaderAnswer values through the same int32_t, so
// kAnswerTooLarge and kAnswerSizeChange must differ from both.
constexpr int32_t kVolAccepted = 1;
constexpr int32_t kVolRefused = 0;

} // namespace

// Compares plane sizes, not dimensions, so a narrower but taller picture can reuse the buffers.
// With a capacity of 720x576, luma needs 784 * 640 = 501760 bytes; 576x720 needs 640 * 784, the
// same amount, and fits. The lambdas take int64_t so that the products can't overflow 32 bits.
bool CHeaderReader::FitsBuffers(int32_t width, int32_t height) const
{
    // Bytes each plane needs for a size: pitch times edged height, chroma at half
    // of each (the alignment slack is the same for every size).
    auto luma = [](int64_t w, int64_t h) { return (w + 64) * (16 * ((h + 15) / 16 + 4)); };
    auto chroma = [](int64_t w, int64_t h) { return (w + 64) / 2 * (8 * ((h + 15) / 16 + 4)); };
    return luma(width, height) <= luma(m_capacityWidth, m_capacityHeight)
        && chroma(width, height) <= chroma(m_capacityWidth, m_capacityHeight);
}

HeaderAnswer CHeaderReader::Read(CBitReader& reader, VopParameters& vop)
{
    for (;;) {
        reader.ByteAlign();
        // Data that holds headers but no picture also ends here, yet a layer accepted on the way
        // stays in m_stream for the next call.
        if (reader.BytePosition() >= reader.Length()) {
            return kAnswerFailed;
        }
        // Peeking leaves the position unchanged, so each branch must consume the start code itself
        // or pass it on to a method that does.
        const uint32_t code = reader.PeekBits(32);
        if (code == 0x000001B0) {
            reader.SkipBits(32);
            reader.SkipBits(8);
        } else if (code == 0x000001B1) {
            reader.SkipBits(32);
        } else if (code == 0x000001B5) {
            if (!ReadVisualObject(reader)) {
                m_stream.volSeen = 0; // what follows is not a video layer
                return kAnswerFailed;
            }
        } else if (code >= 0x00000100 && code <= 0x0000011F) {
            reader.SkipBits(32);
        } else if (code >= 0x00000120 && code <= 0x0000012F) {
            const int32_t vol = ReadVol(reader);
            if (vol == kVolRefused) {
                return kAnswerFailed;
            }
            // What remains is a size answer. Parsing stopped right after the dimensions, so the
            // layer has to be read again once the sizes agree.
            if (vol != kVolAccepted) {
                return static_cast<HeaderAnswer>(vol);
            }
        } else if (code == 0x000001B3) {
            reader.SkipBits(32);
            // These 20 bits end in the middle of a byte; the ByteAlign at the top of the next pass
            // restores the boundary.
            reader.SkipBits(5 + 6 + 1 + 6 + 1 + 1);
        } else if (code == 0x000001B2) {
            reader.SkipBits(32);
        } else if (code == 0x000001B6) {
            return ReadVop(reader, vop);
        } else {
            // Moves on one byte and tries again. This also steps over the payload of user data,
            // where only the start code is skipped above.
            reader.SkipBits(8);
        }
    }
}

bool CHeaderReader::ReadVisualObject(CBitReader& reader)
{
    reader.SkipBits(32);
    if (reader.ReadBit()) {
        reader.SkipBits(4 + 3);
    }
    // Only type 1, video, is accepted; with any other type Read gives up and drops the current
    // layer.
    if (reader.ReadBits(4) != 1) {
        return false;
    }
    if (reader.ReadBit()) {
        reader.SkipBits(3 + 1);
        if (reader.ReadBit()) {
            reader.SkipBits(24);
        }
    }
    return true;
}

int32_t CHeaderReader::ReadVol(CBitReader& reader)
{
    // The layer's parameters take effect only when the whole VOL is accepted. A
    // refused layer also ends the previous one: its VOPs must not be decoded with
    // another layer's parameters.
    StreamParameters s = m_stream;
    // A size change matches neither branch below, so m_stream then keeps the previous layer's
    // parameters.
    const int32_t answer = ParseVol(reader, s);
    if (answer == kVolAccepted) {
        m_stream = s;
    } else if (answer == kVolRefused || answer == kAnswerTooLarge) {
        m_stream.volSeen = 0;
    }
    return answer;
}

int32_t CHeaderReader::ParseVol(CBitReader& reader, StreamParameters& s)
{
    reader.SkipBits(32);
    reader.SkipBits(1); // random_accessible_vol
    const uint32_t objectType = reader.ReadBits(8);
    if (objectType != 0 && objectType != 1 && objectType != 3 && objectType != 4) {
        std::printf("%s:%d:WARN: Advanced simple profile\n", __FILE__, __LINE__);
    }
    // The version decides which later fields exist and how wide they are: the sprite field takes 1
    // bit in version 1 and 2 bits otherwise. A wrong value would shift everything read after it.
    int32_t version = 1;
    if (reader.ReadBit()) {
        version = static_cast<int32_t>(reader.ReadBits(4));
        reader.SkipBits(3);
    }
    if (reader.ReadBits(4) == 15) {
        reader.SkipBits(16);
    }
    if (reader.ReadBit()) { // vol_control_parameters
        reader.SkipBits(2 + 1);
        if (reader.ReadBit()) {
            static const int kVbv[] = {15, 1, 15, 1, 15, 1, 3, 11, 1, 15, 1};
            for (int bits : kVbv) {
                reader.SkipBits(bits);
            }
        }
    }
    s.shape = static_cast<int32_t>(reader.ReadBits(2));
    if (s.shape == kGrayscale && version != 1) {
        reader.SkipBits(4);
    }
    reader.SkipBits(1);
    const uint32_t resolution = reader.ReadBits(16);
    // The width covers the largest increment, resolution - 1: for 25 that is 24, which needs 5
    // bits. Zero is handled apart because the unsigned subtraction would wrap. ReadVop skips this
    // many bits, so an error here would misplace the rest of the picture header.
    s.timeIncrementBits = resolution == 0 ? 1 : SignificantBits(resolution - 1);
    if (s.timeIncrementBits < 1) {
        s.timeIncrementBits = 1;
    }
    reader.SkipBits(1);
    if (reader.ReadBit()) {
        reader.SkipBits(s.timeIncrementBits);
    }
    // Shape coding is not decoded: such layers would give wrong pictures.
    if (s.shape != kRectangular) {
        return kVolRefused;
    }
    reader.SkipBits(1);
    const int32_t width = static_cast<int32_t>(reader.ReadBits(13));
    reader.SkipBits(1);
    const int32_t height = static_cast<int32_t>(reader.ReadBits(13));
    reader.SkipBits(1);
    if (width == 0 || height == 0) {
        return kVolRefused;
    }
    // Capacity is tested before the size comparison, so a layer that is both new in size and too
    // big is reported as too large.
    if (!FitsBuffers(width, height)) {
        m_newWidth = width;
        m_newHeight = height;
        return kAnswerTooLarge;
    }
    if (width != m_width || height != m_height) {
        m_newWidth = width;
        m_newHeight = height;
        return kAnswerSizeChange;
    }
    s.interlaced = static_cast<int32_t>(reader.ReadBit());
    reader.SkipBits(1); // obmc_disable
    const uint32_t sprite = reader.ReadBits(version == 1 ? 1 : 2);
    if (sprite != 0) {
        return kVolRefused;
    }
    if (reader.ReadBit()) { // not_8_bit
        s.quantBits = static_cast<int32_t>(reader.ReadBits(4));
        reader.SkipBits(4);
        // ReadVop uses this as the bit width of the picture quantiser.
        if (s.quantBits < 3 || s.quantBits > 9) {
            return kVolRefused;
        }
    } else {
        s.quantBits = 5;
    }
    s.quantType = static_cast<int32_t>(reader.ReadBit());
    if (s.quantType == 1) {
        if (reader.ReadBit()) {
            ReadQuantMatrix(reader, s.intraMatrix);
        } else {
            // The defaults must be copied in explicitly, since s starts as a copy of the previous
            // layer and may still hold its custom matrix.
            std::memcpy(s.intraMatrix, kDefaultIntraMatrix, sizeof(s.intraMatrix));
        }
        if (reader.ReadBit()) {
            ReadQuantMatrix(reader, s.interMatrix);
        } else {
            std::memcpy(s.interMatrix, kDefaultInterMatrix, sizeof(s.interMatrix));
        }
    }
    s.quarterSample = version != 1 ? static_cast<int32_t>(reader.ReadBit()) : 0;
    if (s.quarterSample) {
        return kVolRefused; // quarter-sample interpolation is not decoded
    }
    if (reader.ReadBit() == 0) { // complexity_estimation_disable
        return kVolRefused;
    }
    reader.SkipBits(1);     // resync_marker_disable
    if (reader.ReadBit()) { // data_partitioned (with or without reversible VLC): not decoded
        return kVolRefused;
    }
    if (version != 1) {
        if (reader.ReadBit()) { // newpred changes the VOP syntax, which is not decoded
            return kVolRefused;
        }
        if (reader.ReadBit()) { // reduced_resolution_vop_enable
            return kVolRefused;
        }
    }
    s.scalability = static_cast<int32_t>(reader.ReadBit());
    if (s.scalability) {
        return kVolRefused;
    }
    // Set on the copy only; ReadVol makes it visible to ReadVop by committing s.
    s.volSeen = 1;
    return kVolAccepted;
}

// Values arrive in zigzag order, and a zero ends the list early, with the last value filling the
// remaining positions. For 8, 17, 0 the first position gets 8 and the other 63 get 17. A full list
// of 64 values has no terminator to consume.
void CHeaderReader::ReadQuantMatrix(CBitReader& reader, uint16_t* matrix)
{
    const uint8_t* zigzag = kScanTables[0];
    uint16_t last = 0;
    int i = 0;
    for (; i < 64; ++i) {
        const uint16_t v = static_cast<uint16_t>(reader.ReadBits(8));
        if (v == 0) {
            break;
        }
        last = v;
        matrix[zigzag[i]] = v;
    }
    for (; i < 64; ++i) {
        matrix[zigzag[i]] = last;
    }
}

HeaderAnswer CHeaderReader::ReadVop(CBitReader& reader, VopParameters& vop)
{
    if (!m_stream.volSeen) {
        std::printf("Error: vol not found before decode vop\n");
        return kAnswerNoVol;
    }
    reader.SkipBits(32);
    vop.codingType = static_cast<int32_t>(reader.ReadBits(2));
    while (reader.ReadBit() != 0) { // modulo_time_base
        // Ends the loop when a run of ones goes past the end of the data.
        if (reader.BytePosition() > reader.Length()) {
            return kAnswerFailed;
        }
    }
    reader.SkipBits(1);
    reader.SkipBits(m_stream.timeIncrementBits);
    reader.SkipBits(1);
    if (reader.ReadBit() == 0) {
        // Of the fields in vop, only codingType has been set at this point; the others keep their
        // earlier values.
        return kAnswerNotCoded;
    }
    vop.rounding = 0;
    if (vop.codingType == kAnswerP || vop.codingType == kAnswerS) {
        vop.rounding = static_cast<int32_t>(reader.ReadBit());
    }
    static const int32_t kThreshold[8] = {32, 13, 15, 17, 19, 21, 23, 1};
    // Three bits give an index from 0 to 7, so the table can't be overrun.
    vop.intraDcThreshold = kThreshold[reader.ReadBits(3)];
    vop.topFieldFirst = 0;
    vop.alternateVerticalScan = 0;
    if (m_stream.interlaced) {
        vop.topFieldFirst = static_cast<int32_t>(reader.ReadBit());
        vop.alternateVerticalScan = static_cast<int32_t>(reader.ReadBit());
    }
    vop.quant = static_cast<int32_t>(reader.ReadBits(m_stream.quantBits));
    if (vop.quant == 0) {
        vop.quant = 1;
    }
    // Reachable only when quantBits is above 5; 9 bits, for example, can hold up to 511.
    if (vop.quant > 31) {
        vop.quant = 31;
    }
    vop.fcodeForward = 1;
    vop.fcodeBackward = 1;
    if (vop.codingType != kAnswerI) {
        vop.fcodeForward = static_cast<int32_t>(reader.ReadBits(3));
    }
    if (vop.codingType == kAnswerB) {
        vop.fcodeBackward = static_cast<int32_t>(reader.ReadBits(3));
    }
    // The cast relies on the I, P, B and S answers having the same numbers as the 2-bit coding
    // type, as do the comparisons above.
    return static_cast<HeaderAnswer>(vop.codingType);
}

} // namespace lumacor
