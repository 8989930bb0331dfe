// Every symbol is drawn as the version page draws it (5-pixel modules inside a 5-pixel white
// margin) and read back by an independent decoder, zbar, with raw bytes.
#include "widgets/CQrEncoder.h"
#include "QrDecode.h"

#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// One module is 5 by 5 pixels and the margin is as wide as one module. Both the drawing in
// render() and the damage done in the last test compute pixel positions from these two values, so
// they must stay in step.
constexpr int kModulePixels = 5;
constexpr int kMarginPixels = 5;

// Starts from a white image and paints only the dark modules, so the margin needs no drawing of
// its own. x is the column and y the row, as in isDark().
QImage render(const CQrEncoder& qr)
{
    // The margin counts on both sides: a version 1 symbol of 21 modules gives 21 * 5 + 2 * 5 = 115
    // pixels.
    const int side = qr.symbolSize() * kModulePixels + 2 * kMarginPixels;
    // One byte per pixel lets a run of pixels be set with memset, with the byte offset equal to
    // the pixel column.
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int x = 0; x < qr.symbolSize(); ++x) {
        for (int y = 0; y < qr.symbolSize(); ++y) {
            if (!qr.isDark(x, y))
                continue;
            for (int dy = 0; dy < kModulePixels; ++dy) {
                // The address is fetched anew for each pixel row because QImage pads its rows to 4
                // bytes: 115 pixels take 116 bytes.
                uchar* line = image.scanLine(kMarginPixels + y * kModulePixels + dy);
                std::memset(line + kMarginPixels + x * kModulePixels, 0, kModulePixels);
            }
        }
    }
    return image;
}

// Steps by 7 modulo 10, giving 0741852963 and then repeating. Digits alone keep the text in the
// dense numeric mode, which the capacity edges depend on.
QByteArray digits(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text.append(static_cast<char>('0' + (i * 7) % 10));
    return text;
}

// Cycles through the lower case letters. These are outside the QR alphanumeric set, so the text
// has to be encoded as bytes and count is also its size in bytes.
QByteArray bytes(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text.append(static_cast<char>('a' + i % 26));
    return text;
}

struct Case {
    const char* name;
    QByteArray text;
    int level;
    int version; // requested; 0 = smallest
    // -1 leaves the choice to the encoder; 0 to 7 force that mask.
    int mask;
    bool shiftJis;
};

} // namespace

// The decoder hands back only the text, so these cases prove that a symbol is readable, not which
// modes or segment splits the encoder picked.
TEST(QrEncoder, ReaderDecodesEveryModeLevelVersionAndMask)
{
    // Versions 9, 10, 26 and 27 sit on both sides of the points where the QR character count
    // fields become wider. A wrong field width there would garble the decoded text.
    const Case cases[] = {
        {"numeric", "0123456789012345678901234567890", CQrEncoder::LevelM, 0, -1, false},
        {"alphanumeric", "HELLO WORLD $%*+-./:", CQrEncoder::LevelM, 0, -1, false},
        {"byte", "Hello, world! https://orvane.example/?a=1&b=2", CQrEncoder::LevelM, 0, -1, false},
        {"alphanumeric then numeric joined", "AB1234", CQrEncoder::LevelL, 0, -1, false},
        {"alphanumeric and numeric kept apart", "A1234567", CQrEncoder::LevelL, 0, -1, false},
        {"lower case and digit as bytes", "a1", CQrEncoder::LevelL, 0, -1, false},
        {"long mixed runs", "SN:ABC-0042 mac=00:11:22:33:44:55 port 34567 build 20150609", CQrEncoder::LevelQ, 0, -1,
         false},
        {"shift jis kanji with the flag", QByteArray("\x93\xFA", 2), CQrEncoder::LevelM, 0, -1, true},
        {"shift jis lead byte last is a byte", QByteArray("\x93\xFA\x93", 3), CQrEncoder::LevelM, 0, -1, true},
        {"utf-8 without the flag stays bytes", QByteArray("\xE4\xB8\xAD", 3), CQrEncoder::LevelM, 0, -1, false},
        {"level L", "ORVANE 1.2.3.4", CQrEncoder::LevelL, 0, -1, false},
        {"level Q", "ORVANE 1.2.3.4", CQrEncoder::LevelQ, 0, -1, false},
        {"level H", "ORVANE 1.2.3.4", CQrEncoder::LevelH, 0, -1, false},
        {"version 1", "1", CQrEncoder::LevelH, 1, -1, false},
        {"version 9", "v9", CQrEncoder::LevelM, 9, -1, false},
        {"version 10", "v10", CQrEncoder::LevelM, 10, -1, false},
        {"version 26", "v26", CQrEncoder::LevelM, 26, -1, false},
        {"version 27", "v27", CQrEncoder::LevelM, 27, -1, false},
        {"version 40", bytes(1200), CQrEncoder::LevelL, 40, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQrEncoder qr;
        ASSERT_TRUE(
            qr.encodeData(c.level, c.version, true, c.mask, c.text.constData(), int(c.text.size()), c.shiftJis));
        // With version 0 there is no requested value to compare, and the size check below then
        // relies on the version the encoder reports.
        if (c.version != 0) {
            EXPECT_EQ(qr.version(), c.version);
        }
        EXPECT_EQ(qr.symbolSize(), 4 * qr.version() + 17);
        EXPECT_EQ(qrtest::decode(render(qr)), c.text);
    }

    const QByteArray text = "MASK TEST 0123456789 mask";
    // Starts at -1 so that the automatic choice is covered along with the eight forced masks. The
    // automatic result is only checked for range, as the best mask depends on the text.
    for (int mask = -1; mask <= 7; ++mask) {
        SCOPED_TRACE(mask);
        CQrEncoder qr;
        ASSERT_TRUE(qr.encodeData(CQrEncoder::LevelM, 3, false, mask, text.constData(), int(text.size())));
        if (mask >= 0) {
            EXPECT_EQ(qr.mask(), mask);
        } else {
            EXPECT_TRUE(qr.mask() >= 0 && qr.mask() <= 7);
        }
        EXPECT_EQ(qrtest::decode(render(qr)), text);
    }
}

// One symbol per version and level: a wrong entry in a block table breaks exactly one of them.
TEST(QrEncoder, EveryVersionAtEveryLevelDecodes)
{
    const QByteArray text = "QR 12345"; // fits version 1 at level H
    for (int version = 1; version <= 40; ++version) {
        for (int level = CQrEncoder::LevelL; level <= CQrEncoder::LevelH; ++level) {
            SCOPED_TRACE(testing::Message() << "version " << version << " level " << level);
            CQrEncoder qr;
            // Varies the mask without another loop: over 40 versions each level meets each of the
            // eight masks five times.
            const int mask = (version + level) % 8;
            ASSERT_TRUE(qr.encodeData(level, version, false, mask, text.constData(), int(text.size())));
            ASSERT_EQ(qr.version(), version);
            ASSERT_EQ(qrtest::decode(render(qr)), text);
        }
    }
}

// Pairs of texts one character apart pin the exact size at which the next version is needed, and
// decoding shows that a nearly full symbol is still laid out correctly.
TEST(QrEncoder, VersionChoiceFollowsTheCapacityEdges)
{
    struct Edge {
        const char* name;
        QByteArray text;
        int level;
        int version; // expected, 0 = fails
        bool shiftJis = false;
    };
    const QByteArray alphanumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Version 1-L holds 152 data bits. 41 digits need 4 mode bits, 10 count bits and 137 digit
    // bits, 151 in all, while 42 digits need 154. Likewise 17 bytes take 4 + 8 + 136 = 148 bits
    // and 18 take 156.
    const Edge edges[] = {
        {"41 digits", digits(41), CQrEncoder::LevelL, 1},
        {"42 digits", digits(42), CQrEncoder::LevelL, 2},
        {"25 alphanumerics", alphanumeric.left(25), CQrEncoder::LevelL, 1},
        {"26 alphanumerics", alphanumeric.left(26), CQrEncoder::LevelL, 2},
        {"17 bytes", bytes(17), CQrEncoder::LevelL, 1},
        {"18 bytes", bytes(18), CQrEncoder::LevelL, 2},
        {"2953 bytes", bytes(2953), CQrEncoder::LevelL, 40},
        {"2954 bytes", bytes(2954), CQrEncoder::LevelL, 0},
        {"2332 bytes at M", bytes(2332), CQrEncoder::LevelM, 0},
        // Ten Kanji characters fill version 1-L; the same 20 bytes read as bytes do not.
        {"10 shift jis characters", QByteArray("\x93\xFA").repeated(10), CQrEncoder::LevelL, 1, true},
        {"the same bytes without the flag", QByteArray("\x93\xFA").repeated(10), CQrEncoder::LevelL, 2, false},
        {"11 shift jis characters", QByteArray("\x93\xFA").repeated(11), CQrEncoder::LevelL, 2, true},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        CQrEncoder qr;
        const bool ok = qr.encodeData(e.level, 0, true, -1, e.text.constData(), int(e.text.size()), e.shiftJis);
        // Stops the test on a mismatch, since the checks below need a symbol exactly when one was
        // expected.
        ASSERT_EQ(ok, e.version != 0);
        if (!ok)
            continue;
        EXPECT_EQ(qr.version(), e.version);
        if (e.version == 40) {
            EXPECT_EQ(qr.symbolSize(), 177);
        }
        EXPECT_EQ(qrtest::decode(render(qr)), e.text);
    }

    // 181 bytes pass the 180 that version 9-M holds.
    const QByteArray needsTen = bytes(181);
    CQrEncoder qr;
    // The same encoder object is used for all three calls, so a failed or earlier encoding must
    // not affect the next one. With false the requested version is binding and the call fails;
    // with true it is a minimum and grows to 10.
    EXPECT_FALSE(qr.encodeData(CQrEncoder::LevelM, 9, false, -1, needsTen.constData(), int(needsTen.size())));
    ASSERT_TRUE(qr.encodeData(CQrEncoder::LevelM, 9, true, -1, needsTen.constData(), int(needsTen.size())));
    EXPECT_EQ(qr.version(), 10);
    EXPECT_EQ(qrtest::decode(render(qr)), needsTen);
    // A binding version larger than needed is kept: 12 is not reduced to the 10 that would do.
    ASSERT_TRUE(qr.encodeData(CQrEncoder::LevelM, 12, false, -1, needsTen.constData(), int(needsTen.size())));
    EXPECT_EQ(qr.version(), 12);
    EXPECT_EQ(qrtest::decode(render(qr)), needsTen);
}

TEST(QrEncoder, BadArgumentsFail)
{
    struct Bad {
        const char* name;
        int level;
        int version;
        int mask;
        const char* text;
        int length;
    };
    // Each row spoils one argument and keeps the others valid, so a failure can be traced to it.
    // The null text has a length of 5, so it is not refused merely for a zero length.
    const Bad bad[] = {
        {"level -1", -1, 0, -1, "A", 1},     {"level 4", 4, 0, -1, "A", 1},   {"version -1", 0, -1, -1, "A", 1},
        {"version 41", 0, 41, -1, "A", 1},   {"mask -2", 0, 0, -2, "A", 1},   {"mask 8", 0, 0, 8, "A", 1},
        {"null text", 0, 0, -1, nullptr, 5}, {"empty text", 0, 0, -1, "", 0},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        CQrEncoder qr;
        EXPECT_FALSE(qr.encodeData(b.level, b.version, true, b.mask, b.text, b.length));
    }
    // A length of 0 reads up to the terminating zero.
    CQrEncoder qr;
    ASSERT_TRUE(qr.encodeData(CQrEncoder::LevelM, 0, true, -1, "TERMINATED", 0));
    EXPECT_EQ(qrtest::decode(render(qr)), QByteArray("TERMINATED"));
}

// Damage a square of data modules (the area between the finders and the alignment pattern of
// version 3): level L cannot correct it, level H still reads the text.
TEST(QrEncoder, LevelHSurvivesDamageThatBreaksLevelL)
{
    const QByteArray text = "DAMAGE";
    // Returns what the reader makes of the damaged symbol. Version and mask are fixed so that both
    // levels lose the same square of modules. The check inside is an EXPECT because a gtest ASSERT
    // cannot be used in a lambda that returns a value.
    auto damaged = [&text](int level) {
        CQrEncoder qr;
        EXPECT_TRUE(qr.encodeData(level, 3, false, 0, text.constData(), int(text.size())));
        QImage image = render(qr);
        for (int x = 9; x <= 16; ++x) {
            for (int y = 9; y <= 16; ++y) {
                // Draws the opposite colour, so all 64 modules are wrong, whereas a plain white or
                // black patch would leave some right by chance. They span at least 8 codewords,
                // and version 3-L can correct 7; level H corrects 11 in each of its two blocks.
                const int value = qr.isDark(x, y) ? 255 : 0;
                for (int dy = 0; dy < kModulePixels; ++dy) {
                    uchar* line = image.scanLine(kMarginPixels + y * kModulePixels + dy);
                    std::memset(line + kMarginPixels + x * kModulePixels, value, kModulePixels);
                }
            }
        }
        return qrtest::decode(image);
    };
    // Holds both when nothing is decoded and when a different text comes back.
    EXPECT_NE(damaged(CQrEncoder::LevelL), text);
    EXPECT_EQ(damaged(CQrEncoder::LevelH), text);
}
