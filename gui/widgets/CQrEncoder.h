// QR Code model 2 encoder (ISO/IEC 18004): versions 1 to 40, levels L, M, Q and H, numeric,
// alphanumeric, 8-bit and (for Shift JIS input) Kanji runs mixed in one symbol, Reed-Solomon
// blocks with interleaving, and a fixed or automatically chosen mask. The result is the bare
// module matrix: no quiet zone, no scaling. Everything lives in fixed arrays inside the object;
// encoding allocates nothing.
#pragma once

class CQrEncoder
{
public:
    enum Level { LevelL = 0, LevelM = 1, LevelQ = 2, LevelH = 3 };

    static constexpr int kMaxSize = 177;
    static constexpr int kMaxDataCodewords = 2956;
    static constexpr int kMaxCodewords = 3706;
    static constexpr int kMaxBlockCodewords = 153;

    // level 0-3; version 0 (smallest that fits) or 1-40; autoExtend: a requested version that is
    // too small takes the smallest one that fits instead of failing; mask 0-7 or -1 (lowest
    // penalty). `length` <= 0 reads `text` up to its terminating zero byte. Byte pairs become
    // Kanji characters only when `shiftJis` says the text is Shift JIS: read as UTF-8, a pair
    // such as E4 B8 would otherwise come back from a reader as another character.
    // False for an argument out of range, a null or empty text, or a text that does not fit.
    bool encodeData(int level, int version, bool autoExtend, int mask, const char* text, int length,
                    bool shiftJis = false);

    int level() const { return m_level; }
    int version() const { return m_version; }
    int mask() const { return m_mask; }
    int symbolSize() const { return m_size; }
    // Valid after a successful encodeData: x the column, y the row.
    bool isDark(int x, int y) const { return m_matrix[x][y] != 0; }

private:
    enum Mode : unsigned char { Numeric = 0, Alphanumeric = 1, Byte = 2, Kanji = 3 };

    int runBits(int mode, int length) const;
    int runBits(int run) const { return runBits(m_runModes[run], m_runLengths[run]); }
    bool classify(const unsigned char* text, int length, bool shiftJis);
    void removeRun(int run);
    void mergeNumericAlphanumeric();
    void mergeIntoBytes();
    bool buildBitStream(const unsigned char* text);
    void putBits(int value, int bits);
    void pad(int dataCodewords);
    void buildCodewords();
    void placeFunctionPatterns();
    void placeCodewords();
    void applyMask(int mask);
    void placeFormat(int mask);
    int penalty() const;

    int m_level = 0;
    int m_version = 0;
    int m_mask = -1;
    int m_size = 0;
    unsigned char m_matrix[kMaxSize][kMaxSize] = {};
    int m_group = 0; // 0: versions 1-9, 1: 10-26, 2: 27-40
    int m_dataBits = 0;
    unsigned char m_data[kMaxDataCodewords] = {};
    int m_runCount = 0;
    unsigned char m_runModes[kMaxDataCodewords] = {};
    int m_runLengths[kMaxDataCodewords] = {};
    int m_codewordCount = 0;
    unsigned char m_codewords[kMaxCodewords] = {};
    unsigned char m_block[kMaxBlockCodewords] = {};
};
