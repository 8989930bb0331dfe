// Memory a wall of live windows used goes back once they close: the library started, many
// player ports decode a stream on threads of their own, close, and the allocator keeps little
// of what they freed.

#include "RoutingTestSupport.h"

#include "CRendaxTestStream.h"

#include <gtest/gtest.h>

#include <malloc.h>

using namespace routing_test;

namespace {

class ClosedStreamsMemory : public LibraryTest {};

// Free bytes the allocator holds on to (in its arenas, not given back to the system).
size_t FreeBytesHeld() { return mallinfo2().fordblks; }

} // namespace

TEST_F(ClosedStreamsMemory, AWallOfClosedWindowsLeavesLittleHeldByTheAllocator)
{
    StartLibrary();
    constexpr int kPorts = 32;
    const TestStream& stream = EncodedStream(false, 704, 576, 25, 25);
    const size_t heldBefore = FreeBytesHeld();
    for (int port = 0; port < kPorts; ++port) {
        ASSERT_EQ(Rendax_OpenStream(port, nullptr, 0, 4096000), 1);
        Rendax_SetStreamOpenMode(port, RENDAX_STREAM_FILE);
        ASSERT_EQ(Rendax_Play(port, 0), 1);
    }
    for (const Bytes& frame : stream.frames)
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

    // Kept in the decode threads' arenas, the freed pictures and buffers of these ports come to
    // over 100 MB; a few hundred kilobytes of holes a port is the allocator's ordinary slack.
    const size_t held = FreeBytesHeld();
    EXPECT_LT(held > heldBefore ? held - heldBefore : 0, 48u * 1024 * 1024);
}
