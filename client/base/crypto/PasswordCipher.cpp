/*
 * Turns passwords into upper-case hex cipher text and back, in place on a string buffer. The
 * string forms pick a key and call Encrypt or Decrypt, which borrow a ready key schedule from
 * WithSchedule. The fixed-field forms run the string forms and hand the result to IntoField, which
 * copies it if it fits and wipes it. The pair forms work on two texts, each under its own device
 * key. The schedules are shared between threads behind one mutex.
 */
#include "base/crypto/PasswordCipher.h"

#include "Blowfish.h"
#include "base/crypto/CCipherKeys.h"
#include "base/util/TextUtils.h"

#include <cstring>
#include <mutex>

namespace {

// Since only whole 8-byte blocks pass, the largest cipher text accepted is 96 bytes, which holds a
// text of up to 95 bytes.
constexpr std::size_t kMaxUserCipherBytes = 99;

void Wipe(std::string& text)
{
    // Writing through a volatile pointer keeps the compiler from dropping these stores as dead.
    // The clear comes last because the loop needs the old size.
    volatile char* p = text.empty() ? nullptr : &text[0];
    for (std::size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    text.clear();
}

// Making a key schedule costs as much as deciphering some hundred passwords, and a user's
// device list deciphers one password per device at every login. Each key's schedule is made
// once and kept for as long as the key in effect stays the same; it is worth no more than the
// key itself, which is kept all the same.
struct SKeptSchedule {
    bool made = false;
    CCipherKeys::KeyBytes key{};
    BlowfishContext context{};
};

// The lock is held while fn runs, so no other thread can rebuild the schedule in use. The mutex is
// not recursive: fn must not call WithSchedule again.
template <typename Fn>
void WithSchedule(CCipherKeys::Key key, Fn fn)
{
    static std::mutex mutex;
    // Indexed by the key's enum value, so UserPassword must stay the highest key used here.
    static SKeptSchedule kept[CCipherKeys::UserPassword + 1];
    const CCipherKeys::KeyBytes bytes = CCipherKeys::Get(key);
    std::lock_guard<std::mutex> lock(mutex);
    SKeptSchedule& schedule = kept[key];
    // Comparing the key bytes makes a changed key take effect at the next call.
    if (!schedule.made || schedule.key != bytes) {
        BlowfishSetKey(&schedule.context, bytes.data(), bytes.size(), nullptr);
        schedule.key = bytes;
        schedule.made = true;
    }
    fn(&schedule.context);
}

bool Encrypt(const char* plain, std::string& hexOut, CCipherKeys::Key key)
{
    const std::size_t length = plain ? std::strlen(plain) : 0;
    // The zero fill supplies terminator and padding: 5 bytes give one block, while 8 bytes give
    // two, the second all zeros.
    std::string block(PasswordHexLength(length) / 2, '\0');
    if (length)
        std::memcpy(&block[0], plain, length);
    auto* bytes = reinterpret_cast<uint8_t*>(&block[0]);
    WithSchedule(key,
                 [&](BlowfishContext* context) { BlowfishEncrypt(context, bytes, bytes, block.size(), BLOWFISH_ECB); });
    hexOut = HexEncodeUpper(bytes, block.size());
    Wipe(block);
    return true;
}

bool Decrypt(const char* hex, std::string& plainOut, CCipherKeys::Key key, std::size_t maxBytes)
{
    plainOut.clear();
    if (!hex)
        return false;
    const std::size_t digits = std::strlen(hex);
    std::string block;
    if (!HexDecodeUpper(hex, digits, block) || block.size() % 8 != 0 || block.size() > maxBytes)
        return false;
    auto* bytes = reinterpret_cast<uint8_t*>(block.empty() ? nullptr : &block[0]);
    if (bytes)
        WithSchedule(
            key, [&](BlowfishContext* context) { BlowfishDecrypt(context, bytes, bytes, block.size(), BLOWFISH_ECB); });
    // Without a zero byte, the whole decrypted block is the text.
    const std::size_t end = block.find('\0');
    plainOut.assign(block, 0, end == std::string::npos ? block.size() : end);
    Wipe(block);
    return true;
}

bool IntoField(bool ok, std::string& text, char* out, int outSize)
{
    if (!out || outSize <= 0) {
        Wipe(text);
        return false;
    }
    // The strict comparison leaves room for the terminator: 16 hex digits need an outSize of at
    // least 17.
    const bool fits = ok && text.size() < static_cast<std::size_t>(outSize);
    if (fits)
        std::memcpy(out, text.data(), text.size() + 1);
    else
        out[0] = '\0';
    Wipe(text);
    return fits;
}

CCipherKeys::Key DeviceKey(int keyFlag)
{
    return keyFlag ? CCipherKeys::DevicePasswordA : CCipherKeys::DevicePasswordB;
}

} // namespace

bool EncryptPassword(const char* plain, std::string& hexOut, int keyFlag)
{
    return Encrypt(plain, hexOut, DeviceKey(keyFlag));
}

bool DecryptPassword(const char* hex, std::string& plainOut, int keyFlag)
{
    return Decrypt(hex, plainOut, DeviceKey(keyFlag), static_cast<std::size_t>(-1));
}

bool EncryptUserPassword(const char* plain, std::string& hexOut)
{
    return Encrypt(plain, hexOut, CCipherKeys::UserPassword);
}

bool DecryptUserPassword(const char* hex, std::string& plainOut)
{
    return Decrypt(hex, plainOut, CCipherKeys::UserPassword, kMaxUserCipherBytes);
}

bool EncryptPassword(const char* plain, char* out, int outSize, int keyFlag)
{
    std::string hex;
    const bool ok = EncryptPassword(plain, hex, keyFlag);
    return IntoField(ok, hex, out, outSize);
}

bool DecryptPassword(const char* hex, char* out, int outSize, int keyFlag)
{
    std::string plain;
    const bool ok = DecryptPassword(hex, plain, keyFlag);
    return IntoField(ok, plain, out, outSize);
}

bool EncryptUserPassword(const char* plain, char* out, int outSize)
{
    std::string hex;
    const bool ok = EncryptUserPassword(plain, hex);
    return IntoField(ok, hex, out, outSize);
}

bool DecryptUserPassword(const char* hex, char* out, int outSize)
{
    std::string plain;
    const bool ok = DecryptUserPassword(hex, plain);
    return IntoField(ok, plain, out, outSize);
}

bool EncryptPasswordPair(const char* first, const char* second, std::string& hexOut)
{
    std::string a;
    std::string b;
    Encrypt(first, a, CCipherKeys::DevicePasswordA);
    Encrypt(second, b, CCipherKeys::DevicePasswordB);
    // No separator or length is stored, so DecryptPasswordPair can only split the result when both
    // texts are at most 7 bytes long.
    hexOut = a + b;
    Wipe(a);
    Wipe(b);
    return true;
}

bool DecryptPasswordPair(const char* hex, std::string& firstOut, std::string& secondOut)
{
    constexpr std::size_t kPartDigits = 16;
    firstOut.clear();
    secondOut.clear();
    if (!hex || strnlen(hex, kPartDigits + 1) <= kPartDigits)
        return false;
    const std::string first(hex, kPartDigits);
    // Anything after digit 32 is ignored. With 17 characters this part is a single digit, which
    // Decrypt refuses.
    const std::string second(hex + kPartDigits, strnlen(hex + kPartDigits, kPartDigits));
    if (Decrypt(first.c_str(), firstOut, CCipherKeys::DevicePasswordA, kPartDigits / 2)
        && Decrypt(second.c_str(), secondOut, CCipherKeys::DevicePasswordB, kPartDigits / 2))
        return true;
    // The first part may already be deciphered when the second fails, so it is wiped too.
    Wipe(firstOut);
    Wipe(secondOut);
    return false;
}
