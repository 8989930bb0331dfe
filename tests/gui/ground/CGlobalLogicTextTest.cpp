// The facade's pure helpers: result texts, IPv6 text helpers and the decoder split code.
#include "ground/CGlobalLogic.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstring>

// Each row goes through getErrorText and the texts are compared whole, so case and punctuation
// count. Code 0, the listed -9 and the unlisted 12345 all expect "Unknown Error".
TEST(GlobalLogicText, ResultCodesGiveTheirTexts)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {1, "Success"},
        {0, "Unknown Error"},
        {-1, "Invalid Param"},
        {-2, "Device Not Exist"},
        {-3, "Offline"},
        {-4, "Timeout"},
        {-5, "Connect Server Error!"},
        {-6, "Group Not Exist"},
        {-7, "Invalid Password"},
        {-8, "User Not Exist"},
        {-9, "Unknown Error"},
        {-10, "The device could not carry out the request"},
        {-21, "The device has no resources left for the request"},
        {-12, "Device Name Is Exist"},
        {-13, "Device IP Is Exist"},
        {-14, "Group Is Exist"},
        {-15, "No Power!"},
        {-25, "Function is not supported"},
        {-27, "User is Locked"},
        {-28, "In BlackList"},
        {-100, "Success,Take effect after reboot device"},
        {12345, "Unknown Error"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the streamed code tells which row
    // it was.
    for (const auto& c : cases)
        EXPECT_EQ(CGlobalLogic::getErrorText(c.code), QString::fromLatin1(c.text)) << c.code;
}

// Upgrade results need a table of their own because the same number means something else here: -1
// is "Invalid Param" for getErrorText but a lost connection for an upgrade, and -10 also differs.
TEST(GlobalLogicText, UpgradeResultsGiveTheirTexts)
{
    // Only 1 counts as success. Another positive value such as 5 falls through to "Unknown error",
    // spelled here with a small e.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {1, "Success"},
        {0, "Unknown error"},
        {-1, "Device is not connected"},
        // The transfer lost its connection, could not open one, or waited in vain.
        {-11307, "Device is not connected"},
        {-11613, "Device is not connected"},
        {-10005, "Timeout"},
        {-2, "Device is not existing"},
        {-10008, "Open file error"},
        {-11804, "No enough Memory"},
        {-11805, "Invalid Format"},
        {-11806, "Update part fail"},
        {-11807, "Invalid hardware"},
        {-11808, "Invalid vendor"},
        {-11809, "Invalid compatible"},
        {-11810, "Invalid version"},
        {-11811, "Invalid wifi drive"},
        // The device refused the upgrade: busy or failed, or out of resources.
        {-11200, "The device could not carry out the request"},
        {-11202, "The device could not carry out the request"},
        {-11201, "The device has no resources left for the request"},
        // This client refused a second upgrade while one runs.
        {-10, "Another upgrade is still running"},
        {5, "Unknown error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CGlobalLogic::getUpgradeErrorText(c.code), QString::fromLatin1(c.text)) << c.code;
}

TEST(GlobalLogicText, Ipv6TextsBecomeThirtyTwoHexDigitsOrAreRefused)
{
    // "::" stands for as many zero groups as are missing from eight, and each group is padded to
    // four digits. In 2001:db8:85a3::8a2e:370:7334 six groups are written, so two zero groups go
    // in and db8 becomes 0db8. One missing group is enough, as in "1:2:3:4:5:6:7::". The limit of
    // 39 characters is eight groups of four digits plus seven colons.
    const struct {
        const char* text;
        const char* hex; // null: refused
    } cases[] = {
        {"fe80::1", "fe800000000000000000000000000001"},
        {"::1", "00000000000000000000000000000001"},
        {"1::", "00010000000000000000000000000000"},
        {"FE80:0:0:0:0:0:0:ABCD", "fe80000000000000000000000000abcd"},
        {"2001:db8:85a3::8a2e:370:7334", "20010db885a3000000008a2e03707334"},
        {"1:2:3:4:5:6:7::", "00010002000300040005000600070000"},
        {"::2:3:4:5:6:7:8", "00000002000300040005000600070008"},
        {"1:2:3:4:5:6:7", nullptr},     // seven groups without "::"
        {"1::2::3", nullptr},           // "::" twice
        {"1:2:3:4:5:6:7:8:9", nullptr}, // nine groups
        {"1:2:3:4::5:6:7:8", nullptr},  // eight groups and "::" make more than eight
        {"::1:2:3:4:5:6:7:8", nullptr},
        {"12345::1", nullptr},       // a group of five digits
        {":1:2:3:4:5:6:7", nullptr}, // a single leading colon
        {"1:2:3:4:5:6:7:", nullptr}, // a single trailing colon
        {"fe80::g", nullptr},
        {"::", nullptr}, // too short
        {"", nullptr},
        {"1:2:3:4:5:6:7:8:1:2:3:4:5:6:7:8:1:2", nullptr}, // longer than 39 characters
        {"192.168.0.1", nullptr},
        {"1:::2", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Set anew for each row, so a refusal that cleared or half filled the output would show,
        // and no earlier result can pass for this one.
        QString out = QStringLiteral("untouched");
        EXPECT_EQ(CGlobalLogic::ipv6ToHex(out, QString::fromLatin1(c.text)), c.hex ? 1 : 0);
        EXPECT_EQ(out, c.hex ? QString::fromLatin1(c.hex) : QStringLiteral("untouched"));
    }
}

TEST(GlobalLogicText, ParseIpv6WritesNetworkOrderAndRefusesNull)
{
    unsigned char out[16];
    // The fill differs from zero, so the zero byte expected further down must have been written by
    // the parser.
    std::memset(out, 0xAA, sizeof out);
    EXPECT_EQ(parseIpv6Address(nullptr, out), 0);
    // The ninth group is the fault here, after eight good ones. Had the first group been stored on
    // the way, out[0] would already be 0x00.
    EXPECT_EQ(parseIpv6Address("1:2:3:4:5:6:7:8:9", out), 0);
    EXPECT_EQ(out[0], 0xAA); // a refusal writes nothing
    // The byte checks below mean nothing unless the text was accepted, so a failure ends the test
    // here.
    ASSERT_EQ(parseIpv6Address("abcd::12", out), 1);
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[1], 0xCD);
    // Groups are hexadecimal and stored high byte first: "12" is 0x0012, which gives 0x00 and then
    // 0x12.
    EXPECT_EQ(out[14], 0x00);
    EXPECT_EQ(out[15], 0x12);
}

TEST(GlobalLogicText, PrefixLengthCountsLeadingEqualBits)
{
    const QString a = QStringLiteral("fe800000000000000000000000000001");
    // Each equal hex digit counts four bits, and the first differing digit adds its leading equal
    // bits. "ab8" against "abc" gives 4 + 4 + 1 = 9, and 7 (0111) against 6 (0110) gives 3.
    // Counting ends at the shorter text, so an empty one gives 0.
    const struct {
        QString first;
        QString second;
        int bits;
    } cases[] = {
        {a, a, 128},
        {QStringLiteral("ab8"), QStringLiteral("abc"), 9}, // 1000 against 1100
        {QStringLiteral("0"), QStringLiteral("f"), 0},
        {QStringLiteral("7"), QStringLiteral("6"), 3},
        {QStringLiteral("AB"), QStringLiteral("ab"), 8},   // case does not matter
        {QStringLiteral("abcd"), QStringLiteral("ab"), 8}, // the common length only
        {QStringLiteral("a?"), QStringLiteral("a1"), 4},   // no digit: no bit agrees
        {QString(), a, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CGlobalLogic::getIpv6PrefixLength(c.first, c.second), c.bits) << c.first.toStdString();
}

TEST(GlobalLogicText, DecoderSplitCodeFollowsTheWindowCount)
{
    // The counts sit on both sides of the steps: 4 still gives code 2 and 5 gives 3, while 9 has
    // code 4 to itself. Zero and negative counts are treated as one window, and 26 and 64 share
    // the highest code.
    const int counts[] = {-3, 0, 1, 2, 4, 5, 8, 9, 10, 16, 17, 25, 26, 64};
    // Paired with counts by position. The loop takes its length from counts alone, so a new count
    // needs its code at the same place here.
    const int codes[] = {1, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6, 7, 7};
    for (size_t i = 0; i < std::size(counts); ++i)
        EXPECT_EQ(CGlobalLogic::decoderSplitCode(counts[i]), codes[i]) << counts[i];
}
