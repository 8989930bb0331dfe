#include "CDownloadHeaders.h"
#include "CHeaderReply.h"

#include <gtest/gtest.h>

#include <string>

TEST(KestrupDownloadHeaders, RangesAtTheEdgeOfTheSizeAreReadWithoutOverflow)
{
    // The first byte 1 asks for a 206 answer.
    struct Case {
        const char* range;
        qint64 length; // -1: refused
    };
    for (const Case& c :
         {Case{"bytes 0-99/100", 100}, Case{"bytes 0-9223372036854775806/9223372036854775807", 9223372036854775807LL},
          // The last byte's number plus one does not fit: a refusal, not an overflow.
          Case{"bytes 0-9223372036854775807/9223372036854775807", -1}, Case{"bytes 0-9223372036854775807/1", -1},
          Case{"bytes 0-0/0", -1}, Case{"bytes 1-99/100", -1}}) {
        SCOPED_TRACE(c.range);
        const std::string bytes = std::string("\x01Partial\nContent-Range: ") + c.range;
        const CHeaderReply reply(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const CDownloadHeaders::Announcement announced = CDownloadHeaders::check(&reply);
        EXPECT_EQ(announced.length, c.length);
        EXPECT_EQ(announced.problem.isEmpty(), c.length >= 0);
    }
}
