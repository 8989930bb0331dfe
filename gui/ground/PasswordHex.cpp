/*
 * Converts a password to hexadecimal cipher text and back. Both directions check their arguments
 * and sizes first, then work in a temporary vector that Run ciphers in place, and write to the
 * caller's buffer only once nothing can fail. The key is read from the settings on each call, so
 * text stored under one key no longer gives its password after that setting changes.
 */
#include "ground/PasswordHex.h"

#include "ground/AppSettingKeys.h"
#include "ground/CAppPaths.h"
#include "ground/CSettingsFile.h"

#include "Blowfish.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBlock = 8;
// The decoder keeps at most 100 bytes: no password the dialog accepts comes near it, and a
// hand-edited text can make it no longer.
constexpr std::size_t kMaxHexLength = 200;
constexpr char kDigits[] = "0123456789ABCDEF";

using Key = std::array<uint8_t, 8>;

Key BuiltInKey()
{
    return {0x5A, 0xC3, 0x7E, 0x19, 0xB4, 0x62, 0xD8, 0x4F};
}

// The setting when it holds 16 hexadecimal digits, else the built-in key. Key values are never
// logged.
Key CurrentKey()
{
    const QByteArray text = CSettingsFile(CAppPaths::configFile()).read(AppKey::LoginPasswordKey).trimmed().toLatin1();
    if (text.size() != 16)
        return BuiltInKey();
    // QByteArray::fromHex skips characters that are not digits, so without this check the result
    // could be shorter than the 8 bytes copied below.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return BuiltInKey();
    const QByteArray bytes = QByteArray::fromHex(text);
    Key key;
    std::memcpy(key.data(), bytes.constData(), key.size());
    return key;
}

int Nibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void Run(std::vector<uint8_t>& data, bool encrypt)
{
    const Key key = CurrentKey();
    BlowfishContext context;
    BlowfishSetKey(&context, key.data(), key.size(), nullptr);
    if (encrypt)
        BlowfishEncrypt(&context, data.data(), data.data(), data.size(), BLOWFISH_ECB);
    else
        BlowfishDecrypt(&context, data.data(), data.data(), data.size(), BLOWFISH_ECB);
    BlowfishClear(&context);
}

} // namespace

int encryptPasswordHex(const char* plain, char* out, std::size_t outSize)
{
    if (!plain || !out)
        return 0;
    const std::size_t length = std::strlen(plain);
    // The length rounds up to the next whole block, even when already a multiple: 5 bytes become
    // 8, and 8 become 16, which needs 33 characters of output.
    const std::size_t padded = (length / kBlock + 1) * kBlock;
    if (outSize < 2 * padded + 1)
        return 0;
    std::vector<uint8_t> data(padded, 0);
    std::memcpy(data.data(), plain, length);
    Run(data, true);
    for (std::size_t i = 0; i < padded; ++i) {
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 0x0F];
    }
    out[2 * padded] = '\0';
    std::fill(data.begin(), data.end(), 0);
    return 1;
}

int decryptPasswordHex(const char* hex, char* out, std::size_t outSize)
{
    if (!hex || !out || outSize == 0)
        return 0;
    // Looking one character past the limit tells a text of 200 from a longer one without scanning
    // further; with whole blocks required, 192 digits is the longest accepted.
    const std::size_t length = strnlen(hex, kMaxHexLength + 1);
    if (length > kMaxHexLength || length % 2 != 0 || (length / 2) % kBlock != 0)
        return 0;
    std::vector<uint8_t> data(length / 2);
    for (std::size_t i = 0; i < data.size(); ++i) {
        const int high = Nibble(hex[2 * i]);
        const int low = Nibble(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return 0;
        // The first digit is the high half: 'A' and '3' give 10 << 4 | 3 = 0xA3.
        data[i] = static_cast<uint8_t>(high << 4 | low);
    }
    if (!data.empty())
        Run(data, false);
    // The password ends at the first padding zero; the bound matters because a different key can
    // yield bytes with no zero.
    const std::size_t plainLength = data.empty() ? 0 : strnlen(reinterpret_cast<const char*>(data.data()), data.size());
    if (plainLength + 1 > outSize) {
        std::fill(data.begin(), data.end(), 0);
        return 0;
    }
    if (plainLength > 0)
        std::memcpy(out, data.data(), plainLength);
    out[plainLength] = '\0';
    std::fill(data.begin(), data.end(), 0);
    return 1;
}
