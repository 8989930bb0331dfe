// Arbitrary answer headers through the installer download's checks: a header set either gives
// a problem text or an announced size that the body can be held to, never both, never neither.
#include "CDownloadHeaders.h"
#include "CHeaderReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CHeaderReply reply(data, size);
    const CDownloadHeaders::Announcement announced = CDownloadHeaders::check(&reply);
    if (!announced.problem.isEmpty() && announced.length != -1)
        abort();
    // Without a problem the body has a size to be held to, or chunked framing ends it.
    if (announced.problem.isEmpty() && announced.length < 0 && reply.rawHeader("Transfer-Encoding").isEmpty())
        abort();
    return 0;
}
