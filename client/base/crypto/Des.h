// DES (FIPS 46-3) and two-key triple DES, ECB on 8-byte blocks. Kept for compatibility with
// peers that still speak it; nothing new should choose it. Declared and not reached: no part of
// the program calls it today; kept, with its tests, for such a peer.
#ifndef PELK_DES_H
#define PELK_DES_H

#include <cstddef>
#include <cstdint>

// The key is up to 16 bytes, zero-filled: the first 8 give DES; a key of 9 bytes or more adds a
// second key and selects triple DES (encrypt with the first, decrypt with the second, encrypt
// with the first). `length` is rounded up to whole blocks: a short last block is zero-filled
// (only `length` bytes of `in` are read) and `out` must hold the rounded length.
// Returns false for a null argument, an empty key or a length that gives no block.
// The key schedule lives on the caller's stack, so any thread may call these at once.
bool DesEncrypt(uint8_t* out, const uint8_t* in, std::size_t length, const uint8_t* key, std::size_t keyLength);
bool DesDecrypt(uint8_t* out, const uint8_t* in, std::size_t length, const uint8_t* key, std::size_t keyLength);

#endif // PELK_DES_H
