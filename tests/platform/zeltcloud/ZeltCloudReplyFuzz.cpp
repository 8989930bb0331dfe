// The cloud service's answers, arbitrary bytes from the status line on, served on the loopback
// to the account's device list ('L', an even first byte) or to the update check (odd). Either
// the call fails with an error code, or every text it filled is terminated UTF-8 cut at a
// character boundary and the list holds no more records than asked for.
#include "CFuzzReplyServer.h"
#include "ZeltCloudClientAPI.h"

#include <QUtf8StringView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kCapacity = 4;

template <size_t N>
void ExpectText(const char (&field)[N])
{
    const void* end = std::memchr(field, 0, N);
    if (end == nullptr || !QUtf8StringView(field, static_cast<const char*>(end) - field).isValidUtf8())
        std::abort();
}

void DeviceList()
{
    ZeltCloud_DeviceRecord records[kCapacity];
    std::memset(records, 0xA5, sizeof records);
    const int count = ZeltCloudClient_GetDeviceByUserName(records, kCapacity, "operator", "secret");
    if (count > kCapacity)
        std::abort();
    for (int i = 0; i < count; ++i) {
        ExpectText(records[i].serial);
        ExpectText(records[i].name);
        ExpectText(records[i].user);
        ExpectText(records[i].password);
    }
}

void UpdateCheck()
{
    static std::vector<char> params(ZELTCLOUD_UPDATE_PARAM_SIZE, 0);
    ZeltCloud_UpdateRecord record{};
    std::strcpy(record.version, "2.4.0");
    const int result =
        ZeltCloudClient_TestUpdateAt("127.0.0.1", FuzzReplyServer().Port(), 5000, &record, params.data(), 1);
    if (result != record.status && result >= 0)
        std::abort();
    ExpectText(record.version);
    ExpectText(record.url);
    ExpectText(record.notes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (ZeltCloudClient_Init("127.0.0.1", FuzzReplyServer().Port(), 5000) != 1)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    FuzzReplyServer().SetReplies({std::string(reinterpret_cast<const char*>(data + 1), size - 1)});
    if (data[0] % 2 == 0)
        DeviceList();
    else
        UpdateCheck();
    return 0;
}
