// The remembered login password in config.ini: the Blowfish cipher text (ECB, the program's
// own key, Security/LoginPasswordKey or the built-in one) of the zero-padded password, as
// upper-case hexadecimal text. The login dialog and the local settings page use these two.
#pragma once

#include <cstddef>

// Enciphers the zero-terminated `plain` into `out` (size `outSize`) as hex text with its
// terminator: 16 characters per started block of 8 bytes, padding always at least one zero
// byte. Returns 1, or 0 (out untouched) for a null argument or when the text and its
// terminator do not fit.
int encryptPasswordHex(const char* plain, char* out, std::size_t outSize);

// Turns the zero-terminated hex text back into the password in `out` with its terminator.
// Returns 1, or 0 (out untouched) for a null argument, an odd length, a character that is not
// 0-9 or A-F, a byte count that is not a multiple of 8, more than 200 characters, or a
// password that does not fit `out` with its terminator. An empty text gives an empty password.
int decryptPasswordHex(const char* hex, char* out, std::size_t outSize);
