#include "widgets/CQrEncoder.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMaxVersion = 40;
constexpr int kMaxStreamBits = CQrEncoder::kMaxDataCodewords * 8;

// Error-correction codewords per block and number of blocks, by level (L, M, Q, H) and version.
constexpr unsigned char kEccPerBlock[4][kMaxVersion + 1] = {
    {0,  7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0,  10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {0,  13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0,  17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};
constexpr unsigned char kBlockCount[4][kMaxVersion + 1] = {
    {0, 1, 1, 1,  1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {0,  1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {0,  1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {0,  1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};

// Character-count indicator lengths by mode (numeric, alphanumeric, byte, Kanji) and version group.
constexpr int kCountBits[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};
constexpr int kModeIndicator[4] = {0x1, 0x2, 0x4, 0x8};
constexpr int kGroupFirst[3] = {1, 10, 27};
constexpr int kGroupLast[3] = {9, 26, 40};
// Format information level bits of L, M, Q, H.
constexpr int kLevelBits[4] = {1, 0, 3, 2};

constexpr unsigned char kFinderRows[7] = {0x7F, 0x41, 0x5D, 0x5D, 0x5D, 0x41, 0x7F};
constexpr unsigned char kAlignmentRows[5] = {0x1F, 0x11, 0x15, 0x11, 0x1F};

constexpr unsigned char kFunction = 0x20;
constexpr unsigned char kFunctionDark = 0x10;
constexpr unsigned char kDataBit = 0x02;
constexpr unsigned char kMaskedBit = 0x01;
constexpr unsigned char kDark = kFunctionDark | kMaskedBit;

// GF(256) over x^8 + x^4 + x^3 + x^2 + 1.
struct GaloisTables {
    unsigned char exp[512];
    unsigned char log[256];
    constexpr GaloisTables() : exp(), log()
    {
        int value = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = static_cast<unsigned char>(value);
            log[value] = static_cast<unsigned char>(i);
            value <<= 1;
            if (value & 0x100)
                value ^= 0x11D;
        }
        for (int i = 255; i < 512; ++i)
            exp[i] = exp[i - 255];
    }
};
constexpr GaloisTables kGf;

unsigned char gfMultiply(unsigned char a, unsigned char b)
{
    if (a == 0 || b == 0)
        return 0;
    return kGf.exp[kGf.log[a] + kGf.log[b]];
}

int totalCodewords(int version)
{
    int modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int alignments = version / 7 + 2;
        modules -= (25 * alignments - 10) * alignments - 55;
        if (version >= 7)
            modules -= 36;
    }
    return modules / 8;
}

int dataCodewords(int version, int level)
{
    return totalCodewords(version) - kEccPerBlock[level][version] * kBlockCount[level][version];
}

// Centre coordinates of the alignment patterns along one axis; 6 is always the first.
int alignmentCentres(int version, int centres[7])
{
    if (version == 1)
        return 0;
    const int count = version / 7 + 2;
    const int size = 4 * version + 17;
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    centres[0] = 6;
    for (int i = count - 1, position = size - 7; i >= 1; --i, position -= step)
        centres[i] = position;
    return count;
}

int bchRemainder(int value, int generator, int generatorBits)
{
    int remainder = value << (generatorBits - 1);
    for (int bit = 30; bit >= generatorBits - 1; --bit) { // values here stay below 2^19
        if (remainder & (1 << bit))
            remainder ^= generator << (bit - (generatorBits - 1));
    }
    return remainder;
}

bool isAlphanumeric(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || std::strchr(" $%*+-./:", c) != nullptr;
}

int alphanumericValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 36 + static_cast<int>(std::strchr(" $%*+-./:", c) - " $%*+-./:");
}

bool isKanjiPair(unsigned char c1, unsigned char c2)
{
    if (!((c1 >= 0x81 && c1 <= 0x9F) || (c1 >= 0xE0 && c1 <= 0xEB)) || c2 < 0x40)
        return false;
    if (c1 == 0x9F && c2 > 0xFC)
        return false;
    if (c1 == 0xEB && c2 > 0xBF)
        return false;
    return true;
}

bool maskCondition(int mask, int i, int j)
{
    switch (mask) {
    case 0:
        return (i + j) % 2 == 0;
    case 1:
        return i % 2 == 0;
    case 2:
        return j % 3 == 0;
    case 3:
        return (i + j) % 3 == 0;
    case 4:
        return (i / 2 + j / 3) % 2 == 0;
    case 5:
        return (i * j) % 2 + (i * j) % 3 == 0;
    case 6:
        return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default:
        return ((i * j) % 3 + (i + j) % 2) % 2 == 0;
    }
}

} // namespace

bool CQrEncoder::encodeData(int level, int version, bool autoExtend, int mask, const char* text, int length,
                            bool shiftJis)
{
    if (level < LevelL || level > LevelH || version < 0 || version > kMaxVersion || mask < -1 || mask > 7 || !text)
        return false;
    if (length <= 0)
        length = static_cast<int>(std::strlen(text));
    if (length == 0)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);

    int firstGroup = 0;
    if (version >= kGroupFirst[2])
        firstGroup = 2;
    else if (version >= kGroupFirst[1])
        firstGroup = 1;

    int found = 0;
    for (int group = firstGroup; group < 3 && found == 0; ++group) {
        m_group = group;
        if (!classify(bytes, length, shiftJis))
            return false;
        mergeNumericAlphanumeric();
        mergeIntoBytes();
        if (!buildBitStream(bytes))
            continue;
        const int needed = (m_dataBits + 7) / 8;
        for (int v = kGroupFirst[group]; v <= kGroupLast[group]; ++v) {
            if (dataCodewords(v, level) >= needed) {
                found = v;
                break;
            }
        }
    }
    if (found == 0)
        return false;
    if (version != 0 && version < found && !autoExtend)
        return false;

    m_level = level;
    m_version = version >= found ? version : found;
    m_size = 4 * m_version + 17;
    pad(dataCodewords(m_version, level));
    buildCodewords();

    std::memset(m_matrix, 0, sizeof(m_matrix));
    placeFunctionPatterns();
    placeCodewords();

    int chosen = mask;
    if (chosen < 0) {
        int best = 0;
        for (int candidate = 0; candidate < 8; ++candidate) {
            applyMask(candidate);
            placeFormat(candidate);
            const int score = penalty();
            if (candidate == 0 || score < best) {
                best = score;
                chosen = candidate;
            }
        }
    }
    applyMask(chosen);
    placeFormat(chosen);
    m_mask = chosen;
    for (int x = 0; x < m_size; ++x) {
        for (int y = 0; y < m_size; ++y)
            m_matrix[x][y] = (m_matrix[x][y] & kDark) ? 1 : 0;
    }
    return true;
}

int CQrEncoder::runBits(int mode, int length) const
{
    int bits = 4 + kCountBits[mode][m_group];
    switch (mode) {
    case Numeric: {
        bits += 10 * (length / 3);
        const int rest = length % 3;
        bits += rest == 1 ? 4 : (rest == 2 ? 7 : 0);
        break;
    }
    case Alphanumeric:
        bits += 11 * (length / 2) + 6 * (length % 2);
        break;
    case Byte:
        bits += 8 * length;
        break;
    default:
        bits += 13 * (length / 2);
        break;
    }
    return bits;
}

bool CQrEncoder::classify(const unsigned char* text, int length, bool shiftJis)
{
    m_runCount = 0;
    for (int i = 0; i < length;) {
        int mode = Byte;
        int width = 1;
        if (shiftJis && i + 1 < length && isKanjiPair(text[i], text[i + 1])) {
            mode = Kanji;
            width = 2;
        } else if (text[i] >= '0' && text[i] <= '9') {
            mode = Numeric;
        } else if (isAlphanumeric(text[i])) {
            mode = Alphanumeric;
        }
        if (m_runCount > 0 && m_runModes[m_runCount - 1] == mode) {
            m_runLengths[m_runCount - 1] += width;
        } else {
            if (m_runCount == kMaxDataCodewords)
                return false;
            m_runModes[m_runCount] = static_cast<unsigned char>(mode);
            m_runLengths[m_runCount] = width;
            ++m_runCount;
        }
        i += width;
    }
    return true;
}

void CQrEncoder::removeRun(int run)
{
    for (int i = run; i + 1 < m_runCount; ++i) {
        m_runModes[i] = m_runModes[i + 1];
        m_runLengths[i] = m_runLengths[i + 1];
    }
    --m_runCount;
}

// A numeric and an alphanumeric neighbour are joined when that saves bits, or folded into a
// neighbouring 8-bit run when that saves more.
void CQrEncoder::mergeNumericAlphanumeric()
{
    for (int j = 0; j < m_runCount - 1;) {
        const int m0 = m_runModes[j];
        const int m1 = m_runModes[j + 1];
        if (!((m0 == Numeric && m1 == Alphanumeric) || (m0 == Alphanumeric && m1 == Numeric))) {
            ++j;
            continue;
        }
        const int joined = runBits(Alphanumeric, m_runLengths[j] + m_runLengths[j + 1]);
        const int separate = runBits(j) + runBits(j + 1);
        if (joined >= separate) {
            ++j;
            continue;
        }
        int front = 0;
        if (j > 0 && m_runModes[j - 1] == Byte) {
            front = runBits(Byte, m_runLengths[j - 1] + m_runLengths[j]) + runBits(j + 1);
            if (front > joined + runBits(j - 1))
                front = 0;
        }
        int behind = 0;
        if (j + 2 < m_runCount && m_runModes[j + 2] == Byte) {
            behind = runBits(j) + runBits(Byte, m_runLengths[j + 1] + m_runLengths[j + 2]);
            if (behind > joined + runBits(j + 2))
                behind = 0;
        }
        const bool takeFront = front != 0 && (behind == 0 || front < behind);
        const bool takeBehind = behind != 0 && !takeFront;
        if (takeFront) {
            m_runLengths[j - 1] += m_runLengths[j];
            removeRun(j);
        } else if (takeBehind) {
            m_runModes[j + 1] = Byte;
            m_runLengths[j + 1] += m_runLengths[j + 2];
            removeRun(j + 2);
        } else {
            if (j + 2 < m_runCount && m_runModes[j + 2] == Alphanumeric) {
                m_runLengths[j + 1] += m_runLengths[j + 2];
                removeRun(j + 2);
            }
            m_runModes[j] = Alphanumeric;
            m_runLengths[j] += m_runLengths[j + 1];
            removeRun(j + 1);
            if (j > 0 && m_runModes[j - 1] == Alphanumeric) {
                m_runLengths[j - 1] += m_runLengths[j];
                removeRun(j);
            }
        }
    }
}

// Short runs between 8-bit runs cost more in headers than they save: they become 8-bit.
void CQrEncoder::mergeIntoBytes()
{
    const int byteHeader = 4 + kCountBits[Byte][m_group];
    for (int j = 0; j < m_runCount - 1;) {
        const int separate = runBits(j) + runBits(j + 1);
        int joined = runBits(Byte, m_runLengths[j] + m_runLengths[j + 1]);
        if (j > 0 && m_runModes[j - 1] == Byte)
            joined -= byteHeader;
        if (j + 2 < m_runCount && m_runModes[j + 2] == Byte)
            joined -= byteHeader;
        if (joined >= separate) {
            ++j;
            continue;
        }
        if (j > 0 && m_runModes[j - 1] == Byte) {
            m_runLengths[j - 1] += m_runLengths[j];
            removeRun(j);
            --j;
        }
        if (j + 2 < m_runCount && m_runModes[j + 2] == Byte) {
            m_runLengths[j + 1] += m_runLengths[j + 2];
            removeRun(j + 2);
        }
        m_runModes[j] = Byte;
        m_runLengths[j] += m_runLengths[j + 1];
        removeRun(j + 1);
        if (j > 0)
            --j;
    }
}

void CQrEncoder::putBits(int value, int bits)
{
    if (m_dataBits < 0)
        return;
    if (m_dataBits + bits > kMaxStreamBits) {
        m_dataBits = -1;
        return;
    }
    for (int bit = bits - 1; bit >= 0; --bit, ++m_dataBits) {
        if (value & (1 << bit))
            m_data[m_dataBits / 8] |= static_cast<unsigned char>(0x80 >> (m_dataBits % 8));
    }
}

bool CQrEncoder::buildBitStream(const unsigned char* text)
{
    std::memset(m_data, 0, sizeof(m_data));
    m_dataBits = 0;
    int position = 0;
    for (int run = 0; run < m_runCount && m_dataBits >= 0; ++run) {
        const int mode = m_runModes[run];
        const int length = m_runLengths[run];
        const unsigned char* p = text + position;
        position += length;
        const int count = mode == Kanji ? length / 2 : length;
        const int countBits = kCountBits[mode][m_group];
        if (count >= (1 << countBits))
            return false; // a run this long cannot fit any version of the group anyway
        putBits(kModeIndicator[mode], 4);
        putBits(count, countBits);
        int i = 0;
        switch (mode) {
        case Numeric:
            for (; i + 3 <= length; i += 3)
                putBits((p[i] - '0') * 100 + (p[i + 1] - '0') * 10 + (p[i + 2] - '0'), 10);
            if (length - i == 2)
                putBits((p[i] - '0') * 10 + (p[i + 1] - '0'), 7);
            else if (length - i == 1)
                putBits(p[i] - '0', 4);
            break;
        case Alphanumeric:
            for (; i + 2 <= length; i += 2)
                putBits(45 * alphanumericValue(p[i]) + alphanumericValue(p[i + 1]), 11);
            if (i < length)
                putBits(alphanumericValue(p[i]), 6);
            break;
        case Byte:
            for (; i < length; ++i)
                putBits(p[i], 8);
            break;
        default:
            for (; i + 2 <= length; i += 2) {
                int code = p[i] * 256 + p[i + 1];
                code -= code <= 0x9FFC ? 0x8140 : 0xC140;
                putBits((code >> 8) * 0xC0 + (code & 0xFF), 13);
            }
            break;
        }
    }
    return m_dataBits >= 0;
}

void CQrEncoder::pad(int dataCodewordCount)
{
    const int capacity = dataCodewordCount * 8;
    const int terminator = capacity - m_dataBits < 4 ? capacity - m_dataBits : 4;
    if (terminator > 0)
        m_dataBits += terminator; // the buffer is zeroed, so the bits are already 0
    const int used = (m_dataBits + 7) / 8;
    for (int i = used; i < dataCodewordCount; ++i)
        m_data[i] = (i - used) % 2 == 0 ? 0xEC : 0x11;
}

void CQrEncoder::buildCodewords()
{
    const int total = totalCodewords(m_version);
    const int blocks = kBlockCount[m_level][m_version];
    const int ecc = kEccPerBlock[m_level][m_version];
    const int longBlocks = total % blocks;
    const int shortBlocks = blocks - longBlocks;
    const int shortData = total / blocks - ecc;
    const int dataTotal = dataCodewords(m_version, m_level);
    m_codewordCount = total;

    // Generator polynomial of degree `ecc` (coefficients, leading 1 omitted, highest first).
    unsigned char generator[kMaxBlockCodewords] = {};
    generator[ecc - 1] = 1;
    unsigned char root = 1;
    for (int i = 0; i < ecc; ++i) {
        for (int k = 0; k < ecc; ++k) {
            generator[k] = gfMultiply(generator[k], root);
            if (k + 1 < ecc)
                generator[k] ^= generator[k + 1];
        }
        root = gfMultiply(root, 0x02);
    }

    int dataStart = 0;
    for (int b = 0; b < blocks; ++b) {
        const int dataLength = shortData + (b < shortBlocks ? 0 : 1);
        std::memset(m_block, 0, sizeof(m_block));
        for (int i = 0; i < dataLength; ++i) {
            const unsigned char factor = m_data[dataStart + i] ^ m_block[0];
            std::memmove(m_block, m_block + 1, static_cast<size_t>(ecc - 1));
            m_block[ecc - 1] = 0;
            if (factor == 0)
                continue; // a leading zero only shifts
            for (int k = 0; k < ecc; ++k)
                m_block[k] ^= gfMultiply(generator[k], factor);
        }
        // Interleave: data index i of block b, then the extra codeword of the long blocks,
        // then error-correction index k of block b.
        for (int i = 0; i < dataLength; ++i) {
            const int position = i < shortData ? i * blocks + b : shortData * blocks + (b - shortBlocks);
            m_codewords[position] = m_data[dataStart + i];
        }
        for (int k = 0; k < ecc; ++k)
            m_codewords[dataTotal + k * blocks + b] = m_block[k];
        dataStart += dataLength;
    }
}

void CQrEncoder::placeFunctionPatterns()
{
    const int n = m_size;
    auto set = [this](int x, int y, bool dark) {
        m_matrix[x][y] = static_cast<unsigned char>(kFunction | (dark ? kFunctionDark : 0));
    };

    const int corners[3][2] = {{0, 0}, {n - 7, 0}, {0, n - 7}};
    for (const auto& corner : corners) {
        // Finder and its light separator ring.
        for (int dy = -1; dy <= 7; ++dy) {
            for (int dx = -1; dx <= 7; ++dx) {
                const int x = corner[0] + dx;
                const int y = corner[1] + dy;
                if (x < 0 || y < 0 || x >= n || y >= n)
                    continue;
                const bool inside = dx >= 0 && dx < 7 && dy >= 0 && dy < 7;
                set(x, y, inside && (kFinderRows[dy] & (0x40 >> dx)));
            }
        }
    }

    // Format areas, filled later.
    for (int i = 0; i <= 8; ++i) {
        if (i == 6)
            continue; // timing
        set(8, i, false);
        set(i, 8, false);
    }
    for (int i = 0; i < 8; ++i) {
        set(n - 1 - i, 8, false);
        set(8, n - 1 - i, false);
    }

    if (m_version >= 7) {
        const int bits = (m_version << 12) | bchRemainder(m_version, 0x1F25, 13);
        for (int i = 0; i < 6; ++i) {
            for (int j = 0; j < 3; ++j) {
                const bool dark = bits & (1 << (3 * i + j));
                set(i, n - 11 + j, dark);
                set(n - 11 + j, i, dark);
            }
        }
    }

    int centres[7];
    const int count = alignmentCentres(m_version, centres);
    for (int a = 0; a < count; ++a) {
        for (int b = 0; b < count; ++b) {
            const int cx = centres[a];
            const int cy = centres[b];
            if ((cx == 6 && cy == 6) || (m_matrix[cx][cy] & kFunction))
                continue;
            for (int dy = 0; dy < 5; ++dy) {
                for (int dx = 0; dx < 5; ++dx)
                    set(cx - 2 + dx, cy - 2 + dy, kAlignmentRows[dy] & (0x10 >> dx));
            }
        }
    }

    for (int i = 8; i <= n - 9; ++i) {
        if (!(m_matrix[i][6] & kFunction))
            set(i, 6, i % 2 == 0);
        if (!(m_matrix[6][i] & kFunction))
            set(6, i, i % 2 == 0);
    }
    set(8, n - 8, true);
}

void CQrEncoder::placeCodewords()
{
    const int n = m_size;
    const int totalBits = m_codewordCount * 8;
    int bit = 0;
    for (int right = n - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < n; ++step) {
            const int y = upward ? n - 1 - step : step;
            for (int column = 0; column < 2; ++column) {
                const int x = right - column;
                if (m_matrix[x][y] & kFunction)
                    continue;
                if (bit < totalBits && (m_codewords[bit / 8] & (0x80 >> (bit % 8))))
                    m_matrix[x][y] = kDataBit;
                if (bit < totalBits)
                    ++bit;
            }
        }
    }
}

void CQrEncoder::applyMask(int mask)
{
    for (int x = 0; x < m_size; ++x) {
        for (int y = 0; y < m_size; ++y) {
            unsigned char& module = m_matrix[x][y];
            if (module & kFunction)
                continue;
            const bool bit = (module & kDataBit) != 0;
            module =
                static_cast<unsigned char>((module & kDataBit) | ((bit != maskCondition(mask, y, x)) ? kMaskedBit : 0));
        }
    }
}

void CQrEncoder::placeFormat(int mask)
{
    const int n = m_size;
    const int data = (kLevelBits[m_level] << 3) | mask;
    const int bits = ((data << 10) | bchRemainder(data, 0x537, 11)) ^ 0x5412;
    auto set = [this](int x, int y, bool dark) {
        m_matrix[x][y] = static_cast<unsigned char>(kFunction | (dark ? kFunctionDark : 0));
    };
    for (int i = 0; i < 15; ++i) {
        const bool dark = bits & (1 << i);
        if (i < 6)
            set(8, i, dark);
        else if (i == 6)
            set(8, 7, dark);
        else if (i == 7)
            set(8, 8, dark);
        else if (i == 8)
            set(7, 8, dark);
        else
            set(14 - i, 8, dark);
        if (i < 8)
            set(n - 1 - i, 8, dark);
        else
            set(8, n - 15 + i, dark);
    }
}

int CQrEncoder::penalty() const
{
    const int n = m_size;
    auto dark = [this](int x, int y) { return (m_matrix[x][y] & kDark) != 0; };
    int score = 0;

    // Runs and finder-like patterns, along columns (vertical == true) and then rows.
    for (int pass = 0; pass < 2; ++pass) {
        const bool vertical = pass == 0;
        for (int line = 0; line < n; ++line) {
            auto at = [&](int i) { return vertical ? dark(line, i) : dark(i, line); };
            auto lightOrOut = [&](int i) { return i < 0 || i >= n || !at(i); };
            int runStart = 0;
            for (int i = 1; i <= n; ++i) {
                if (i < n && at(i) == at(runStart))
                    continue;
                const int length = i - runStart;
                if (length >= 5 && runStart < n - 4)
                    score += length - 2;
                runStart = i;
            }
            for (int p = 0; p + 7 <= n; ++p) {
                if (!(at(p) && !at(p + 1) && at(p + 2) && at(p + 3) && at(p + 4) && !at(p + 5) && at(p + 6)))
                    continue;
                if (!lightOrOut(p - 1) || !lightOrOut(p + 7))
                    continue;
                const bool lightBefore = lightOrOut(p - 2) && lightOrOut(p - 3) && lightOrOut(p - 4);
                const bool lightAfter = lightOrOut(p + 8) && lightOrOut(p + 9) && lightOrOut(p + 10);
                if (lightBefore || lightAfter)
                    score += 40;
            }
        }
    }

    int light = 0;
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            if (!dark(x, y))
                ++light;
            if (x + 1 < n && y + 1 < n) {
                const bool c = dark(x, y);
                if (dark(x + 1, y) == c && dark(x, y + 1) == c && dark(x + 1, y + 1) == c)
                    score += 3;
            }
        }
    }
    score += 10 * (std::abs(50 - (100 * light) / (n * n)) / 5);
    return score;
}
