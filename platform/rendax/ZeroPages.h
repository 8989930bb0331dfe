// Gives back to the system the pages of an allocation that hold nothing but zeros. libavcodec
// clears each decoder's private context when it allocates it (about 750 KB for H.264), and most
// of it is never written for the streams cameras send: kept resident, it is the largest cost of
// a small tile. A page given back reads as zeros again and is mapped anew only when written.
#ifndef RENDAX_ZEROPAGES_H
#define RENDAX_ZEROPAGES_H

#include <cstddef>

// The pages lying wholly within [data, data + size) whose bytes are all zero are returned to
// the system; the contents read the same afterwards. Only for memory of this process that no
// other thread writes meanwhile. Returns the number of pages given back.
size_t RendaxReturnZeroPages(void* data, size_t size);

// The same for a block from the C allocator (its whole usable size); 0 where the allocator
// cannot tell a block's size.
size_t RendaxReturnZeroPagesOfBlock(void* block);

#endif
