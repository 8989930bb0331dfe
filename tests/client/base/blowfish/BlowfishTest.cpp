/*
 * Checks the Blowfish functions by turning hex text into bytes, running them through a context in
 * a chosen mode and comparing the result with known values. The key and the optional chaining
 * vector go in once, when the context is made, and that context is then passed to the encrypt and
 * decrypt calls. ECB uses one context for both directions, while the chained modes take a new
 * context for each direction so that both start from the same vector.
 */
#include "Blowfish.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <string>

namespace {

QByteArray FromHex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

std::string ToHex(const QByteArray& bytes)
{
    return bytes.toHex().toUpper().toStdString();
}

BlowfishContext MakeContext(const QByteArray& key, const QByteArray& vector = QByteArray())
{
    BlowfishContext context;
    // The vector is passed without a length, so a caller must supply a whole 8-byte block or leave
    // it empty, which becomes a null pointer.
    BlowfishSetKey(&context, reinterpret_cast<const uint8_t*>(key.constData()), static_cast<std::size_t>(key.size()),
                   vector.isEmpty() ? nullptr : reinterpret_cast<const uint8_t*>(vector.constData()));
    return context;
}

QByteArray Crypt(BlowfishContext& context, const QByteArray& in, int mode, bool encrypt)
{
    // The output is as long as the input and starts as zeros, so bytes the cipher does not write
    // would read as zero.
    QByteArray out(in.size(), '\0');
    const auto* src = reinterpret_cast<const uint8_t*>(in.constData());
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    if (encrypt)
        BlowfishEncrypt(&context, src, dst, static_cast<std::size_t>(in.size()), mode);
    else
        BlowfishDecrypt(&context, src, dst, static_cast<std::size_t>(in.size()), mode);
    return out;
}

// All three fields are hex text; plain and cipher must be upper case because they are compared
// with the output of ToHex.
struct EcbCase {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published Blowfish test vectors (Eric Young's set), including a key longer than 8 bytes.
const EcbCase kEcb[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
};

TEST(Blowfish, EcbMatchesPublishedVectorsBothWays)
{
    for (const EcbCase& c : kEcb) {
        BlowfishContext context = MakeContext(FromHex(c.key));
        const QByteArray cipher = Crypt(context, FromHex(c.plain), BLOWFISH_ECB, true);
        EXPECT_EQ(ToHex(cipher), c.cipher) << c.key;
        EXPECT_EQ(ToHex(Crypt(context, cipher, BLOWFISH_ECB, false)), c.plain) << c.key;
    }
}

TEST(Blowfish, KeyLongerThan56BytesIsCut)
{
    const QByteArray key56(56, '\x5A');
    // Both keys share their first 56 bytes, so equal ciphertexts show that the last 24 bytes have
    // no effect.
    const QByteArray key80 = key56 + QByteArray(24, '\x01');
    BlowfishContext a = MakeContext(key56);
    BlowfishContext b = MakeContext(key80);
    const QByteArray plain = FromHex("0123456789ABCDEF");
    EXPECT_EQ(Crypt(a, plain, BLOWFISH_ECB, true), Crypt(b, plain, BLOWFISH_ECB, true));
}

TEST(Blowfish, ChainedModesMatchPublishedVectors)
{
    // "7654321 Now is the time for " and its zero fill, key and vector of the published set.
    const QByteArray key = FromHex("0123456789ABCDEFF0E1D2C3B4A59687");
    const QByteArray vector = FromHex("FEDCBA9876543210");
    // The text has 28 characters, and four zeros bring it to 32 bytes, which is four whole blocks.
    const QByteArray plain = QByteArray("7654321 Now is the time for ") + QByteArray(4, '\0');
    struct Case {
        int mode;
        const char* cipher;
    };
    const Case cases[] = {
        {BLOWFISH_CBC, "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC"},
        {BLOWFISH_CFB64, "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3384ECE"},
    };
    for (const Case& c : cases) {
        BlowfishContext encryptor = MakeContext(key, vector);
        const QByteArray cipher = Crypt(encryptor, plain, c.mode, true);
        EXPECT_EQ(ToHex(cipher), c.cipher) << c.mode;
        // Decryption must begin from the original vector, so it does not reuse the context that
        // has already processed 32 bytes.
        BlowfishContext decryptor = MakeContext(key, vector);
        EXPECT_EQ(Crypt(decryptor, cipher, c.mode, false), plain) << c.mode;
    }
}

TEST(Blowfish, PartialTrailingBlockIsLeftUntouched)
{
    BlowfishContext context = MakeContext(FromHex("0123456789ABCDEF"));
    const QByteArray plain = FromHex("111111111111111122334455");
    // The 12 input bytes are one block and a half; the 0x7E fill makes any write to the last four
    // output bytes visible.
    QByteArray out(plain.size(), '\x7E');
    BlowfishEncrypt(&context, reinterpret_cast<const uint8_t*>(plain.constData()),
                    reinterpret_cast<uint8_t*>(out.data()), static_cast<std::size_t>(plain.size()), BLOWFISH_ECB);
    EXPECT_EQ(ToHex(out.left(8)), "61F9C3802281B096");
    EXPECT_EQ(out.mid(8), QByteArray(4, '\x7E'));
}

} // namespace
