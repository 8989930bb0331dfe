/*
 * Serves the configuration side of the device library: HandleRequest picks a handler by message
 * code, and the handler talks to the device through the configuration table, the SDK functions or
 * the device's connection. Outcomes leave as notifications to the application, as replies to the
 * sender, or both. A request that needs a login first is parked, and HandleReply resumes it when
 * the login answers. Adapters are shared per device under m_adapterMutex, while g_module, under a
 * mutex of its own, lets synchronous callers reach the current module without a message.
 */
#include "devices/CConfigureMdl.h"

#include "devices/IDeviceRecords.h"
#include "base/core/CComponentRegistry.h"
#include "devices/ConfigIdTable.h"
#include "devices/DecoderSources.h"
#include "devices/CVarnelAdapter.h"
#include "devices/DeviceRecords.h"
#include "devices/DeviceSdkError.h"
#include "devices/ISocketInterFace.h"

#include "Quoril.h"
#include "Varnel.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstring>
#include <vector>

Q_LOGGING_CATEGORY(lcConfigMdl, "pelk.configure.module", QtInfoMsg)

namespace {

// The bit-rate record of notifications 18 and 21: 32 words.
constexpr int kBitRateWords = 32;
// Index into the 32-word record, set to 1 before the SDK call. PostEncodeBitRates sets it for both
// streams; StreamBitRates sets it only when the request's own record has it for stream 1.
constexpr int kSubStreamWord = 7;
// Set to 1 by StreamBitRates after the SDK call, which marks the record as the answer to a
// request. PostEncodeBitRates does not set it.
constexpr int kAskedWord = 6;
constexpr int kFishEyeCommand = 224;
constexpr int kFishEyeSize = 64;
constexpr int kInfoBlockCommand = 0;
constexpr int kInfoBlockSize = 2304;
constexpr int kTourCommand = 97;
constexpr int kTourBlockSize = 214660;
constexpr int kStateCommand = 98;
constexpr int kStateBlockSize = 2624;
// The top bit is set, so the value is negative as a 32-bit int: 0x8000019B becomes -2147483237
// with the same bits.
constexpr int kQueryCommand = static_cast<int>(0x8000019Bu);
constexpr int kQueryBlockSize = 52;
constexpr int kChannelNamesSize = 4096;
constexpr int kMaxLanRecords = 100;
constexpr int kLanSearchWaitMs = 3000;
// Channels a configuration request may name.
constexpr int kMaxChannel = 255;

// The channel a per-channel block is read or written for: a camera chosen as a whole (-1) is
// its own first channel.
int ChannelOf(const ConfigIdEntry& entry, int channel)
{
    // For an entry with the channel flag, -1 becomes 0 and 3 stays 3. An entry without the flag
    // gets the channel as it came, -1 included.
    return entry.channel && channel == -1 ? 0 : channel;
}

// Buffers travel through messages as 64-bit addresses, not as copies. The memory stays the
// sender's and has to live until the handler, and whoever receives the same address in a
// notification, is done with it.
void* PointerAt(const ModuleMessage& msg, std::size_t at)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(msg.GetInt64(at)));
}

void SetPointer(ModuleMessage& msg, std::size_t at, const void* pointer)
{
    msg.SetInt64(at, static_cast<int64_t>(reinterpret_cast<intptr_t>(pointer)));
}

// A result marked as mapped is already in the library's own codes and passes unchanged;
// translating it again would turn it into another error. Any other value is a raw SDK result and
// is translated here.
int MapResult(const ConfigResult& result)
{
    return result.mapped ? result.value : MapDeviceSdkError(result.value, DEVICE_SDK_QUORIL);
}

QString AdapterKey(int deviceId)
{
    return CDeviceKeyRecord::KeyOf(deviceId);
}

// The digital-channel calls of the synchronous exports reach the module through the handle.
CConfigureMdl* g_module = nullptr;
// Guards g_module and stays locked for the whole of a synchronous digital-channel call, so the
// destructor waits for a running call to end. It is not recursive: a module must not be created or
// destroyed from within such a call on the same thread.
QMutex g_moduleMutex;

} // namespace

CConfigureMdl::CConfigureMdl(CProcessBase* owner, Parts parts)
    : CProcessBase(owner, false), m_parts(std::move(parts)), m_logQuery(kLogQuerySize, 0)
{
    QMutexLocker lock(&g_moduleMutex);
    // The newest module takes over the synchronous calls, even while an older one is still alive.
    g_module = this;
}

CConfigureMdl::~CConfigureMdl()
{
    {
        QMutexLocker lock(&g_moduleMutex);
        // A newer module may have taken the pointer since; clearing it then would cut that one off
        // from the synchronous calls.
        if (g_module == this)
            g_module = nullptr;
    }
    // No progress callback may reach a module that is gone.
    const int channel = m_upgradeChannel.exchange(0);
    if (channel > 0)
        Quoril_CloseUpgrade(channel);
    // exchange leaves 0 behind, so a handle taken here cannot be taken a second time. The upgrade
    // is closed before the login ends.
    const int login = m_upgradeLogin.exchange(0);
    if (login > 0)
        Quoril_Logout(login);
    QMutexLocker lock(&m_adapterMutex);
    // The adapters go while the bindings they were created with, held in m_bindings, still exist.
    m_adapters.clear();
}

void CConfigureMdl::Register(Parts parts)
{
    CComponentRegistry::SetModuleFactory(MODULE_CONFIGURE,
                                         [parts](CProcessBase* owner) -> std::unique_ptr<CProcessBase> {
                                             // The factory holds its own copy of the parts and
                                             // passes a copy to each module it makes, so the
                                             // argument of Register need not outlive the call.
                                             return std::make_unique<CConfigureMdl>(owner, parts);
                                         });
}

// Reads or writes the digital-channel block without a message, on the caller's thread. The channel
// matters for writing only, where the source check uses it; a read ignores it. Without a module
// the answer is PELK_ERR_NOT_SUPPORTED and the block is untouched.
int CConfigureMdl::DigitalChannelAccess(int deviceId, int channel, void* block, bool write)
{
    QMutexLocker lock(&g_moduleMutex);
    if (!g_module)
        return static_cast<int>(PELK_ERR_NOT_SUPPORTED);
    return write ? g_module->SetDigitalChannelConfig(deviceId, channel, block)
                 : g_module->GetDigitalChannelConfig(deviceId, block);
}

std::size_t CConfigureMdl::AdapterCount()
{
    QMutexLocker lock(&m_adapterMutex);
    return m_adapters.size();
}

// ---- dispatch

int CConfigureMdl::HandleRequest(const ModuleMessage& msg)
{
    switch (msg.code) {
    case REQ_PTZ_SET_PRESET:
    case REQ_PTZ_REMOVE_PRESET:
    case REQ_PTZ_GOTO_PRESET:
    case REQ_PTZ_ADD_CRUISE_POINT:
    case REQ_PTZ_REMOVE_CRUISE_POINT:
    case REQ_PTZ_CLEAR_CRUISE:
    case REQ_PTZ_DIRECTION:
    case REQ_PTZ_LENS:
        return PtzCommand(msg);
    case REQ_PTZ_CRUISE:
        // False marks the first attempt; HandleReply passes true when the request comes back from
        // a login.
        return Cruise(msg, false);
    case REQ_GET_CONFIG:
        return ReadConfig(msg);
    case REQ_SET_CONFIG:
        return WriteConfig(msg);
    case REQ_GET_STREAM_BIT_RATE:
        return StreamBitRates(msg, false);
    case REQ_GET_BIT_RATE_BY_FRAME:
        return StreamBitRates(msg, true);
    case REQ_GET_CHANNEL_NAMES:
        return ChannelNames(msg);
    case REQ_UPGRADE:
        return StartUpgrade(msg);
    case REQ_SET_FISH_EYE:
        return FishEye(msg);
    case REQ_RELEASE_DEVICE_CONFIG:
        return ReleaseAdapter(msg.GetInt(Slot::Device));
    case REQ_DEVICE_LOG:
        return DeviceLog(msg);
    case REQ_READ_INFO_BLOCK:
    case REQ_READ_COMMAND_97:
    case REQ_WRITE_COMMAND_97:
    case REQ_READ_COMMAND_98:
    case REQ_QUERY_AFTER_LOGIN:
        return RawBlock(msg);
    default:
        return -1;
    }
}

int CConfigureMdl::HandleNotification(const ModuleMessage& msg)
{
    if (msg.code == NOTE_LAN_SEARCH)
        return LanSearch();
    // The end of an upgrade, handed over by the SDK's thread.
    if (msg.code == NOTE_UPGRADE_PROGRESS && msg.source == MODULE_CONFIGURE) {
        FinishUpgrade(msg.GetInt(Slot::Device), msg.GetInt(UpgradeSlot::Handle), msg.GetInt(UpgradeSlot::Percent),
                      msg.GetInt(UpgradeSlot::State), msg.GetInt(UpgradeSlot::Bytes));
        return 0;
    }
    return -1;
}

int CConfigureMdl::HandleReply(const ModuleMessage& reply, const ModuleMessage& request)
{
    if (request.code != REQ_LOGIN_DEVICE)
        return 0;
    ModuleMessage parked;
    // The login request carries the key under which the waiting request was parked. When nothing
    // is parked under it, there is nobody to answer and the reply ends here.
    if (TakeParkedMessage(request.parkKey, parked) != 0)
        return 0;
    // 1: it was logged in already; 100: this login succeeded. Anything else failed.
    if (reply.result != 1 && reply.result != 100) {
        // A cruise request also gets a PTZ report of the failure, besides the reply that any
        // parked request receives.
        if (parked.code == REQ_PTZ_CRUISE)
            ReportPtz(parked, -1);
        Reply(parked, -1);
        return 0;
    }
    // True tells the handler that the login has been tried, so RawBlock gives up instead of
    // parking the request once more and looping through logins.
    const int result = parked.code == REQ_PTZ_CRUISE ? Cruise(parked, true) : RawBlock(parked, true);
    // RawBlock has sent no reply of its own when it returns anything but 0, so the sender is
    // answered here.
    if (result != 0)
        Reply(parked, result);
    return 0;
}

// ---- helpers

bool CConfigureMdl::DeviceFor(int deviceId, Pelk_DeviceInfo& device, ISocketInterFace** connection)
{
    // True means only that the device record was found. The connection may still come back null,
    // so callers that ask for one test it before use; callers that need just the record pass null
    // for it.
    IDeviceRecords* context = m_parts.records.Get();
    if (!context || !context->GetDeviceInfo(deviceId, device))
        return false;
    if (connection)
        *connection = ISocketInterFace::GetSocketInterFace(device.DeviceType, device.Vendor);
    return true;
}

// ---- configuration blocks

CVarnelAdapter* CConfigureMdl::GetOrCreateAdapter(int deviceId)
{
    const QString key = AdapterKey(deviceId);
    // One lock covers the search and the insertion, so two threads asking for the same device
    // share one adapter. The returned pointer belongs to m_adapters and holds until ReleaseAdapter
    // or the destructor removes the adapter.
    QMutexLocker lock(&m_adapterMutex);
    auto found = m_adapters.find(key);
    if (found == m_adapters.end()) {
        // Bindings live in a map of their own, each on the heap, so their address stays the same
        // as the map grows. ReleaseAdapter leaves them in place, and a later adapter for the same
        // device uses the old one again.
        std::unique_ptr<CVarnelAdapter::Binding>& binding = m_bindings[deviceId];
        if (!binding)
            binding = std::make_unique<CVarnelAdapter::Binding>(CVarnelAdapter::Binding{deviceId, m_parts.records});
        found = m_adapters.emplace(key, std::make_unique<CVarnelAdapter>(key, *binding)).first;
    }
    return found->second.get();
}

int CConfigureMdl::ReleaseAdapter(int deviceId)
{
    // Declared outside the locked block so that the adapter is destroyed after the mutex is
    // released; its destructor then cannot hold up or deadlock other users of the map.
    std::unique_ptr<CVarnelAdapter> adapter;
    {
        QMutexLocker lock(&m_adapterMutex);
        const auto found = m_adapters.find(AdapterKey(deviceId));
        if (found != m_adapters.end()) {
            adapter = std::move(found->second);
            m_adapters.erase(found);
        }
    }
    // The result is 1 whether or not the device had an adapter.
    return 1;
}

int CConfigureMdl::ReadConfig(const ModuleMessage& msg)
{
    unsigned char* buffer = static_cast<unsigned char*>(PointerAt(msg, ConfigSlot::Buffer));
    if (!buffer)
        return -1;
    const int deviceId = msg.GetInt(Slot::Device);
    const int channel = msg.GetInt(Slot::Channel);
    const int id = msg.GetInt(ConfigSlot::ConfigId);
    const int size = msg.GetInt(ConfigSlot::Size);
    const int extra = msg.GetInt(ConfigSlot::Extra);
    const CVarnelAdapter* adapter = GetOrCreateAdapter(deviceId);

    // Stays 0 for an id that is unknown or has no reader: the page still gets its notification,
    // with its buffer untouched.
    int result = 0;
    const ConfigIdEntry* entry = FindConfigId(id);
    std::vector<unsigned char> area;
    if (entry && entry->read) {
        if (size <= 0 || (entry->channel && (channel < -1 || channel > kMaxChannel))) {
            result = -1;
        } else {
            // The reader fills a full-size area of its own, so the page's buffer may be smaller
            // than the block. Of a 400-byte block, a page asking for 100 bytes gets the first 100;
            // one asking for 500 gets 400 and keeps its last 100 as they were.
            area.assign(static_cast<std::size_t>(entry->size), 0);
            const ConfigCall call{adapter->DeviceId(), ChannelOf(*entry, channel), extra, m_parts.records.Get()};
            result = MapResult(entry->read(call, area.data()));
            // Only a block that arrived reaches the page, and never more than it asked for.
            if (result > 0)
                std::memcpy(buffer, area.data(), static_cast<std::size_t>(std::min(size, entry->size)));
        }
    }

    ModuleMessage note;
    note.code = NOTE_CONFIG_READ;
    note.SetInt(Slot::Device, deviceId);
    note.SetInt(Slot::Channel, channel);
    note.SetInt(ConfigSlot::ConfigId, id);
    SetPointer(note, ConfigSlot::Buffer, buffer);
    // The devices found by the device report the search protocol asked for in place of a size.
    note.SetInt(ConfigSlot::Size, id == kDeviceListConfigId ? extra : size);
    note.SetInt(ConfigSlot::ReadResult, result);
    PostToApp(note);

    // A positive result is possible only after the table's reader ran, so entry is not null here.
    // The size test makes sure that the area is a whole encode block before it is read as one.
    if (id == kEncodeConfigId && result > 0 && area.size() == static_cast<std::size_t>(kEncodeBlockSize))
        PostEncodeBitRates(deviceId, ChannelOf(*entry, channel), area.data());
    // The reply only says that the request was handled; success or failure of the read is in the
    // notification's ReadResult.
    Reply(msg, 0);
    return 0;
}

int CConfigureMdl::WriteConfig(const ModuleMessage& msg)
{
    const unsigned char* buffer = static_cast<const unsigned char*>(PointerAt(msg, ConfigSlot::Buffer));
    if (!buffer)
        return -1;
    const int deviceId = msg.GetInt(Slot::Device);
    const int channel = msg.GetInt(Slot::Channel);
    const int id = msg.GetInt(ConfigSlot::ConfigId);
    const int size = msg.GetInt(ConfigSlot::Size);
    const CVarnelAdapter* adapter = GetOrCreateAdapter(deviceId);

    // Kept for an id without a writer, so the page learns that the write is not supported, where
    // ReadConfig reports 0.
    int result = PELK_ERR_NOT_SUPPORTED;
    const ConfigIdEntry* entry = FindConfigId(id);
    // An entry size of 0 stands for a block without a fixed length, written with the caller's
    // size. For an entry of 400 bytes, a size of 300 gives -1 and a size of 500 writes 400; for an
    // entry of 0, a size of 300 writes 300.
    if (entry && entry->write) {
        // The whole block is read from the caller's buffer: a smaller one would be read past.
        if (size <= 0 || size < entry->size || (entry->channel && (channel < -1 || channel > kMaxChannel)))
            result = -1;
        else
            result = MapResult(
                entry->write(ConfigCall{adapter->DeviceId(), ChannelOf(*entry, channel), 0, m_parts.records.Get()},
                             buffer, entry->size > 0 ? entry->size : size));
    }

    ModuleMessage note;
    note.code = NOTE_CONFIG_WRITTEN;
    note.SetInt(Slot::Device, deviceId);
    note.SetInt(Slot::Channel, channel);
    note.SetInt(ConfigSlot::ConfigId, id);
    note.SetInt(ConfigSlot::WriteResult, result);
    PostToApp(note);
    Reply(msg, 0);
    return 0;
}

void CConfigureMdl::PostEncodeBitRates(int deviceId, int channel, const unsigned char* encode)
{
    // Streams 0 and 1 each get their own zeroed record and their own notification, so nothing from
    // the first carries over into the second.
    for (int stream = 0; stream < 2; ++stream) {
        int32_t words[kBitRateWords] = {};
        words[kSubStreamWord] = 1;
        Varnel_GetCodeStreamValue(reinterpret_cast<const ENCODE_CONFIG_INFO*>(encode), channel, stream, words,
                                  deviceId);
        ModuleMessage note;
        note.code = NOTE_STREAM_VALUES;
        note.SetInt(Slot::Device, deviceId);
        note.SetInt(Slot::Channel, channel);
        note.SetInt(ConfigSlot::ConfigId, kEncodeConfigId);
        note.SetInt(ConfigSlot::StreamIndex, stream);
        // The 32 words, 128 bytes, are copied into the message itself, because the local array is
        // gone once this turn of the loop ends.
        std::memcpy(note.Area(ConfigSlot::Block), words, sizeof words);
        PostToApp(note);
    }
}

int CConfigureMdl::StreamBitRates(const ModuleMessage& msg, bool frameChanged)
{
    const auto* encode = static_cast<const ENCODE_CONFIG_INFO*>(PointerAt(msg, ConfigSlot::Buffer));
    // What this points to depends on the request: after a frame change it is a video format and
    // required; otherwise it is an optional record of 32 words, of which only the sub-stream word
    // is used.
    const void* format = PointerAt(msg, ConfigSlot::Format);
    if (!encode || (frameChanged && !format))
        return -1;
    const int deviceId = msg.GetInt(Slot::Device);
    const int channel = msg.GetInt(Slot::Channel);
    // In these requests the Size slot carries the stream index, not a byte count.
    const int stream = msg.GetInt(ConfigSlot::Size);
    // Called for its effect alone: the device has its adapter before the SDK functions, which are
    // given just the device id, are used.
    GetOrCreateAdapter(deviceId);

    int32_t words[kBitRateWords] = {};
    if (!frameChanged && format && stream == 1) {
        int32_t asked[kBitRateWords];
        // Copies the full 128 bytes, so a format given for stream 1 has to point to a complete
        // record even though one word of it is looked at.
        std::memcpy(asked, format, sizeof asked);
        if (asked[kSubStreamWord] == 1)
            words[kSubStreamWord] = 1;
    }
    const int result = frameChanged
        ? Varnel_FrameChange(encode, channel, static_cast<const SDK_VIDEO_FORMAT*>(format), stream, words, deviceId)
        : Varnel_GetCodeStreamValue(encode, channel, stream, words, deviceId);
    // Set after the SDK call so that nothing the call writes into the record can replace it.
    words[kAskedWord] = 1;

    ModuleMessage note;
    note.code = NOTE_STREAM_VALUES_ASKED;
    note.SetInt(Slot::Device, deviceId);
    note.SetInt(Slot::Channel, channel);
    note.SetInt(ConfigSlot::AskedStream, stream);
    note.SetInt(ConfigSlot::AskedResult, result);
    std::memcpy(note.Area(ConfigSlot::Block), words, sizeof words);
    PostToApp(note);
    // A frame change is announced a second time in the form of a finished configuration read, with
    // kFrameBitRateId as the id, the caller's encode block as the buffer and the stream in the
    // Size slot.
    if (frameChanged) {
        ModuleMessage read;
        read.code = NOTE_CONFIG_READ;
        read.SetInt(Slot::Device, deviceId);
        read.SetInt(Slot::Channel, channel);
        read.SetInt(ConfigSlot::ConfigId, kFrameBitRateId);
        SetPointer(read, ConfigSlot::Buffer, encode);
        read.SetInt(ConfigSlot::Size, stream);
        read.SetInt(ConfigSlot::ReadResult, result);
        PostToApp(read);
    }
    Reply(msg, 0);
    return 0;
}

int CConfigureMdl::ChannelNames(const ModuleMessage& msg)
{
    auto* buffer = static_cast<SDK_ChannelNameConfigAll*>(PointerAt(msg, ConfigSlot::Buffer));
    if (!buffer)
        return -1;
    const int deviceId = msg.GetInt(Slot::Device);
    GetOrCreateAdapter(deviceId);
    Pelk_DeviceInfo device;
    // For a device without a record the request ends with 0: no notification is posted and the
    // buffer is not cleared.
    if (!DeviceFor(deviceId, device, nullptr))
        return 0;
    // The buffer has to hold all 4096 bytes. Clearing it first keeps names from an earlier read
    // from showing when the call fails or fills only part of it.
    std::memset(buffer, 0, kChannelNamesSize);
    const int result = MapDeviceSdkError(Varnel_GetChannelName(buffer, deviceId), DEVICE_SDK_QUORIL);
    ModuleMessage note;
    note.code = NOTE_CHANNEL_NAMES;
    note.SetInt(Slot::Device, deviceId);
    note.SetInt(ConfigSlot::NamesResult, result);
    SetPointer(note, ConfigSlot::Buffer, buffer);
    PostToApp(note);
    return result;
}

int CConfigureMdl::GetDigitalChannelConfig(int deviceId, void* block)
{
    if (!block)
        return -1;
    const CVarnelAdapter* adapter = GetOrCreateAdapter(deviceId);
    // The entry is used without a test, so the table has to keep this id with both a reader and a
    // writer.
    const ConfigIdEntry* entry = FindConfigId(kDigitalChannelConfigId);
    std::vector<unsigned char> area(static_cast<std::size_t>(entry->size), 0);
    const int result =
        MapResult(entry->read(ConfigCall{adapter->DeviceId(), 0, 0, m_parts.records.Get()}, area.data()));
    // The caller's block changes only after a successful read, and then by the entry's full size,
    // which it must have room for.
    if (result > 0)
        std::memcpy(block, area.data(), area.size());
    return result;
}

int CConfigureMdl::SetDigitalChannelConfig(int deviceId, int channel, const void* block)
{
    if (!block)
        return -1;
    // Every way a camera reaches a decoder's channel ends here: the TV wall's drops, and any
    // caller of the export.
    if (IDeviceRecords* records = m_parts.records.Get()) {
        Pelk_DeviceInfo decoder;
        // The check needs the decoder's record for its vendor. Without that record, or without any
        // device records, the block goes on to the write unchecked.
        if (records->GetDeviceInfo(deviceId, decoder)) {
            const int refused = DecoderSources::RefusedSource(*static_cast<const DIGIT_CHANNEL_CONFIG_INFO*>(block),
                                                              channel, decoder.Vendor, records->GetDevices());
            if (refused > 0) {
                qCInfo(lcConfigMdl) << "decoder" << deviceId << "channel" << channel
                                    << "cannot pull the stream of device" << refused
                                    << ": its vendor is not the decoder's source";
                // Returned before anything is sent, so the decoder keeps the configuration it has.
                return PELK_ERR_DECODER_SOURCE;
            }
        }
    }
    const CVarnelAdapter* adapter = GetOrCreateAdapter(deviceId);
    const ConfigIdEntry* entry = FindConfigId(kDigitalChannelConfigId);
    // The whole block is written in one call with channel 0; the channel argument serves the check
    // above and does not narrow the write.
    return MapResult(entry->write(ConfigCall{adapter->DeviceId(), 0, 0, m_parts.records.Get()},
                                  static_cast<const unsigned char*>(block), entry->size));
}

// ---- the smaller requests

int CConfigureMdl::FishEye(const ModuleMessage& msg)
{
    Pelk_DeviceInfo device;
    ISocketInterFace* connection = nullptr;
    if (!DeviceFor(msg.GetInt(Slot::Device), device, &connection))
        return -1;
    // A device that is not logged in, cannot be configured or has no connection is answered with 0
    // and nothing is sent to it.
    if (device.loginHandle <= 0 || !Pelk_VendorCan(device.Vendor, PELK_CAN_CONFIGURE) || !connection) {
        Reply(msg, 0);
        return 0;
    }
    int32_t record[kFishEyeSize / 4] = {};
    int returned = 0;
    // Without the device's own record there is nothing to change: writing a blank one back
    // would wipe the device's lens settings.
    if (connection->GetDevConfig(device.loginHandle, device.ID, kFishEyeCommand, -1, record, kFishEyeSize, &returned,
                                 false)
        <= 0)
        return -1;
    // Only word 1 of the 16 changes; the other 15 go back as the device gave them. For id 0 the
    // value depends on word 0: 2 gives 2, anything else gives 9. An id outside 0 to 4 writes the
    // record back as it was read.
    switch (msg.GetInt(ConfigSlot::ConfigId)) {
    case 0:
        record[1] = record[0] == 2 ? 2 : 9;
        break;
    case 1:
        record[1] = 10;
        break;
    case 2:
        record[1] = 6;
        break;
    case 3:
        record[1] = 0;
        break;
    case 4:
        record[1] = 3;
        break;
    default:
        break;
    }
    if (connection->SetDevConfig(device.loginHandle, device.ID, kFishEyeCommand, -1, record, kFishEyeSize, false) <= 0)
        return -1;
    Reply(msg, 0);
    return 0;
}

int CConfigureMdl::RawBlock(const ModuleMessage& msg, bool resumed)
{
    const int deviceId = msg.GetInt(Slot::Device);
    Pelk_DeviceInfo device;
    ISocketInterFace* connection = nullptr;
    if (!DeviceFor(deviceId, device, &connection))
        return -1;

    if (msg.code == REQ_QUERY_AFTER_LOGIN) {
        IDeviceRecords* context = m_parts.records.Get();
        if (context && context->GetDeviceLoginState(deviceId) == 0) {
            // A request that comes back from a login is answered, not parked again.
            if (resumed)
                return -1;
            // Returns 0 without an answer, since the login is still to come. HandleReply takes the
            // parked message up again and calls this method with resumed set.
            ParkForLogin(msg);
            return 0;
        }
        if (connection && device.loginHandle > 0) {
            unsigned char block[kQueryBlockSize] = {};
            int returned = 0;
            connection->GetDevConfig(device.loginHandle, deviceId, kQueryCommand, msg.GetInt(Slot::Channel), block,
                                     kQueryBlockSize, &returned, false);
        }
        return -1;
    }
    // The remaining requests need a login that is already there; they are refused, not parked.
    if (!connection || device.loginHandle <= 0)
        return -1;

    int returned = 0;
    switch (msg.code) {
    case REQ_READ_INFO_BLOCK: {
        std::vector<uint8_t> block(kInfoBlockSize, 0);
        if (connection->GetDevConfig(device.loginHandle, deviceId, kInfoBlockCommand, -1, block.data(), kInfoBlockSize,
                                     &returned, false)
            <= 0)
            return -1;
        // The block is stored only after a successful read, so a failed one leaves the stored
        // block as it was.
        if (IDeviceRecords* context = m_parts.records.Get())
            context->SetDeviceConfigBlock(deviceId, block);
        Reply(msg, 0);
        return 0;
    }
    case REQ_READ_COMMAND_97:
    case REQ_WRITE_COMMAND_97: {
        // The tour block moves directly between the device and the sender's buffer, without an
        // area in between, so that buffer has to be kTourBlockSize bytes long.
        void* buffer = PointerAt(msg, ConfigSlot::Buffer);
        if (!buffer)
            return -1;
        const int channel = msg.GetInt(ConfigSlot::TourChannel);
        const int result = msg.code == REQ_READ_COMMAND_97
            ? connection->GetDevConfig(device.loginHandle, deviceId, kTourCommand, channel, buffer, kTourBlockSize,
                                       &returned, false)
            : connection->SetDevConfig(device.loginHandle, deviceId, kTourCommand, channel, buffer, kTourBlockSize,
                                       false);
        if (msg.code == REQ_READ_COMMAND_97 ? result <= 0 : result == 0)
            return -1;
        Reply(msg, 1);
        return 0;
    }
    case REQ_READ_COMMAND_98: {
        std::vector<int32_t> block(kStateBlockSize / 4, 0);
        if (connection->GetDevConfig(device.loginHandle, deviceId, kStateCommand, -1, block.data(), kStateBlockSize,
                                     &returned, false)
            <= 0)
            return -1;
        // The reply is built by hand because it carries a value besides its result: word 1 of the
        // block, bytes 4 to 7.
        ModuleMessage reply;
        MakeReply(msg, reply, 1);
        reply.SetInt(ConfigSlot::ScreenDivision, block[1]);
        PostMsg(reply);
        return 0;
    }
    default:
        return -1;
    }
}

int CConfigureMdl::LanSearch()
{
    // The search concerns no particular device, so the connection is asked for by vendor with
    // device type 0 and no device record or login is needed.
    ISocketInterFace* maker = ISocketInterFace::GetSocketInterFace(0, PELK_VENDOR_MAKER);
    std::vector<Pelk_LanDeviceInfo> found(kMaxLanRecords);
    int count = 0;
    const bool ok = maker && maker->SearchDevice(found.data(), kMaxLanRecords, &count, kLanSearchWaitMs);
    if (ok) {
        if (IDeviceRecords* context = m_parts.records.Get()) {
            // The reported count is held to the size of the array: 120 stores 100 records, and a
            // negative count stores none.
            for (int i = 0; i < std::clamp(count, 0, kMaxLanRecords); ++i)
                context->RememberLanSearchRecord(found[static_cast<std::size_t>(i)]);
        }
    }
    ModuleMessage note;
    note.code = NOTE_LAN_SEARCH_DONE;
    // Success means that the search ran, even when it found nothing. The outcome travels only in
    // this notification, as the method itself returns 0 either way.
    note.result = ok ? 0 : -1;
    PostToApp(note);
    return 0;
}
