// Blocks that libavcodec's H.264 decoder clears when it allocates them and mostly never writes,
// kept resident for each open decoder: its scratch for the unescaped units of a packet (the
// packet's size and 256 KB more for the largest macroblock pair a slice may hold, of which a
// camera's packets write a few pages) and its picture parameter set (about 170 KB, over three
// quarters of it the 8x8 tables a stream without 8x8 transforms never fills). Its interface
// reaches neither, so each is found once in the decoder's private context by the shape of the
// record that holds it (the scratch's also by its first unit lying in it), and the pages still
// zero are given back to the system. Where no record of that shape is found (another codec or
// another libavcodec), nothing is done.
#ifndef RENDAX_CDECODERSLACK_H
#define RENDAX_CDECODERSLACK_H

#include <cstddef>

struct AVCodecContext;

class CDecoderSlack
{
public:
    // Decode thread, between two packets: gives back the zero pages of each block not trimmed
    // yet (the first, or one a larger packet or a new parameter set brought). Returns the
    // number of pages given back.
    size_t Trim(AVCodecContext* decoder);
    // The decoder was closed or opened anew: its records are looked for again.
    void Reset();

private:
    enum class Search { NotYet, Found, Absent };
    // Where one kind of block is held in the private context, and the block last trimmed.
    struct Finding {
        Search search = Search::NotYet;
        int attempts = 0;
        size_t offset = 0;
        const void* trimmed = nullptr;
        size_t trimmedSize = 0;
    };
    // The block a record at `at` holds and its size; false when `at` holds no such record.
    using Reader = bool (*)(const unsigned char* at, void*& block, size_t& size);
    static size_t TrimBlock(Finding& finding, Reader read, const AVCodecContext* decoder, const unsigned char* context,
                            size_t contextSize);
    // Where a decoder of this codec found the record `read` reads: the same
    // field in every such decoder of the process.
    static bool KnownOffset(Reader read, const AVCodecContext* decoder, size_t& offset);
    static void NoteOffset(Reader read, const AVCodecContext* decoder, size_t offset);

    Finding m_scratch;
    Finding m_parameterSet;
};

#endif
