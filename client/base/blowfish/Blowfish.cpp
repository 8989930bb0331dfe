/*
 * Runs a 16-round block cipher over buffers, treating each 8-byte block as two big-endian words.
 * BlowfishSetKey has to come first: it fills the p and s tables, which the block functions then
 * only read, and loads the chaining vector. BlowfishEncrypt and BlowfishDecrypt load each block,
 * apply the mode around the block functions and store the result. In CBC and CFB64 they also
 * advance chainVector, so the order of calls on one context matters, and decryption must start
 * from the same vector as encryption did.
 */
#include "Blowfish.h"

#include "BlowfishTables.h"

#include <cstring>

namespace {

// Each byte of x indexes its own table: 0x01020304 picks s[0][1], s[1][2], s[2][3] and s[3][4].
// The sums wrap at 32 bits, and the grouping of sums and xor must stay as it is or existing cipher
// text no longer decrypts.
inline uint32_t F(const BlowfishContext* c, uint32_t x)
{
    return ((c->s[0][x >> 24] + c->s[1][(x >> 16) & 0xFF]) ^ c->s[2][(x >> 8) & 0xFF]) + c->s[3][x & 0xFF];
}

// Bytes 01 02 03 04 give 0x01020304 whatever the host's byte order, so cipher text is portable
// between machines.
inline uint32_t LoadWord(const uint8_t* b)
{
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

inline void StoreWord(uint8_t* b, uint32_t w)
{
    b[0] = uint8_t(w >> 24);
    b[1] = uint8_t(w >> 16);
    b[2] = uint8_t(w >> 8);
    b[3] = uint8_t(w);
}

} // namespace

void BlowfishEncryptBlock(const BlowfishContext* context, uint32_t block[2])
{
    uint32_t left = block[0];
    uint32_t right = block[1];
    for (int i = 0; i < 16; ++i) {
        left ^= context->p[i];
        right ^= F(context, left);
        const uint32_t t = left;
        left = right;
        right = t;
    }
    // The loop also swaps after its last round; this takes that swap back before the last two p
    // words are applied.
    const uint32_t t = left;
    left = right;
    right = t;
    right ^= context->p[16];
    left ^= context->p[17];
    block[0] = left;
    block[1] = right;
}

void BlowfishDecryptBlock(const BlowfishContext* context, uint32_t block[2])
{
    uint32_t left = block[0];
    uint32_t right = block[1];
    // The same rounds with the p words in reverse, 17 down to 2, leaving 1 and 0 for the end. F
    // needs no inverse, because xoring the same value twice cancels it.
    for (int i = 17; i > 1; --i) {
        left ^= context->p[i];
        right ^= F(context, left);
        const uint32_t t = left;
        left = right;
        right = t;
    }
    const uint32_t t = left;
    left = right;
    right = t;
    right ^= context->p[1];
    left ^= context->p[0];
    block[0] = left;
    block[1] = right;
}

void BlowfishSetKey(BlowfishContext* context, const uint8_t* key, std::size_t keyLength, const uint8_t* vector)
{
    std::memcpy(context->p, BlowfishTables::kInitialP, sizeof(context->p));
    std::memcpy(context->s, BlowfishTables::kInitialS, sizeof(context->s));
    if (keyLength > 56)
        keyLength = 56;
    // A null or empty key leaves the initial tables unmixed; the test also keeps the remainder
    // below from dividing by zero.
    if (key && keyLength > 0) {
        std::size_t at = 0;
        // The key repeats across all 18 words: with 5 bytes, p[0] takes bytes 0 1 2 3 and p[1]
        // takes 4 0 1 2.
        for (uint32_t& word : context->p) {
            uint32_t data = 0;
            for (int k = 0; k < 4; ++k) {
                data = (data << 8) | key[at];
                at = (at + 1) % keyLength;
            }
            word ^= data;
        }
    }
    // This block carries on through both loops, each result being the input of the next
    // encryption. Every pass already uses the entries replaced before it, so p must be filled
    // before s, and in this order.
    uint32_t block[2] = {0, 0};
    for (int i = 0; i < 18; i += 2) {
        BlowfishEncryptBlock(context, block);
        context->p[i] = block[0];
        context->p[i + 1] = block[1];
    }
    for (auto& box : context->s) {
        for (int i = 0; i < 256; i += 2) {
            BlowfishEncryptBlock(context, block);
            box[i] = block[0];
            box[i + 1] = block[1];
        }
    }
    context->initialVector[0] = vector ? LoadWord(vector) : 0;
    context->initialVector[1] = vector ? LoadWord(vector + 4) : 0;
    context->chainVector[0] = context->initialVector[0];
    context->chainVector[1] = context->initialVector[1];
}

void BlowfishEncrypt(BlowfishContext* context, const uint8_t* in, uint8_t* out, std::size_t length, int mode)
{
    for (std::size_t at = 0; at + 8 <= length; at += 8) {
        uint32_t block[2] = {LoadWord(in + at), LoadWord(in + at + 4)};
        switch (mode) {
        case BLOWFISH_CBC:
            block[0] ^= context->chainVector[0];
            block[1] ^= context->chainVector[1];
            BlowfishEncryptBlock(context, block);
            context->chainVector[0] = block[0];
            context->chainVector[1] = block[1];
            break;
        case BLOWFISH_CFB64: {
            // The previous cipher block is encrypted into a key stream, which is then xored over
            // the text.
            uint32_t stream[2] = {context->chainVector[0], context->chainVector[1]};
            BlowfishEncryptBlock(context, stream);
            block[0] ^= stream[0];
            block[1] ^= stream[1];
            context->chainVector[0] = block[0];
            context->chainVector[1] = block[1];
            break;
        }
        default:
            BlowfishEncryptBlock(context, block);
            break;
        }
        StoreWord(out + at, block[0]);
        StoreWord(out + at + 4, block[1]);
    }
}

void BlowfishDecrypt(BlowfishContext* context, const uint8_t* in, uint8_t* out, std::size_t length, int mode)
{
    for (std::size_t at = 0; at + 8 <= length; at += 8) {
        // Kept apart from the working block because the cipher text, not the decrypted text, is
        // the next chaining value.
        const uint32_t cipher[2] = {LoadWord(in + at), LoadWord(in + at + 4)};
        uint32_t block[2] = {cipher[0], cipher[1]};
        switch (mode) {
        case BLOWFISH_CBC:
            BlowfishDecryptBlock(context, block);
            block[0] ^= context->chainVector[0];
            block[1] ^= context->chainVector[1];
            context->chainVector[0] = cipher[0];
            context->chainVector[1] = cipher[1];
            break;
        case BLOWFISH_CFB64: {
            uint32_t stream[2] = {context->chainVector[0], context->chainVector[1]};
            // Decryption also runs the cipher forwards here, since it has to rebuild the same
            // stream.
            BlowfishEncryptBlock(context, stream);
            block[0] = cipher[0] ^ stream[0];
            block[1] = cipher[1] ^ stream[1];
            context->chainVector[0] = cipher[0];
            context->chainVector[1] = cipher[1];
            break;
        }
        default:
            BlowfishDecryptBlock(context, block);
            break;
        }
        StoreWord(out + at, block[0]);
        StoreWord(out + at + 4, block[1]);
    }
}

void BlowfishClear(BlowfishContext* context)
{
    // Writing through volatile keeps the compiler from dropping the stores when the context is not
    // read again.
    volatile uint8_t* bytes = reinterpret_cast<volatile uint8_t*>(context);
    for (std::size_t i = 0; i < sizeof(*context); ++i)
        bytes[i] = 0;
}
