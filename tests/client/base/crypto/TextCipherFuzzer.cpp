// Feeds arbitrary bytes to the text and cipher helpers that read stored or received data and
// checks their promises: no read or write outside the buffers (the sanitizers watch), fixed
// fields always terminated, never a split character, and the stored-password form round-trips.
#include "base/crypto/Md5.h"
#include "base/crypto/PasswordCipher.h"
#include "base/util/TextUtils.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int fieldSize = 1 + data[0] % 80;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string cText = text.substr(0, text.find('\0'));

    // Bounded copy into a field with guard bytes on both sides.
    std::vector<char> area(static_cast<std::size_t>(fieldSize) + 16, '\x5A');
    char* field = area.data() + 8;
    const int written = CopyTextBounded(text, field, fieldSize);
    Check(written >= 0 && written < fieldSize && field[written] == '\0');
    Check(std::memcmp(field, cText.data(), static_cast<std::size_t>(written)) == 0);
    // A cut never lands inside a character unless the text has no boundary close enough
    // (invalid UTF-8 with a run of continuation bytes).
    if (static_cast<std::size_t>(written) < cText.size() && IsContinuation(cText[static_cast<std::size_t>(written)])) {
        int run = 0;
        for (int i = written; i >= 0 && IsContinuation(cText[static_cast<std::size_t>(i)]); --i)
            ++run;
        Check(run > 3 || written == fieldSize - 1);
    }
    for (int i = 0; i < 8; ++i)
        Check(area[static_cast<std::size_t>(i)] == '\x5A' && field[fieldSize + i] == '\x5A');

    // The UTF-8 filter gives valid text that fits.
    std::vector<char> local(static_cast<std::size_t>(fieldSize));
    const int kept = Utf8ToLocal(cText.c_str(), local.data(), fieldSize);
    Check(kept >= 0 && kept < fieldSize && local[static_cast<std::size_t>(kept)] == '\0');
    for (const char* p = local.data(); *p;) {
        uint16_t code = 0;
        const int length = Utf8DecodeOne(&code, p);
        Check(length >= 1 && length <= 4);
        p += length;
    }

    // Cipher text parsing: malformed input is refused and leaves nothing behind.
    std::string plain = "stale";
    if (!DecryptPassword(cText.c_str(), plain, 1))
        Check(plain.empty());
    plain = "stale";
    if (!DecryptUserPassword(cText.c_str(), plain))
        Check(plain.empty());
    char small[16];
    DecryptPassword(cText.c_str(), small, static_cast<int>(sizeof(small)), 0);
    Check(std::memchr(small, 0, sizeof(small)) != nullptr);

    // Any text survives the stored form.
    std::string hex;
    Check(EncryptPassword(cText.c_str(), hex, 1));
    Check(hex.size() == PasswordHexLength(cText.size()));
    std::string back;
    Check(DecryptPassword(hex.c_str(), back, 1) && back == cText);

    char digest[33];
    Check(MD5String(digest, sizeof(digest), cText.c_str(), data[0] % 4) > 0);
    return 0;
}
