#include "ZeroPages.h"

#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

bool PageIsZero(const unsigned char* page, size_t pageSize)
{
    // All bytes are zero when the first is and each equals the one after it.
    return page[0] == 0 && std::memcmp(page, page + 1, pageSize - 1) == 0;
}

size_t GiveBack(unsigned char* from, unsigned char* to, size_t pageSize)
{
    if (from == to)
        return 0;
    // A refusal leaves the pages as they were: nothing is lost but the saving.
    if (madvise(from, static_cast<size_t>(to - from), MADV_DONTNEED) != 0)
        return 0;
    return static_cast<size_t>(to - from) / pageSize;
}

} // namespace

size_t RendaxReturnZeroPages(void* data, size_t size)
{
    const long page = sysconf(_SC_PAGESIZE);
    if (!data || page <= 0)
        return 0;
    const auto pageSize = static_cast<uintptr_t>(page);
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (start + pageSize - 1) / pageSize * pageSize;
    const uintptr_t last = (start + size) / pageSize * pageSize;
    size_t returned = 0;
    unsigned char* run = nullptr; // the start of the zero pages found in a row
    for (uintptr_t at = first; at + pageSize <= last; at += pageSize) {
        auto* bytes = reinterpret_cast<unsigned char*>(at);
        if (PageIsZero(bytes, pageSize)) {
            if (!run)
                run = bytes;
            continue;
        }
        if (run)
            returned += GiveBack(run, bytes, pageSize);
        run = nullptr;
    }
    if (run)
        returned += GiveBack(run, reinterpret_cast<unsigned char*>(last), pageSize);
    return returned;
}

size_t RendaxReturnZeroPagesOfBlock(void* block)
{
#ifdef __GLIBC__
    return block ? RendaxReturnZeroPages(block, malloc_usable_size(block)) : 0;
#else
    (void)block;
    return 0;
#endif
}
