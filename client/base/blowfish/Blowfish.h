// Blowfish (the published 16-round algorithm, 64-bit blocks, keys of up to 56 bytes). Stored
// passwords are kept as its cipher text; see PasswordCipher.h for the stored form.
#ifndef PELK_BLOWFISH_H
#define PELK_BLOWFISH_H

#include <cstddef>
#include <cstdint>

struct BlowfishContext {
    uint32_t initialVector[2];
    uint32_t chainVector[2]; // starts equal to the initial vector
    uint32_t p[18];
    uint32_t s[4][256];
};

enum BlowfishMode : int {
    BLOWFISH_ECB = 0,
    BLOWFISH_CBC = 1,
    BLOWFISH_CFB64 = 2,
};

// Key schedule; a key longer than 56 bytes is cut to 56. `vector` (8 bytes, may be null for
// all zero) becomes the initial and the chaining vector.
void BlowfishSetKey(BlowfishContext* context, const uint8_t* key, std::size_t keyLength, const uint8_t* vector);

// One block as two words (most significant byte of the block first).
void BlowfishEncryptBlock(const BlowfishContext* context, uint32_t block[2]);
void BlowfishDecryptBlock(const BlowfishContext* context, uint32_t block[2]);

// Whole 8-byte blocks of `length` (a remainder is left untouched); in and out may be the same
// buffer. CBC and CFB chain through the context's vector across calls.
void BlowfishEncrypt(BlowfishContext* context, const uint8_t* in, uint8_t* out, std::size_t length, int mode);
void BlowfishDecrypt(BlowfishContext* context, const uint8_t* in, uint8_t* out, std::size_t length, int mode);

// Wipes key material.
void BlowfishClear(BlowfishContext* context);

#endif // PELK_BLOWFISH_H
