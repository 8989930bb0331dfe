/*
 * Checks the stored form of passwords: upper-case hex of the enciphered text, its terminator
 * included. The same password gives three different texts, under device key A (selector 1), device
 * key B (selector 0) and the user key, and each must read back under its own key. CCipherKeys
 * keeps the keys between calls, so the fixture reloads them around every test, and a test that
 * changes config.ini reloads them again before it goes on. The remaining cases cover malformed
 * input, size limits and two passwords joined in one text.
 */
#include "base/crypto/CCipherKeys.h"
#include "base/crypto/PasswordCipher.h"

#include "CTempBaseFolder.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <cstring>
#include <string>

namespace {

// Known answers under the built-in keys, cross-checked with an independent Blowfish.
struct KnownAnswer {
    const char* plain;
    const char* deviceKeyA;
    const char* deviceKeyB;
    const char* userKey;
};

// The terminator counts as a byte to encipher, so "12345678" needs 9 bytes and two blocks. Its
// second block holds nothing but zeros and equals the whole answer for "", under each of the three
// keys. The last entry has 9 bytes for 8 characters, as one of them takes two bytes in UTF-8.
const KnownAnswer kKnown[] = {
    {"", "65CBF03383E288AB", "6884ABE2F4342794", "18CCF330E57B2F95"},
    {"admin", "C78D3F5FA6A35696", "781A4D10260C39F5", "DCEAFBBDD179B798"},
    {"12345678", "A3E97D605CD4CF3A65CBF03383E288AB", "74D33BF8A48AA17D6884ABE2F4342794",
     "6BC56D4D2EB35B3218CCF330E57B2F95"},
    {"p\xC3\xA4sswort", "CBDA092D037900D076942D818C8A3164", "71702F6931B0011C28B47105E42BB831",
     "EA1F17B1B250FE272B837DD5838768B8"},
};

class PasswordCipher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_base.IsValid());
        CCipherKeys::Reload();
    }
    void TearDown() override { CCipherKeys::Reload(); }

    // Built before SetUp and destroyed after TearDown, so both reloads run while the folder
    // exists.
    CTempBaseFolder m_base;
};

TEST_F(PasswordCipher, KnownAnswersUnderTheBuiltInKeys)
{
    for (const KnownAnswer& k : kKnown) {
        std::string hex;
        ASSERT_TRUE(EncryptPassword(k.plain, hex, 1));
        EXPECT_EQ(hex, k.deviceKeyA) << k.plain;
        ASSERT_TRUE(EncryptPassword(k.plain, hex, 0));
        EXPECT_EQ(hex, k.deviceKeyB) << k.plain;
        ASSERT_TRUE(EncryptUserPassword(k.plain, hex));
        EXPECT_EQ(hex, k.userKey) << k.plain;

        std::string plain;
        // Deciphers the table's text and not the one just made, so an error that cancels out
        // between the two directions would still be seen.
        EXPECT_TRUE(DecryptPassword(k.deviceKeyA, plain, 1));
        EXPECT_EQ(plain, k.plain);
        EXPECT_TRUE(DecryptPassword(k.deviceKeyB, plain, 0));
        EXPECT_EQ(plain, k.plain);
        EXPECT_TRUE(DecryptUserPassword(k.userKey, plain));
        EXPECT_EQ(plain, k.plain);
    }
}

TEST_F(PasswordCipher, HexLengthGrowsByOneBlockPerEightBytesIncludingTheTerminator)
{
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::string text(length, 'x');
        std::string hex;
        ASSERT_TRUE(EncryptPassword(text.c_str(), hex, 1));
        EXPECT_EQ(hex.size(), PasswordHexLength(length)) << length;
        // Seven characters and the terminator fill one block, 16 digits; the eighth character
        // starts a second block and gives 32.
        EXPECT_EQ(hex.size(), (length / 8 + 1) * 16) << length;
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
        std::string back;
        EXPECT_TRUE(DecryptPassword(hex.c_str(), back, 1));
        EXPECT_EQ(back, text);
    }
}

TEST_F(PasswordCipher, MalformedCipherTextIsRefusedAndClearsTheOutput)
{
    // Each entry departs in one way from the valid text for "admin" under key A, so its refusal
    // has a single cause.
    const char* const malformed[] = {
        "C7FAE911B2BE3B0",  // odd number of digits
        "c7fae911b2be3b0f", // lower-case digits
        "C7FAE911B2BE3BZZ", // not a digit
        "C7FAE911B2BE",     // not whole blocks
        "C7FAE911 2BE3B0F", // separator
    };
    for (const char* hex : malformed) {
        // The old content shows that a refusal empties the output and does not just leave it
        // alone.
        std::string plain = "stale";
        EXPECT_FALSE(DecryptPassword(hex, plain, 1)) << hex;
        EXPECT_TRUE(plain.empty()) << hex;
        plain = "stale";
        EXPECT_FALSE(DecryptUserPassword(hex, plain)) << hex;
        EXPECT_TRUE(plain.empty()) << hex;
        char field[64] = "stale";
        EXPECT_FALSE(DecryptPassword(hex, field, sizeof(field), 1)) << hex;
        EXPECT_STREQ(field, "");
    }
    std::string plain = "stale";
    EXPECT_FALSE(DecryptPassword(nullptr, plain, 1));
    EXPECT_TRUE(plain.empty());
}

TEST_F(PasswordCipher, EmptyCipherTextGivesAnEmptyPassword)
{
    // Empty text is accepted, unlike null. It is not what enciphering "" gives, which is a full
    // block of 16 digits.
    std::string plain = "stale";
    EXPECT_TRUE(DecryptPassword("", plain, 1));
    EXPECT_TRUE(plain.empty());
}

TEST_F(PasswordCipher, UserCipherTextIsBoundedTo99Bytes)
{
    const std::string text96(95, 'u'); // 96 bytes with terminator: 12 blocks, 192 digits
    std::string hex;
    ASSERT_TRUE(EncryptUserPassword(text96.c_str(), hex));
    ASSERT_EQ(hex.size(), 192u);
    std::string plain;
    EXPECT_TRUE(DecryptUserPassword(hex.c_str(), plain));
    EXPECT_EQ(plain, text96);

    // 100 characters and the terminator are padded to 104 bytes. The limit applies on reading
    // only, so enciphering this text still succeeds.
    const std::string text104(100, 'u'); // 13 blocks: more than the stored form allows
    ASSERT_TRUE(EncryptUserPassword(text104.c_str(), hex));
    ASSERT_EQ(hex.size(), 208u);
    EXPECT_FALSE(DecryptUserPassword(hex.c_str(), plain));
    EXPECT_TRUE(plain.empty());
    // The device form has no such bound.
    ASSERT_TRUE(EncryptPassword(text104.c_str(), hex, 1));
    EXPECT_TRUE(DecryptPassword(hex.c_str(), plain, 1));
    EXPECT_EQ(plain, text104);
}

TEST_F(PasswordCipher, DecryptionStopsAtTheFirstZeroOfThePlainText)
{
    // A cipher text of a block with a zero inside: decrypting gives the text before it.
    std::string hex;
    ASSERT_TRUE(EncryptPassword("abc", hex, 1));
    std::string plain;
    ASSERT_TRUE(DecryptPassword(hex.c_str(), plain, 1));
    EXPECT_EQ(plain, "abc");
    // The stored form of "" decrypts to all zero bytes: the cipher text holds a zero byte
    // pattern after decryption and must still give an empty text.
    ASSERT_TRUE(DecryptUserPassword("18CCF330E57B2F95", plain));
    EXPECT_EQ(plain, "");
}

TEST_F(PasswordCipher, FixedFieldFormsRefuseWhatDoesNotFit)
{
    // Exactly one block: 16 digits and the terminator, which is enough for a password of up to 7
    // bytes.
    char field[17];
    EXPECT_TRUE(EncryptPassword("admin", field, sizeof(field), 1));
    EXPECT_STREQ(field, "C78D3F5FA6A35696");
    EXPECT_FALSE(EncryptPassword("12345678", field, sizeof(field), 1)); // 32 digits
    // The earlier answer is gone: a refusal leaves an empty string in the field.
    EXPECT_STREQ(field, "");

    // Five letters and a terminator need 6 bytes. The call is refused, and the password is not cut
    // to "adm".
    char small[4];
    EXPECT_FALSE(DecryptPassword("C78D3F5FA6A35696", small, sizeof(small), 1)); // "admin"
    EXPECT_STREQ(small, "");
    char user[64];
    EXPECT_TRUE(DecryptUserPassword("DCEAFBBDD179B798", user, sizeof(user)));
    EXPECT_STREQ(user, "admin");
    EXPECT_TRUE(EncryptUserPassword("admin", user, sizeof(user)));
    EXPECT_STREQ(user, "DCEAFBBDD179B798");
}

TEST_F(PasswordCipher, KeysComeFromTheSettingsWhenAnInstallationSetsThem)
{
    {
        // QSettings writes pending changes when it is destroyed, so this block must close before
        // Reload reads the file.
        QSettings settings(m_base.FilePath(QStringLiteral("config.ini")), QSettings::IniFormat);
        CCipherKeys::Setting(CCipherKeys::DevicePasswordA).Write(settings, QStringLiteral("C40DE31E9854C77E"));
        CCipherKeys::Setting(CCipherKeys::UserPassword).Write(settings, QStringLiteral("not a key"));
    }
    CCipherKeys::Reload();
    std::string hex;
    // Selector 1 now gives what the table lists for selector 0, which shows that the configured
    // key has replaced the built-in one.
    ASSERT_TRUE(EncryptPassword("admin", hex, 1));
    EXPECT_EQ(hex, "781A4D10260C39F5"); // the other key's answer
    ASSERT_TRUE(EncryptUserPassword("admin", hex));
    EXPECT_EQ(hex, "DCEAFBBDD179B798"); // a malformed setting keeps the built-in key
    EXPECT_EQ(CCipherKeys::Get(CCipherKeys::UserPassword), CCipherKeys::Default(CCipherKeys::UserPassword));

    // Deciphering follows the key in effect, also back to the built-in one.
    std::string plain;
    ASSERT_TRUE(DecryptPassword("781A4D10260C39F5", plain, 1));
    EXPECT_EQ(plain, "admin");
    {
        QSettings settings(m_base.FilePath(QStringLiteral("config.ini")), QSettings::IniFormat);
        // With the entries gone, the next Reload falls back to the built-in keys.
        settings.clear();
    }
    CCipherKeys::Reload();
    // Success means only that the text was well formed, not that the key was right: under the
    // built-in key the same text still deciphers, but to something other than "admin".
    ASSERT_TRUE(DecryptPassword("781A4D10260C39F5", plain, 1));
    EXPECT_NE(plain, "admin");
    ASSERT_TRUE(EncryptPassword("admin", hex, 1));
    EXPECT_NE(hex, "781A4D10260C39F5");
}

} // namespace

TEST_F(PasswordCipher, PairHelpersJoinKeyAAndKeyB)
{
    std::string hex;
    ASSERT_TRUE(EncryptPasswordPair("admin", "", hex));
    // The two parts are joined without a separator. The empty second password still takes a whole
    // block, so this pair has 32 digits.
    EXPECT_EQ(hex, std::string("C78D3F5FA6A35696") + "6884ABE2F4342794");

    std::string first = "stale";
    std::string second = "stale";
    ASSERT_TRUE(DecryptPasswordPair(hex.c_str(), first, second));
    EXPECT_EQ(first, "admin");
    EXPECT_EQ(second, "");

    struct Bad {
        const char* hex;
        const char* why;
    };
    // The first 16 digits of each entry are a valid text for "admin", so the fault lies in what
    // follows them or in its absence.
    const Bad bad[] = {
        {"C78D3F5FA6A35696", "16 digits: shorter than 17 characters"},
        {"C78D3F5FA6A356966", "an odd second part"},
        {"C78D3F5FA6A356966884abe2f4342794", "lower-case digits"},
        {"C78D3F5FA6A356966884ABE2", "a second part that is not a whole block"},
    };
    for (const Bad& b : bad) {
        // Both outputs start filled, because a bad second part must also clear the first password,
        // although that one could be read on its own.
        first = "stale";
        second = "stale";
        EXPECT_FALSE(DecryptPasswordPair(b.hex, first, second)) << b.why;
        EXPECT_TRUE(first.empty() && second.empty()) << b.why;
    }
    EXPECT_FALSE(DecryptPasswordPair(nullptr, first, second));
}
