/*
 * Exposes the client as plain functions over one shared library object, which Onvif_Init creates
 * and Onvif_Cleanup lets go. Each call between them takes its own reference through Library(), so
 * a cleanup on another thread cannot destroy the object under it. Device calls then look up the
 * login handle, and stream calls pass their stream handle on. Arguments are checked here as far as
 * the function itself uses them, and structures go out through CopyOut, cut to the caller's
 * buffer.
 */
#include "OnvifClient.h"

#include "COnvifLibrary.h"
#include "OnvifSoap.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

using onvif::COnvifLibrary;
using onvif::CopyText;

namespace {

// Guards the pointer alone, not the calls made through it: holding it during a login or a search
// would block every other caller.
std::mutex g_libraryMutex;
std::shared_ptr<COnvifLibrary> g_library;

// Returns a copy, which keeps the library alive for as long as the caller holds it; empty before
// Onvif_Init and after Onvif_Cleanup.
std::shared_ptr<COnvifLibrary> Library()
{
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    return g_library;
}

// FFmpeg names the URL it opens in its messages; ours carry the device's credentials.
void LogWithoutCredentials(void* context, int level, const char* format, va_list arguments)
{
    // A callback of our own replaces FFmpeg's default one, and with it the level filter, so the
    // level is tested here.
    if (level > av_log_get_level())
        return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &prefix);
    // Cleaned after formatting, since the URL may arrive as an argument and not stand in the
    // format itself. Text beyond the 1024-byte line is cut off before this.
    const std::string clean = onvif::StripUrlCredentials(line);
    std::fputs(clean.c_str(), stderr);
}

// Copies at most `size` bytes, so a caller with a shorter structure gets the leading fields and
// learns the length from `returned`: 8 bytes of room give the first 8 bytes and a length of 8.
// Block has to be plain data, as it is copied by memcpy.
template <typename Block>
int CopyOut(const Block& block, void* buffer, int size, int* returned)
{
    if (!buffer || size <= 0)
        return ONVIF_ERR_PARAMETER;
    const int length = std::min(size, static_cast<int>(sizeof(Block)));
    std::memcpy(buffer, &block, static_cast<size_t>(length));
    if (returned)
        *returned = length;
    return ONVIF_OK;
}

} // namespace

int Onvif_Init(void)
{
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    // A repeated call changes nothing and still returns 1, which is this function's success value,
    // not ONVIF_OK. The log callback is in place before the library exists, so no session can log
    // through the default one.
    if (!g_library) {
        avformat_network_init();
        av_log_set_callback(&LogWithoutCredentials);
        g_library = std::make_shared<COnvifLibrary>();
    }
    return 1;
}

void Onvif_Cleanup(void)
{
    std::shared_ptr<COnvifLibrary> library;
    {
        std::lock_guard<std::mutex> lock(g_libraryMutex);
        // Only the swap happens under the lock. The library's destructor runs after it is
        // released, so other callers find an empty pointer at once and need not wait for the
        // teardown.
        library.swap(g_library);
    }
    // Callers still inside a call hold their own reference; the last one cleans up.
    library.reset();
}

// Like the other setters, does nothing without a library: a value set before Onvif_Init is not
// remembered.
void Onvif_SetConnectTime(int waitMs, int tries)
{
    if (auto library = Library())
        library->SetConnectTime(waitMs, tries);
}

void Onvif_SetDisconnectCallback(OnvifDisconnectCallback callback, void* user)
{
    if (auto library = Library())
        library->SetDisconnectCallback(callback, user);
}

void Onvif_SetKeepAlive(int intervalMs)
{
    if (auto library = Library())
        library->SetKeepAlive(intervalMs);
}

void Onvif_SetStreamStall(int ms)
{
    if (auto library = Library())
        library->SetStreamStall(ms);
}

void Onvif_SetRtspBasic(int allowed)
{
    if (auto library = Library())
        library->SetRtspBasic(allowed != 0);
}

void Onvif_SetSearchTarget(const char* address, int port)
{
    if (auto library = Library(); library && address && port > 0 && port <= 65535)
        library->SetSearchTarget(address, port);
}

int Onvif_Login(const char* address, int port, const char* userName, const char* password, int, int, int, int* error)
{
    // Stands as the answer when the arguments are refused below; otherwise Login gets it to fill
    // in. An empty user name or password is accepted, a null one is not.
    int code = ONVIF_ERR_PARAMETER;
    int handle = 0;
    auto library = Library();
    if (!library)
        code = ONVIF_ERR_NOT_INITIALISED;
    else if (address && *address && userName && password && port > 0 && port <= 65535)
        handle = library->Login(address, port, userName, password, code);
    // A positive handle alone means success, so whatever `code` holds then is replaced by
    // ONVIF_OK.
    if (error)
        *error = handle > 0 ? ONVIF_OK : code;
    return handle;
}

int Onvif_Logout(int loginHandle)
{
    auto library = Library();
    return library ? library->Logout(loginHandle) : ONVIF_ERR_NOT_INITIALISED;
}

// A missing library and an unknown handle both end in ONVIF_ERR_PARAMETER here, as in the other
// calls that need a device; Onvif_Logout tells the two apart.
int Onvif_StartAlarmListen(int loginHandle)
{
    auto library = Library();
    auto device = library ? library->Device(loginHandle) : nullptr;
    return device ? device->Subscribe() : ONVIF_ERR_PARAMETER;
}

int Onvif_StopAlarmListen(int loginHandle)
{
    auto library = Library();
    auto device = library ? library->Device(loginHandle) : nullptr;
    return device ? device->Unsubscribe() : ONVIF_ERR_PARAMETER;
}

int Onvif_GetDeviceConfig(int loginHandle, int command, int channel, void* buffer, int size, int* returned)
{
    auto library = Library();
    auto device = library ? library->Device(loginHandle) : nullptr;
    if (!device)
        return ONVIF_ERR_PARAMETER;
    const int sources = static_cast<int>(device->Channels().size());
    if (command == ONVIF_CONFIG_CLASS) {
        OnvifClassBlock block{};
        // Onvif_GetDeviceInfo derives its class by the same rule, from the same count; change both
        // together or the two answers disagree.
        block.deviceClass = sources > 1 ? 3 : 0;
        block.videoSources = sources;
        // Summed over all sources: two sources with 3 and 2 profiles report 5 profiles and 2 video
        // sources.
        for (const auto& source : device->Channels())
            block.profiles += static_cast<int>(source.profiles.size());
        block.ptz = device->PtzPath().empty() ? 0 : 1;
        block.imaging = device->ImagingPath().empty() ? 0 : 1;
        block.events = device->EventsPath().empty() ? 0 : 1;
        block.alarmOutputs = device->relayOutputs;
        return CopyOut(block, buffer, size, returned);
    }
    if (command == ONVIF_CONFIG_CHANNEL_TABLE) {
        auto table = std::make_unique<OnvifChannelTable>();
        std::memset(table.get(), 0, sizeof(OnvifChannelTable));
        // One layout: every video source is a channel of its own.
        table->records = 1;
        // The whole count goes into the first entry of the single record, so four sources give
        // analog[0] = 4 and the rest of the table stays zero.
        table->record[0].analog[0] = sources;
        return CopyOut(*table, buffer, size, returned);
    }
    return ONVIF_ERR_NOT_SUPPORTED;
}

int Onvif_GetDeviceValue(int loginHandle, int command, int, void* buffer, int size)
{
    auto library = Library();
    auto device = library ? library->Device(loginHandle) : nullptr;
    if (!device || !buffer || size < 4)
        return ONVIF_ERR_PARAMETER;
    if (command != ONVIF_VALUE_CHANNEL_INDEX)
        return ONVIF_ERR_NOT_SUPPORTED;
    const int32_t index = 0;
    // Copied bytewise, so the caller's buffer needs no alignment; the size test above guarantees
    // room for the 4 bytes.
    std::memcpy(buffer, &index, sizeof index);
    return ONVIF_OK;
}

int Onvif_GetDeviceInfo(int loginHandle, int, int, void* buffer, int size, int* returned)
{
    auto library = Library();
    auto device = library ? library->Device(loginHandle) : nullptr;
    if (!device)
        return ONVIF_ERR_PARAMETER;
    OnvifDeviceInfo info{};
    CopyText(info.serialNumber, device->serial);
    CopyText(info.manufacturer, device->manufacturer);
    CopyText(info.model, device->model);
    CopyText(info.firmwareVersion, device->firmware);
    CopyText(info.hardwareId, device->hardwareId);
    info.videoSources = static_cast<int>(device->Channels().size());
    info.deviceClass = info.videoSources > 1 ? 3 : 0;
    info.relayOutputs = device->relayOutputs;
    info.ptz = device->PtzPath().empty() ? 0 : 1;
    return CopyOut(info, buffer, size, returned);
}

int Onvif_DeviceCommand(int loginHandle, int command, const void* data, int size)
{
    auto library = Library();
    auto device = library ? library->Device(loginHandle) : nullptr;
    if (!device)
        return ONVIF_ERR_PARAMETER;
    if (command == ONVIF_COMMAND_REBOOT)
        return device->Reboot();
    if (command == ONVIF_COMMAND_SET_TIME) {
        if (!data || size < static_cast<int>(sizeof(OnvifTimeBlock)))
            return ONVIF_ERR_PARAMETER;
        OnvifTimeBlock block;
        std::memcpy(&block, data, sizeof block);
        struct tm t = {};
        // struct tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
        t.tm_year = block.year - 1900;
        t.tm_mon = block.month - 1;
        t.tm_mday = block.day;
        t.tm_hour = block.hour;
        t.tm_min = block.minute;
        t.tm_sec = block.second;
        // Checked here because timegm does not refuse a field out of range but carries it over, so
        // month 13 would become January of the next year. Second 60 is let through for a leap
        // second. The zone may be a day either way, 1440 minutes.
        if (block.year < 1970 || block.year > 9999 || block.month < 1 || block.month > 12 || block.day < 1
            || block.day > 31 || block.hour < 0 || block.hour > 23 || block.minute < 0 || block.minute > 59
            || block.second < 0 || block.second > 60 || block.zoneMinutes < -24 * 60 || block.zoneMinutes > 24 * 60)
            return ONVIF_ERR_PARAMETER;
        // timegm reads the fields as UTC, whatever the process's own zone, and the zone goes along
        // separately. The product is taken in 64 bits: 2 January 1970, 00:00:00 is 86400 seconds,
        // passed as 86400000 ms.
        return device->SetTime(int64_t(timegm(&t)) * 1000, block.zoneMinutes);
    }
    return ONVIF_ERR_NOT_SUPPORTED;
}

int Onvif_MakeKeyFrame(int loginHandle, int channel, int stream)
{
    auto library = Library();
    auto device = library ? library->Device(loginHandle) : nullptr;
    return device ? device->KeyFrame(channel, stream) : ONVIF_ERR_PARAMETER;
}

int Onvif_PTZControl(int loginHandle, int channel, const OnvifPtzBlock* block, int stop)
{
    auto library = Library();
    auto device = library ? library->Device(loginHandle) : nullptr;
    if (!device || !block)
        return ONVIF_ERR_PARAMETER;
    const int rc = device->Ptz(channel, block->command, block->value1, block->value2, stop != 0);
    // Success is 1 here, unlike the device calls that return ONVIF_OK; errors pass unchanged.
    return rc == ONVIF_OK ? 1 : rc;
}

int Onvif_StartRealStream(int loginHandle, const OnvifStreamRequest* request, OnvifStreamCallback callback, void* user)
{
    auto library = Library();
    // Told apart from a null request, so the caller can see that Onvif_Init is what is lacking.
    if (!library)
        return ONVIF_ERR_NOT_INITIALISED;
    if (!request)
        return ONVIF_ERR_PARAMETER;
    return library->StartStream(loginHandle, *request, callback, user);
}

int Onvif_StopRealStream(int streamHandle)
{
    auto library = Library();
    return library ? library->StopStream(streamHandle) : ONVIF_ERR_NOT_INITIALISED;
}

int Onvif_GetStreamAudio(int streamHandle)
{
    auto library = Library();
    return library ? library->StreamAudio(streamHandle) : ONVIF_ERR_NOT_INITIALISED;
}

int Onvif_GetStreamAudioFormat(int streamHandle)
{
    auto library = Library();
    return library ? library->StreamAudioFormat(streamHandle) : ONVIF_ERR_NOT_INITIALISED;
}

int Onvif_SearchDevice(OnvifLanRecord* records, int capacity, int* found, int waitMs)
{
    auto library = Library();
    if (!library)
        return ONVIF_ERR_NOT_INITIALISED;
    // Starts at 0 and is handed out even when the search fails, so `found` is written on every
    // path but the uninitialised one, which leaves it as it was.
    int count = 0;
    const int rc = library->Search(records, capacity, count, waitMs);
    if (found)
        *found = count;
    return rc;
}
