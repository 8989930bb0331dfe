#include "ArenaRoom.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Just under the size from which the library start has blocks mapped on their own.
constexpr size_t kArenaBlock = 1024 * 1024 - 64 * 1024;
constexpr int kMostBlocks = 8;

// Keeps the compiler from pairing an allocation with its release and dropping both. Each decode
// thread keeps its own, so that threads starting together do not write one variable at once.
thread_local void* volatile t_lastBlock = nullptr;

} // namespace

void RendaxMakeArenaRoom(size_t room)
{
    void* blocks[kMostBlocks] = {};
    const int count = static_cast<int>(std::min<size_t>(kMostBlocks, (room + kArenaBlock - 1) / kArenaBlock));
    for (int i = 0; i < count; ++i) {
        blocks[i] = std::malloc(kArenaBlock);
        t_lastBlock = blocks[i];
    }
    // Last first, so that each comes back to the top of the arena; the allocator then returns
    // the untouched pages beyond its usual reserve.
    for (int i = count - 1; i >= 0; --i)
        std::free(blocks[i]);
    t_lastBlock = nullptr;
}
