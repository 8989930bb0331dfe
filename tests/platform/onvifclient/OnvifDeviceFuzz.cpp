// Arbitrary answers of a device through the login's readers (clock, capabilities, information,
// relays, sources, profiles), then a stream address and an event subscription. A server on the
// loopback answers the library's requests in turn with the input's parts, split at NUL bytes;
// once they run out it closes the connection unanswered.
#include "CFuzzReplyServer.h"
#include "COnvifDevice.h"
#include "OnvifClient.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> replies(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            replies.emplace_back();
        else
            replies.back() += static_cast<char>(data[i]);
    }
    FuzzReplyServer().SetReplies(std::move(replies));
    onvif::COnvifDevice device("127.0.0.1", FuzzReplyServer().Port(), "admin", "secret", 5000);
    if (device.Login() != ONVIF_OK)
        return 0;
    for (const onvif::COnvifDevice::Channel& channel : device.Channels())
        if (channel.sourceToken.empty() || channel.profiles.size() > 16)
            abort();
    std::string url, loginHostUrl;
    if (device.StreamUrl(0, 0, url, loginHostUrl) == ONVIF_OK
        && (url.compare(0, 7, "rtsp://") != 0 || loginHostUrl.compare(0, 17, "rtsp://127.0.0.1:") != 0
            || url.find_first_of("@\r\n ") < url.find('/', 7)))
        abort();
    device.Subscribe();
    return 0;
}
