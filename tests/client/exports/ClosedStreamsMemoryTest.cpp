// Memory a wall of live windows used goes back once they close: the library started, many
// player ports decode a stream on threads of their own, close, and the allocator keeps little
// of what they freed, neither as free blocks nor as resident pages.

#include "RoutingTestSupport.h"

#include "CRendaxTestStream.h"
#include "SanitizerAllocator.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace routing_test;

namespace {

constexpr int kPorts = 32;
constexpr size_t kMiB = 1024 * 1024;

// The library started, with a stream for a wall of windows.
class WallOfWindows : public LibraryTest
{
protected:
    void StartWithStream()
    {
        StartLibrary();
        m_stream = &EncodedStream(false, 704, 576, 25, 25);
    }

    // Opens the ports, decodes the whole stream on each, closes them.
    void PlayAndClose()
    {
        for (int port = 0; port < kPorts; ++port) {
            ASSERT_EQ(Rendax_OpenStream(port, nullptr, 0, 4096000), 1);
            Rendax_SetStreamOpenMode(port, RENDAX_STREAM_FILE);
            ASSERT_EQ(Rendax_Play(port, 0), 1);
        }
        for (const Bytes& frame : m_stream->frames)
            for (int port = 0; port < kPorts; ++port)
                ASSERT_TRUE(Feed(port, frame));
        for (int port = 0; port < kPorts; ++port) {
            ASSERT_TRUE(WaitFor([port] {
                const RendaxPortStats stats = Stats(port);
                return stats.blocksDone >= stats.blocksIn;
            }));
            EXPECT_GT(Stats(port).videoFrames, 0u) << "port " << port;
        }
        for (int port = 0; port < kPorts; ++port)
            ASSERT_EQ(Rendax_CloseStream(port), 1);
    }

    const TestStream* m_stream = nullptr;
};

class ClosedStreamsMemory : public WallOfWindows
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        StartWithStream();
    }
};

// Free bytes the allocator holds on to (in its arenas, not given back to the system).
size_t FreeBytesHeld()
{
    return mallinfo2().fordblks;
}

size_t ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return static_cast<size_t>(std::strtoull(line.c_str() + 6, nullptr, 10)) * 1024;
    return 0;
}

// A program that has freed a large block before it starts the library, as a GUI does at start-up.
class AllocatorAfterLargeFree : public WallOfWindows
{
protected:
    void SetUp() override
    {
        if (kSanitizerAllocator)
            GTEST_SKIP() << "the sanitizer's allocator keeps freed memory on purpose";
        LibraryTest::SetUp();
        // Kept from being optimised away: the allocator must see the block mapped and freed.
        static char* volatile s_startUpBlock = nullptr;
        constexpr size_t kStartUpBlock = 12 * kMiB;
        s_startUpBlock = static_cast<char*>(std::malloc(kStartUpBlock));
        ASSERT_NE(s_startUpBlock, nullptr);
        std::memset(s_startUpBlock, 1, kStartUpBlock);
        std::free(s_startUpBlock);
        StartWithStream();
    }
};

} // namespace

TEST_F(AllocatorAfterLargeFree, AClosedWallOfWindowsDoesNotStayResident)
{
    const size_t before = ResidentBytes();
    PlayAndClose();
    // What the decode threads freed in their arenas would keep some 90 MB resident; what stays
    // is the arenas' bookkeeping and the decoder's code and tables, read in once.
    const size_t after = ResidentBytes();
    EXPECT_LT(after > before ? after - before : 0, 8 * kMiB);
}

TEST_F(ClosedStreamsMemory, AWallOfClosedWindowsLeavesLittleHeldByTheAllocator)
{
    const size_t heldBefore = FreeBytesHeld();
    PlayAndClose();
    // Kept in the decode threads' arenas, the freed pictures and buffers of these ports come to
    // over 100 MB; a few hundred kilobytes of holes a port is the allocator's ordinary slack.
    const size_t held = FreeBytesHeld();
    EXPECT_LT(held > heldBefore ? held - heldBefore : 0, 48 * kMiB);
}

TEST_F(ClosedStreamsMemory, TheDecodeThreadsArenasShrinkOnceTheWallHasClosed)
{
    if (kSanitizerAllocator)
        GTEST_SKIP() << "the sanitizer's allocator has no arenas of its own";
    // The closing thread must not keep blocks of a decode thread's arena in its own cache of
    // freed blocks: the arena counts each as in use, and one near its top holds it at the size
    // the wall grew it to.
    const size_t arenasBefore = mallinfo2().arena;
    PlayAndClose();
    const size_t arenas = mallinfo2().arena;
    EXPECT_LT(arenas > arenasBefore ? arenas - arenasBefore : 0, 8 * kMiB);
}

TEST_F(ClosedStreamsMemory, ClosedWindowsLeaveNothingForATrimToGiveBack)
{
    // Walls opened and closed again, as after drops of the device.
    for (int round = 0; round < 3; ++round)
        PlayAndClose();
    const size_t resident = ResidentBytes();
    malloc_trim(0);
    const size_t trimmed = ResidentBytes();
    EXPECT_LT(resident > trimmed ? resident - trimmed : 0, 4 * kMiB);
}
