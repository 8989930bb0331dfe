/*
 * Checks DES encryption and decryption against fixed answers, turning hex text into raw bytes on
 * the way in and back into hex for the comparison. The same two functions serve single and two-key
 * triple DES, and the key length passed in bytes tells them which one to run. Further cases cover
 * data that does not fill its last 8-byte block and calls that must return false.
 */
#include "base/crypto/Des.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

// Every value but the name is hex text. Plain and cipher are one block of 16 digits; the key has
// 16, 18 or 32 digits, so 8, 9 or 16 bytes.
struct DesCase {
    const char* name;
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published DES vectors and two-key triple DES (K1, K2, K1) vectors; the last key is 9 bytes,
// whose second key is zero-filled.
const DesCase kCases[] = {
    {"FIPS worked example", "133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"Now is t", "0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"zero result", "0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    {"3DES", "0123456789ABCDEFFEDCBA9876543210", "0123456789ABCDEF", "1A4D672DCA6CB335"},
    {"3DES Now is t", "133457799BBCDFF10E329232EA6D0D73", "4E6F772069732074", "809806A181814C55"},
    {"3DES short second key", "0123456789ABCDEFAA", "0123456789ABCDEF", "36C5E09B2C9995F4"},
};

TEST(Des, MatchesPublishedVectorsBothWays)
{
    for (const DesCase& c : kCases) {
        const QByteArray key = QByteArray::fromHex(c.key);
        const QByteArray plain = QByteArray::fromHex(c.plain);
        // Sized before the call, because the function writes through a bare pointer and cannot
        // grow the array.
        QByteArray cipher(8, '\0');
        ASSERT_TRUE(
            DesEncrypt(reinterpret_cast<uint8_t*>(cipher.data()), reinterpret_cast<const uint8_t*>(plain.constData()),
                       8, reinterpret_cast<const uint8_t*>(key.constData()), static_cast<std::size_t>(key.size())));
        // toHex gives lower-case digits while the table is in upper case.
        EXPECT_EQ(cipher.toHex().toUpper(), QByteArray(c.cipher)) << c.name;
        QByteArray back(8, '\0');
        ASSERT_TRUE(
            DesDecrypt(reinterpret_cast<uint8_t*>(back.data()), reinterpret_cast<const uint8_t*>(cipher.constData()), 8,
                       reinterpret_cast<const uint8_t*>(key.constData()), static_cast<std::size_t>(key.size())));
        EXPECT_EQ(back, plain) << c.name;
    }
}

TEST(Des, ShortLastBlockIsZeroFilled)
{
    const QByteArray key = QByteArray::fromHex("133457799BBCDFF1");
    // Ten bytes: one whole block and two bytes of a second, so the result needs 16 bytes although
    // the length passed in is 10.
    const QByteArray plain = QByteArray::fromHex("0123456789ABCDEF0102");
    QByteArray cipher(16, '\0');
    ASSERT_TRUE(DesEncrypt(reinterpret_cast<uint8_t*>(cipher.data()),
                           reinterpret_cast<const uint8_t*>(plain.constData()), static_cast<std::size_t>(plain.size()),
                           reinterpret_cast<const uint8_t*>(key.constData()), 8));
    // The first block equals the one-block answer for this key, so the short tail has no effect on
    // it.
    EXPECT_EQ(cipher.left(8).toHex().toUpper(), QByteArray("85E813540F0AB405"));
    QByteArray back(16, '\0');
    ASSERT_TRUE(DesDecrypt(reinterpret_cast<uint8_t*>(back.data()),
                           reinterpret_cast<const uint8_t*>(cipher.constData()), 16,
                           reinterpret_cast<const uint8_t*>(key.constData()), 8));
    EXPECT_EQ(back, plain + QByteArray(6, '\0'));
}

TEST(Des, RefusesMissingArguments)
{
    uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t in[8] = {};
    uint8_t out[8] = {};
    // Each call spoils a single argument and leaves the others usable, so a wrong result points to
    // that argument. A length of zero is refused for the key as well as for the data.
    EXPECT_FALSE(DesEncrypt(nullptr, in, 8, key, 8));
    EXPECT_FALSE(DesEncrypt(out, nullptr, 8, key, 8));
    EXPECT_FALSE(DesEncrypt(out, in, 8, nullptr, 8));
    EXPECT_FALSE(DesEncrypt(out, in, 8, key, 0));
    EXPECT_FALSE(DesDecrypt(out, in, 0, key, 8));
}

} // namespace
