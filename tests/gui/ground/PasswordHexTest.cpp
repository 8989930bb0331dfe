// The remembered-password cipher, checked against OpenSSL's Blowfish.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "ground/PasswordHex.h"

#include "CTempBaseFolder.h"

#include <QFile>
#include <QSettings>

#include <openssl/blowfish.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// The tests write no key setting except in the last one, so the cipher's built-in key has to equal
// these bytes for its output to match OpenSSL's.
const unsigned char kKey[8] = {0x5A, 0xC3, 0x7E, 0x19, 0xB4, 0x62, 0xD8, 0x4F};

// The expected hex text: the zero-padded password, block by block in ECB.
std::string OpenSslHex(const std::string& plain, const unsigned char* key = kKey)
{
    BF_KEY schedule;
    BF_set_key(&schedule, 8, key);
    std::string padded = plain;
    // At least one zero byte is always added: 5 characters grow to 8 bytes, but 8 grow to 16 and
    // an empty password still gives one block.
    padded.resize((plain.size() / 8 + 1) * 8, '\0');
    std::string hex;
    for (std::size_t at = 0; at < padded.size(); at += 8) {
        unsigned char out[8];
        BF_ecb_encrypt(reinterpret_cast<const unsigned char*>(padded.data() + at), out, &schedule, BF_ENCRYPT);
        for (unsigned char byte : out) {
            // Two digits and the terminator snprintf writes.
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02X", byte);
            hex += pair;
        }
    }
    return hex;
}

std::string Encrypt(const std::string& plain)
{
    // Zeroed, so a refused call, which leaves the buffer alone, returns an empty string after the
    // failed check. 256 bytes hold the longest text used here, 192 digits and a terminator.
    char out[256] = {};
    EXPECT_EQ(encryptPasswordHex(plain.c_str(), out, sizeof out), 1);
    return out;
}

class PasswordHex : public ::testing::Test
{
protected:
    // Built anew for each test before its body runs, so a config.ini written through it belongs to
    // that test.
    CTempBaseFolder m_base;
};

} // namespace

TEST_F(PasswordHex, KnownPasswordsMatchOpenSsl)
{
    struct Case {
        const char* plain;
        const char* hex;
    };
    // The 8-character password fills its block, so a block of zeros follows. ECB encrypts equal
    // blocks alike, which is why its last 16 digits are those of the empty password.
    const Case cases[] = {
        {"", "DF12E0D993FA2AFE"},
        {"admin", "72130B5A30C995E9"},
        {"tovek", "5C50FA7EF1FA2405"},
        {"12345678", "084492613DC87E272BD6474E25475C2D"},
    };
    for (const Case& c : cases) {
        // Checks the literal against OpenSSL first, so a wrong table entry can be told from a
        // wrong cipher.
        EXPECT_EQ(OpenSslHex(c.plain), c.hex) << c.plain;
        EXPECT_EQ(Encrypt(c.plain), c.hex) << c.plain;
        char back[256] = {};
        ASSERT_EQ(decryptPasswordHex(c.hex, back, sizeof back), 1) << c.plain;
        EXPECT_STREQ(back, c.plain);
    }
    // Seven characters and one zero byte fill a single block, 16 digits.
    EXPECT_EQ(Encrypt("1234567").size(), 16u);
}

TEST_F(PasswordHex, MalformedTextIsRefusedAndLeavesTheBufferAlone)
{
    const std::string valid = "084492613DC87E272BD6474E25475C2D";
    std::string lower = valid;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Each text breaks a rule of length, digit or block size. The 208 digits make 13 whole blocks,
    // so only the length limit can refuse them.
    const std::string refused[] = {
        "ABC",                 // odd
        lower,                 // lower-case digits
        valid.substr(0, 15),   // odd again
        valid.substr(0, 20),   // 10 bytes: not whole blocks
        std::string(202, 'A'), // longer than 200 characters
        std::string(208, 'A'), // whole blocks, still too long
        "DF12E0D993FA2AFG",    // not a hex digit
        "DF12E0D9 3FA2AFE",
    };
    for (const std::string& text : refused) {
        char out[256];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(decryptPasswordHex(text.c_str(), out, sizeof out), 0) << text;
        // Compares all 256 bytes, so even a partly written result would show.
        EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, 'x')) << text;
    }
    char out[8] = {};
    EXPECT_EQ(decryptPasswordHex(nullptr, out, sizeof out), 0);
    EXPECT_EQ(decryptPasswordHex("", nullptr, 8), 0);
    // Empty text is no error: it decrypts to the empty password, unlike a null text or a null
    // buffer.
    EXPECT_EQ(decryptPasswordHex("", out, sizeof out), 1);
    EXPECT_STREQ(out, "");
    // The longest accepted text: 96 bytes.
    const std::string longest = Encrypt(std::string(95, 'p'));
    // 95 characters and a zero make 12 blocks, 192 digits. One character more would need 13
    // blocks, 208 digits, past the limit of 200.
    ASSERT_EQ(longest.size(), 192u);
    char back[256] = {};
    EXPECT_EQ(decryptPasswordHex(longest.c_str(), back, sizeof back), 1);
    EXPECT_EQ(std::string(back), std::string(95, 'p'));
}

TEST_F(PasswordHex, OutputThatDoesNotFitWithItsTerminatorIsRefused)
{
    char out[40];
    std::memset(out, 'x', sizeof out);
    // One block is 16 digits, so 17 bytes is the smallest buffer that takes it.
    EXPECT_EQ(encryptPasswordHex("admin", out, 16), 0);
    EXPECT_EQ(out[0], 'x');
    EXPECT_EQ(encryptPasswordHex("admin", out, 17), 1);
    EXPECT_STREQ(out, "72130B5A30C995E9");
    EXPECT_EQ(encryptPasswordHex(nullptr, out, sizeof out), 0);

    char plain[8];
    std::memset(plain, 'x', sizeof plain);
    EXPECT_EQ(decryptPasswordHex("084492613DC87E272BD6474E25475C2D", plain, sizeof plain), 0); // 8 + terminator
    EXPECT_EQ(plain[0], 'x');
    // Room is needed for the password and its terminator only, not for the 16 bytes the two blocks
    // decrypt to.
    char fits[9];
    EXPECT_EQ(decryptPasswordHex("084492613DC87E272BD6474E25475C2D", fits, sizeof fits), 1);
    EXPECT_STREQ(fits, "12345678");
}

TEST_F(PasswordHex, RandomPasswordsComeBackUnchanged)
{
    // The fixed seed gives the same passwords on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        // Lengths 0 to 32, which is one to five blocks after padding.
        std::string plain(random() % 33, '\0');
        for (char& c : plain)
            c = static_cast<char>(1 + random() % 255); // any byte but the terminator
        const std::string hex = Encrypt(plain);
        ASSERT_EQ(hex, OpenSslHex(plain));
        for (char c : hex)
            ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
        char back[256] = {};
        ASSERT_EQ(decryptPasswordHex(hex.c_str(), back, sizeof back), 1);
        ASSERT_EQ(std::string(back), plain);
    }
}

TEST_F(PasswordHex, KeyIsASettingWithTheBuiltInKeyAsDefault)
{
    const unsigned char other[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    {
        // The inner block matters: QSettings writes pending changes when it is destroyed, so the
        // file is complete before Encrypt runs.
        QSettings settings(m_base.FilePath("config.ini"), QSettings::IniFormat);
        settings.setValue("Security/LoginPasswordKey", "0123456789ABCDEF");
    }
    // The new key has to take effect within the running process, with no restart between setting
    // and use.
    EXPECT_EQ(Encrypt("admin"), OpenSslHex("admin", other));
    {
        QSettings settings(m_base.FilePath("config.ini"), QSettings::IniFormat);
        settings.setValue("Security/LoginPasswordKey", "not a key");
    }
    // A setting that is not a key falls back to the built-in one; encryption does not fail.
    EXPECT_EQ(Encrypt("admin"), "72130B5A30C995E9");
}
