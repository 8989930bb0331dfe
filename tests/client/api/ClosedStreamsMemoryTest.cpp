// Memory a wall of live windows used goes back once they close: the library started, many
// player ports decode a stream on threads of their own, close, and the allocator keeps little
// of what they freed, neither as free blocks nor as resident pages.

#include "RoutingTestSupport.h"

#include "CRendaxTestStream.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace routing_test;

namespace {

constexpr int kPorts = 32;
constexpr size_t kMiB = 1024 * 1024;

class ClosedStreamsMemory : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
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

// Free bytes the allocator holds on to (in its arenas, not given back to the system).
size_t FreeBytesHeld() { return mallinfo2().fordblks; }

size_t ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return static_cast<size_t>(std::strtoull(line.c_str() + 6, nullptr, 10)) * 1024;
    return 0;
}

} // namespace

TEST_F(ClosedStreamsMemory, AWallOfClosedWindowsLeavesLittleHeldByTheAllocator)
{
    const size_t heldBefore = FreeBytesHeld();
    PlayAndClose();
    // Kept in the decode threads' arenas, the freed pictures and buffers of these ports come to
    // over 100 MB; a few hundred kilobytes of holes a port is the allocator's ordinary slack.
    const size_t held = FreeBytesHeld();
    EXPECT_LT(held > heldBefore ? held - heldBefore : 0, 48 * kMiB);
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
