/*
 * Writes small MPEG-4 Part 2 streams bit by bit, so that tests can set header fields and
 * coefficient levels directly. The Write methods build on PutBits, StartCode and Stuff, which
 * share the bytes done so far and the bits of an unfinished byte. A decodable stream needs
 * WriteVol before its pictures, and Take then hands over the bytes gathered since the last Take.
 */
#include "CTestStreamWriter.h"

// Writes the lowest count bits of value, highest first: PutBits(5, 3) appends 1, 0, 1. A byte is
// stored once eight bits have come together, so up to seven wait in the accumulator. The count may
// be at most 32, the width of value.
void CTestStreamWriter::PutBits(uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        m_accumulator = (m_accumulator << 1) | ((value >> i) & 1u);
        if (++m_bits == 8) {
            m_bytes.push_back(static_cast<uint8_t>(m_accumulator));
            m_accumulator = 0;
            m_bits = 0;
        }
    }
}

// Appends a 0 and then 1 bits up to the next byte border. With three bits pending it adds 01111;
// on a border it adds a whole byte, 0x7F.
void CTestStreamWriter::Stuff()
{
    PutBits(0, 1);
    while (m_bits != 0) {
        PutBits(1, 1);
    }
}

void CTestStreamWriter::StartCode(uint32_t code)
{
    // Start codes must begin on a byte border. The check avoids an extra 0x7F after a method that
    // has already stuffed.
    if (m_bits != 0) {
        Stuff();
    }
    PutBits(code, 32);
}

void CTestStreamWriter::WriteVol(const VolOptions& o)
{
    StartCode(0x1B0);
    PutBits(8, 8);
    // The visual object header is written only for a type other than 1.
    if (o.visualObjectType != 1) {
        StartCode(0x1B5);
        PutBits(0, 1);
        PutBits(static_cast<uint32_t>(o.visualObjectType), 4);
        PutBits(0, 1);
        Stuff();
    }
    StartCode(0x100);
    StartCode(0x120);
    PutBits(0, 1);
    PutBits(1, 8);
    if (o.version != 1) {
        PutBits(1, 1);
        PutBits(static_cast<uint32_t>(o.version), 4);
        PutBits(1, 3);
    } else {
        PutBits(0, 1);
    }
    PutBits(1, 4);
    PutBits(0, 1);
    PutBits(static_cast<uint32_t>(o.shape), 2);
    PutBits(1, 1);
    // The clock runs at 25 ticks a second, so time increments range from 0 to 24 and take 5 bits.
    // m_timeBits has to match that width, or the fields after the time in each picture header
    // shift.
    PutBits(25, 16);
    PutBits(1, 1);
    PutBits(0, 1);
    // Only a rectangular layer, shape 0, carries its width and height here, with marker bits
    // around them.
    if (o.shape == 0) {
        PutBits(1, 1);
        PutBits(static_cast<uint32_t>(o.width), 13);
        PutBits(1, 1);
        PutBits(static_cast<uint32_t>(o.height), 13);
        PutBits(1, 1);
    }
    PutBits(static_cast<uint32_t>(o.interlaced), 1);
    PutBits(1, 1);
    // The sprite field is one bit wide in version 1 and two bits in later versions.
    PutBits(static_cast<uint32_t>(o.sprite), o.version == 1 ? 1 : 2);
    PutBits(0, 1);
    PutBits(static_cast<uint32_t>(o.quantType), 1);
    if (o.quantType) {
        PutBits(0, 2); // default matrices
    }
    if (o.version != 1) {
        PutBits(static_cast<uint32_t>(o.quarterSample), 1);
    }
    PutBits(static_cast<uint32_t>(o.complexityEstimationDisable), 1);
    PutBits(1, 1);
    PutBits(static_cast<uint32_t>(o.dataPartitioned), 1);
    if (o.dataPartitioned) {
        PutBits(0, 1);
    }
    if (o.version != 1) {
        PutBits(static_cast<uint32_t>(o.newpred), 1);
        if (o.newpred) {
            PutBits(0, 3);
        }
        PutBits(static_cast<uint32_t>(o.reducedResolution), 1);
    }
    PutBits(static_cast<uint32_t>(o.scalability), 1);
    Stuff();
}

// Writes the picture header up to where the macroblocks start and leaves the last byte open, so
// the caller has to stuff. The type is 0 for intra and 1 for predicted pictures; quant fills five
// bits, 1 to 31.
void CTestStreamWriter::VopHeader(int type, int quant, bool coded)
{
    StartCode(0x1B6);
    PutBits(static_cast<uint32_t>(type), 2);
    PutBits(0, 1);
    PutBits(1, 1);
    PutBits(1, m_timeBits);
    PutBits(1, 1);
    PutBits(coded ? 1 : 0, 1);
    // A picture that is not coded ends after this bit, so quant goes unused.
    if (!coded) {
        return;
    }
    if (type == 1) {
        PutBits(0, 1);
    }
    PutBits(0, 3); // intra DC coded separately for every quantiser
    PutBits(static_cast<uint32_t>(quant), 5);
    // Intra pictures have no motion vectors and so carry no f_code.
    if (type != 0) {
        PutBits(1, 3);
    }
}

// levels(mb, b) supplies the levels of block b, where 0 to 3 are luma and 4 and 5 chroma; an empty
// vector leaves the block uncoded. A headerExtensionAt that matches no macroblock gives a picture
// without an extra packet header.
void CTestStreamWriter::WriteIntraVop(int macroblocks, int quant,
                                      const std::function<std::vector<int>(int, int)>& levels, int headerExtensionAt)
{
    VopHeader(0, quant, true);
    int numberBits = 0;
    // Finds the bits needed for a macroblock number: 396 macroblocks take 9, since 256 is too few
    // and 512 enough.
    while ((1 << numberBits) < macroblocks) {
        ++numberBits;
    }
    for (int mb = 0; mb < macroblocks; ++mb) {
        if (mb == headerExtensionAt) {
            // The resync marker, sixteen 0 bits and a 1, has to start on a byte border.
            Stuff();
            PutBits(1, 17);
            PutBits(static_cast<uint32_t>(mb), numberBits);
            PutBits(static_cast<uint32_t>(quant), 5);
            PutBits(1, 1); // header_extension_code with a full copy of the timing and coding fields
            PutBits(0, 1);
            PutBits(1, 1);
            PutBits(1, m_timeBits);
            PutBits(1, 1);
            PutBits(0, 2);
            PutBits(0, 3);
        }
        std::vector<int> blocks[6];
        int cbp = 0;
        for (int b = 0; b < 6; ++b) {
            blocks[b] = levels(mb, b);
            if (!blocks[b].empty()) {
                // Block 0 sets bit 32 and block 5 sets bit 1. With levels in block 0 alone, cbp is
                // 32, so cbpc is 0 and cbpy is 8, which selects the five-bit code 2 below.
                cbp |= 32 >> b;
            }
        }
        const int cbpc = cbp & 3;
        // Each entry is a code value and its length in bits, as in the table for cbpy.
        static const uint32_t kMcbpc[4][2] = {{1, 1}, {1, 3}, {2, 3}, {3, 3}};
        PutBits(kMcbpc[cbpc][0], static_cast<int>(kMcbpc[cbpc][1]));
        PutBits(0, 1); // no AC prediction
        static const uint32_t kCbpy[16][2] = {{3, 4}, {5, 5}, {4, 5}, {9, 4},  {3, 5}, {7, 4}, {2, 6}, {11, 4},
                                              {2, 5}, {3, 6}, {5, 4}, {10, 4}, {4, 4}, {8, 4}, {6, 4}, {3, 2}};
        const int cbpy = cbp >> 2;
        PutBits(kCbpy[cbpy][0], static_cast<int>(kCbpy[cbpy][1]));
        for (int b = 0; b < 6; ++b) {
            if (b < 4) {
                // Size 0 means that no DC difference follows, so the DC keeps its predicted value
                // and the levels start at the first AC coefficient.
                PutBits(3, 3); // luma DC size 0
            } else {
                PutBits(3, 2); // chroma DC size 0
            }
            const std::vector<int>& l = blocks[b];
            for (size_t i = 0; i < l.size(); ++i) {
                PutBits(3, 7); // escape
                PutBits(3, 2); // fixed length
                // The last flag ends the block, and the zero run after it puts the levels on
                // consecutive coefficients.
                PutBits(i + 1 == l.size() ? 1 : 0, 1);
                PutBits(0, 6);
                PutBits(1, 1);
                // The mask keeps the low 12 bits in two's complement, so -3 is written as 0xFFD.
                PutBits(static_cast<uint32_t>(l[i]) & 0xFFF, 12);
                PutBits(1, 1);
            }
        }
    }
    Stuff();
}

void CTestStreamWriter::WriteSkippedPVop(int macroblocks)
{
    VopHeader(1, 4, true);
    for (int mb = 0; mb < macroblocks; ++mb) {
        // A 1 marks the macroblock as skipped, so the decoder repeats it from the previous
        // picture.
        PutBits(1, 1);
    }
    Stuff();
}

void CTestStreamWriter::WriteNotCodedVop(int type)
{
    VopHeader(type, 4, false);
    Stuff();
}

// Completes a pending byte first, then swaps the bytes out, which leaves the writer empty and on a
// byte border for the next packet.
std::vector<uint8_t> CTestStreamWriter::Take()
{
    if (m_bits != 0) {
        Stuff();
    }
    std::vector<uint8_t> out;
    out.swap(m_bytes);
    return out;
}
