// Room made in a decode thread's arena: the arena's writable part grows in one step, later
// allocations within it leave the arena's mapping as it was, and the room costs no memory.
#include "ArenaRoom.h"

#include "SanitizerAllocator.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// One line of /proc/self/maps and the resident size smaps gives it.
struct Mapping {
    uintptr_t start = 0;
    uintptr_t end = 0;
    size_t residentKb = 0;
    bool found = false;
};

// The writable mapping that holds `address`.
Mapping MappingOf(const void* address)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    Mapping mapping;
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t start = 0;
        uintptr_t end = 0;
        char dash = 0;
        std::istringstream fields(line);
        if (fields >> std::hex >> start >> dash >> end && dash == '-') {
            if (mapping.found)
                break;
            inside = at >= start && at < end;
            if (inside)
                mapping = Mapping{start, end, 0, true};
            continue;
        }
        if (inside && line.rfind("Rss:", 0) == 0)
            mapping.residentKb = std::strtoul(line.c_str() + 4, nullptr, 10);
    }
    return mapping;
}

class ArenaRoom : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (kSanitizerAllocator)
            GTEST_SKIP() << "the sanitizer's allocator has no per-thread arenas";
        // As the library start sets it: blocks under a megabyte come from the arenas.
        mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    }
};

} // namespace

TEST_F(ArenaRoom, ADecodersAllocationsFitWithoutGrowingTheArenaAgain)
{
    Mapping beforeRoom;
    Mapping afterRoom;
    Mapping afterDecoder;
    std::thread decodeThread([&] {
        // A new thread may be seated in an arena an ended thread left, pages already resident:
        // the room is judged by what it adds.
        void* probe = std::calloc(1, 64);
        beforeRoom = MappingOf(probe);
        RendaxMakeArenaRoom();
        afterRoom = MappingOf(probe);
        // A decoder's many small and middling blocks, most of the room in all.
        std::vector<void*> blocks;
        size_t taken = 0;
        for (size_t size = 2048; taken + size < kRendaxArenaRoom * 3 / 4; size = size * 3 % 200000 + 2048) {
            blocks.push_back(std::malloc(size));
            taken += size;
        }
        afterDecoder = MappingOf(probe);
        for (void* block : blocks)
            std::free(block);
        std::free(probe);
    });
    decodeThread.join();
    ASSERT_TRUE(afterRoom.found);
    EXPECT_GE(afterRoom.end - afterRoom.start, kRendaxArenaRoom);
    // The same mapping: no step of the arena's growth was needed.
    EXPECT_EQ(afterDecoder.start, afterRoom.start);
    EXPECT_EQ(afterDecoder.end, afterRoom.end);
    // The room itself is never written.
    ASSERT_TRUE(beforeRoom.found);
    EXPECT_LT(afterRoom.residentKb, beforeRoom.residentKb + 256u);
}
