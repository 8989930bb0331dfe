// MD5 (RFC 1321). The device adapters derive a short serial number from it for devices that
// report none; it protects nothing and must not be used to keep secrets.
#ifndef PELK_MD5_H
#define PELK_MD5_H

#include <cstddef>
#include <cstdint>

struct MD5Context {
    uint32_t state[4];    // A, B, C, D
    uint32_t bitCount[2]; // message length in bits, low word first
    uint8_t buffer[64];
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const void* data, std::size_t length);
// Writes the 16-byte digest and wipes the context.
void MD5Final(uint8_t digest[16], MD5Context* context);
void MD5Digest(uint8_t digest[16], const void* data, std::size_t length);

// Output forms of MD5String.
enum MD5Format : int {
    MD5_SHORT_LOWER = 0, // digest bytes 4 to 11, 16 lower-case digits
    MD5_SHORT_UPPER = 1, // digest bytes 4 to 11, 16 upper-case digits
    MD5_FULL_LOWER = 2,  // all 16 bytes, 32 lower-case digits
    MD5_FULL_UPPER = 3,  // all 16 bytes, 32 upper-case digits
};

// MD5 of a zero-terminated text, written as hex text with terminator into out of outSize bytes
// (33 always suffices). Returns the number of digits written; -1 and out untouched for an
// unknown format, a null argument or an output too small for the format.
int MD5String(char* out, int outSize, const char* text, int format);

// Short codes derived from a text through MD5 (for identifiers a person types, never for
// secrets). MD5ShortCode writes 8 characters of "0-9a-zA-Z" and a terminator into out (at
// least 9 bytes): character i is the 16-bit big-endian value of digest bytes 2i and 2i+1,
// modulo 62. Returns 8, or -1 (out untouched) for a null argument or a too small out.
int MD5ShortCode(char* out, int outSize, const char* text);
// A string of `length` decimal digits and a terminator (out must hold length + 1 bytes): the
// short code of the text, then the short code of that code, and so on, each character giving
// its alphabet index modulo 10. Returns length, or -1 (out untouched) for a null argument, a
// length below 1 or an out too small.
int MD5DigitCode(char* out, int outSize, const char* text, int length);

#endif // PELK_MD5_H
