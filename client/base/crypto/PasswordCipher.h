// Stored form of passwords: Blowfish (ECB, zero vector) over the text with its terminating zero,
// zero-filled to the next multiple of 8 bytes, written as upper-case hex. A text of n bytes
// therefore gives (n / 8 + 1) * 16 hex digits. The keys come from CCipherKeys.
//
// Passwords and their cipher texts are secrets: none of these functions logs anything, and
// their temporary buffers are wiped.
#ifndef PELK_PASSWORD_CIPHER_H
#define PELK_PASSWORD_CIPHER_H

#include <cstddef>
#include <string>

// Number of hex digits the stored form of a text of `plainLength` bytes takes.
constexpr std::size_t PasswordHexLength(std::size_t plainLength)
{
    return (plainLength / 8 + 1) * 16;
}

// Device passwords: key A when keyFlag is non-zero (what the library uses), else key B.
// A null plain text is taken as empty.
bool EncryptPassword(const char* plain, std::string& hexOut, int keyFlag);
// False, with `plainOut` cleared, for a null or malformed text: an odd number of digits, a
// character other than '0'-'9' and 'A'-'F', or a length that is not whole blocks. The plain
// text ends at the first zero byte of the decrypted data.
bool DecryptPassword(const char* hex, std::string& plainOut, int keyFlag);

// Local operator passwords, under the user-password key. DecryptUserPassword also refuses a
// cipher text of more than 99 bytes (198 digits), which no stored password reaches.
bool EncryptUserPassword(const char* plain, std::string& hexOut);
bool DecryptUserPassword(const char* hex, std::string& plainOut);

// The same into fixed fields: false, with the field holding an empty text, when the result
// does not fit in `outSize` bytes with its terminator or the input is malformed.
bool EncryptPassword(const char* plain, char* out, int outSize, int keyFlag);
bool DecryptPassword(const char* hex, char* out, int outSize, int keyFlag);
bool EncryptUserPassword(const char* plain, char* out, int outSize);
bool DecryptUserPassword(const char* hex, char* out, int outSize);

// Two device passwords in one text: `first` under key A followed by `second` under key B.
bool EncryptPasswordPair(const char* first, const char* second, std::string& hexOut);
// The reverse for two single-block texts: digits 0-15 under key A, the next 16 under key B.
// False, with both outputs cleared, for a text shorter than 17 characters or when either part
// is malformed.
bool DecryptPasswordPair(const char* hex, std::string& firstOut, std::string& secondOut);

#endif // PELK_PASSWORD_CIPHER_H
