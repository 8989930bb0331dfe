// Vendor 2's SDK against a device whose every answer comes from the input (QuorilFuzzScript.h):
// the login's device information, the answers to a live stream's start, a key frame, a reboot
// and the stops, and whatever the device pushes meanwhile (frames, ends, alarms, garbage).
// `--write-seeds=FOLDER` writes the seeds and ends.
#include "HCNetSDK.h"
#include "QuorilFuzzScript.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using quoril::wire::CWireWriter;

namespace {

std::atomic<uint32_t> g_sum{0};

// Reads every byte handed over, so that a short buffer shows.
void OnData(int, uint32_t, unsigned char* buffer, uint32_t size, void*)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < size; ++i)
        sum += buffer[i];
    g_sum += sum;
}

void OnException(uint32_t, int, int, void*) {}

FuzzSeeds Seeds()
{
    using Push = CFuzzScriptWriter::Push;
    const Push key{kFuzzPushWithId, CWireWriter().I32(QUORIL_DATA_FRAME).Raw(FuzzFrame(true)).Take()};
    const Push delta{kFuzzPushWithId, CWireWriter().I32(QUORIL_DATA_FRAME).Raw(FuzzFrame(false)).Take()};
    // Login, stream start with frames after it, key frame, reboot, stream stop, logout.
    CFuzzScriptWriter live;
    live.Blob(FuzzLoginAnswer(4))
        .Turn({}, FuzzAnswer(0), {key, delta, delta})
        .Turn({delta}, FuzzAnswer(0))
        .Turn({}, FuzzAnswer(0))
        .Turn({}, FuzzAnswer(0))
        .Turn({}, FuzzAnswer(0));
    CFuzzScriptWriter refused;
    refused.Blob(FuzzAnswer(QUORIL_ERR_WRONG_PASSWORD));
    CFuzzScriptWriter noChannel;
    noChannel.Blob(FuzzLoginAnswer(1)).Turn({}, FuzzAnswer(QUORIL_ERR_INVALID_ARGUMENT)).Turn({}, FuzzAnswer(0));
    return {{"live", live.Bytes()}, {"refused", refused.Bytes()}, {"no-channel", noChannel.Bytes()}};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    WriteFuzzSeedsWhenAsked(*argc, *argv, &Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzBytes input(data, size);
    CFakeQuorilDevice device([&input](CFakeQuorilDevice::Peer& peer) { PlayFuzzScript(peer, input); },
                             quoril::wire::kHcNetMagic);
    NET_DVR_Init();
    NET_DVR_SetConnectTime(2000, 1);
    NET_DVR_SetExceptionCallBack_V30(0, nullptr, &OnException, nullptr);
    HcNetDeviceInfo info;
    std::memset(&info, 0xA5, sizeof info);
    const int user = NET_DVR_Login_V30("127.0.0.1", device.Port(), "admin", "12345", &info);
    if (user >= 0) {
        // The serial number is a terminated text whatever the device sent.
        if (std::memchr(info.serialNumber, 0, sizeof info.serialNumber) == nullptr || info.firstChannel != 1)
            std::abort();
        HcNetClientInfo client{};
        client.channel = 1;
        const int play = NET_DVR_RealPlay_V30(user, &client, &OnData, nullptr, 0);
        NET_DVR_MakeKeyFrame(user, 1);
        NET_DVR_RebootDVR(user);
        if (play >= 0)
            NET_DVR_StopRealPlay(play);
        NET_DVR_Logout(user);
    }
    NET_DVR_Cleanup();
    return 0;
}
