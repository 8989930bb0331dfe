/*
 * Turns configuration, log, upgrade and channel-tour calls into messages posted to the application
 * thread, and runs the LAN search and address changes directly on the device adapters. A posted
 * call returns just what posting gave; the outcome arrives later through OnReply, which emits
 * signals, or OnNotify, which raises hub events. Batch upgrade keeps its own queue under
 * m_batchMutex, and the reported end of the current device's step posts the next one.
 * ChangeAddress works from a record that SearchDevice stored in the client context, so a search
 * with remember set has to come first. Digital channel configuration goes to a separately
 * registered callable instead.
 */
#include "handles/CConfigureHandle.h"

#include "handles/CAppThread.h"
#include "handles/CClientContext.h"
#include "base/core/CLazyInstance.h"
#include "base/core/CMessageHub.h"
#include "handles/HubEvents.h"
#include "base/util/TextUtils.h"
#include "devices/DeviceRecords.h"
#include "devices/ISocketInterFace.h"

#include <QLoggingCategory>
#include <QNetworkInterface>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

Q_LOGGING_CATEGORY(lcConfigure, "pelk.configure", QtInfoMsg)

namespace {

CLazyInstance<CConfigureHandle> g_configure;

// The Wi-Fi device list is configuration 20, read into a buffer of this size.
constexpr int kWifiConfigId = 20;
constexpr int kWifiBufferSize = 4484;
constexpr int kStreamBitRateConfigId = 50;
constexpr int kFrameBitRateConfigId = 51;
// Six groups of two hex digits and five separators: 6 * 2 + 5 = 17.
constexpr int kMacTextLength = 17;

ModuleMessage ConfigRequest(int code, int deviceId)
{
    ModuleMessage msg;
    msg.Clear();
    msg.code = code;
    msg.direction = MSG_REQUEST;
    msg.SetInt(Slot::Device, deviceId);
    return msg;
}

// Only the address travels, not the data behind it, so a buffer named in a request must stay alive
// and in place until that request has been answered. The address is widened to 64 bits so one slot
// type serves any pointer size; PointerAt undoes the conversion.
void SetPointer(ModuleMessage& msg, std::size_t at, const void* pointer)
{
    msg.SetInt64(at, static_cast<int64_t>(reinterpret_cast<intptr_t>(pointer)));
}

// The digital-channel tour block of command 97, read into or written from the caller's buffer.
int PostTourBlock(int code, int deviceId, int channel, void* buffer)
{
    if (!buffer)
        return PELK_ERR_INVALID_PARAM;
    ModuleMessage msg = ConfigRequest(code, deviceId);
    msg.SetInt(ConfigSlot::TourChannel, channel);
    SetPointer(msg, ConfigSlot::Buffer, buffer);
    return CAppThread::PostRequest(msg);
}

intptr_t PointerAt(const ModuleMessage& msg, std::size_t at)
{
    return static_cast<intptr_t>(msg.GetInt64(at));
}

// inet_pton returns 1 only for a complete dotted address of four decimal parts, so "192.168.1" and
// host names are refused. A null text is refused before the call.
bool IsIpv4Text(const char* text)
{
    in_addr address{};
    return text && inet_pton(AF_INET, text, &address) == 1;
}

// The hardware address of the PC's first interface that is up and is not the loopback; empty
// when there is none.
QString PcHardwareAddress()
{
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && !flags.testFlag(QNetworkInterface::IsLoopBack)
            && !nic.hardwareAddress().isEmpty())
            return nic.hardwareAddress();
    }
    return {};
}

// Overwrites a secret in a way the compiler may not drop as a dead store.
template <std::size_t N>
void Wipe(char (&field)[N])
{
    volatile char* bytes = field;
    for (std::size_t i = 0; i < N; ++i)
        bytes[i] = 0;
}

// Runs one adapter's search into scratch[found...] with at most `limit` records and returns
// how many it added; a failed search, or an absent connection, adds none. A count an adapter
// reports beyond its limit is not believed.
int RunSearch(ISocketInterFace* connection, std::vector<Pelk_LanDeviceInfo>& scratch, int found, int limit, int waitMs,
              bool maker, int mode)
{
    if (!connection || limit <= 0)
        return 0;
    // The count goes in as the room the adapter may fill: an adapter told of no room asks
    // nobody on the LAN.
    int n = limit;
    const bool ok = maker ? connection->SearchDeviceAsync(scratch.data() + found, limit, &n, waitMs, mode)
                          : connection->SearchDevice(scratch.data() + found, limit, &n, waitMs);
    // The clamp keeps the caller's running total inside scratch: with limit 16, a reported 40
    // counts as 16 and a reported -1 counts as 0. SearchDevice adds this result to its offset for
    // the next adapter.
    return ok ? std::clamp(n, 0, limit) : 0;
}

// How a found record of a later search turn yields to the first turn's record of the same
// device: ONVIF's answer from an address the first turn found there loses its identity (and is
// dropped by the merge), dhnetsdk's view of a MAC the first turn found is not taken.
enum class Yield { Never, ByAddress, ByMac };

Yield YieldsToFirstTurn(Pelk_VendorType vendor)
{
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added vendor. The return after the switch serves values outside the enumeration.
    switch (vendor) {
    case PELK_VENDOR_MAKER:
        return Yield::Never;
    case PELK_VENDOR_ONVIF:
        return Yield::ByAddress;
    case PELK_VENDOR_DHNET:
        return Yield::ByMac;
    case PELK_VENDOR_HCNET:
        return Yield::Never; // no LAN search
    }
    return Yield::Never;
}

// Records carry their vendor as a plain int. It is cast to the enum only after Pelk_VendorOf
// recognises it; an unknown vendor yields to nobody.
Yield YieldsToFirstTurn(int vendor)
{
    return Pelk_VendorOf(vendor) ? YieldsToFirstTurn(static_cast<Pelk_VendorType>(vendor)) : Yield::Never;
}

// The vendors whose connections the LAN search asks, in their turns.
std::vector<const Pelk_VendorAbilities*> SearchTurns()
{
    std::vector<const Pelk_VendorAbilities*> turns;
    for (const Pelk_VendorAbilities& row : kPelkVendors)
        if (row.lanSearchTurn > 0)
            turns.push_back(&row);
    // The lowest turn comes first, and SearchDevice treats the front row as the first turn, with
    // its own share of room and time. std::sort is not stable, so two rows with the same turn
    // would have no fixed order between them.
    std::sort(turns.begin(), turns.end(), [](const Pelk_VendorAbilities* a, const Pelk_VendorAbilities* b) {
        return a->lanSearchTurn < b->lanSearchTurn;
    });
    return turns;
}

// Identity of the found devices: a 17-character MAC, else the serial number; records without
// either are dropped. A first turn's record is not replaced by a later one that yields to it by
// MAC.
std::map<QString, Pelk_LanDeviceInfo> MergeByIdentity(const std::vector<Pelk_LanDeviceInfo>& records, int count,
                                                      int firstVendor)
{
    std::map<QString, Pelk_LanDeviceInfo> byIdentity;
    for (int i = 0; i < count; ++i) {
        const Pelk_LanDeviceInfo& r = records[static_cast<std::size_t>(i)];
        const QString mac = FieldText(r.mac);
        if (mac.size() == kMacTextLength) {
            // For a MAC seen before, the newer record normally wins. Say the first turn found MAC
            // M: a PELK_VENDOR_DHNET record with M is skipped, while a PELK_VENDOR_ONVIF record
            // with M from another address replaces the first one. One from the same address
            // arrives here already without its MAC.
            auto found = byIdentity.find(mac);
            if (found != byIdentity.end() && found->second.vendor == firstVendor
                && YieldsToFirstTurn(r.vendor) == Yield::ByMac)
                continue;
            byIdentity[mac] = r;
            continue;
        }
        // Reached only when the MAC is not 17 characters long. The serial shares the map with the
        // MACs, and here the last record with a given serial wins, whatever its vendor.
        const QString serial = FieldText(r.serialNumber);
        if (!serial.isEmpty())
            byIdentity[serial] = r;
    }
    return byIdentity;
}

} // namespace

namespace {
constexpr int kDigitalChannelConfigId = 61;
// Set from the configure module's static initializer, whose order against this file's is not
// fixed: made on first use, never after an access was set.
struct DigitalAccessSlot {
    // Guards access, which is copied out under the lock and called after it is released.
    QMutex mutex;
    CConfigureHandle::DigitalChannelAccess access;
};
DigitalAccessSlot& TheDigitalAccess()
{
    static DigitalAccessSlot slot;
    return slot;
}
} // namespace

// Replaces whatever was registered before. With an empty access the two digital channel calls
// below answer PELK_ERR_NOT_SUPPORTED again.
void CConfigureHandle::SetDigitalChannelAccess(DigitalChannelAccess access)
{
    DigitalAccessSlot& slot = TheDigitalAccess();
    QMutexLocker lock(&slot.mutex);
    slot.access = std::move(access);
}

int CConfigureHandle::GetDigitalChannelConfig(int deviceId, int configId, void* block)
{
    if (!block || configId != kDigitalChannelConfigId)
        return PELK_ERR_INVALID_PARAM;
    // The callable is copied so that it runs without the mutex: a slow access then holds up no
    // other caller, and one that registers a new access does not block on itself.
    DigitalChannelAccess access;
    {
        DigitalAccessSlot& slot = TheDigitalAccess();
        QMutexLocker lock(&slot.mutex);
        access = slot.access;
    }
    // A read passes -1 as the channel, since this call takes none; the final false marks it as a
    // read, where SetDigitalChannelConfig passes true.
    return access ? access(deviceId, -1, block, false) : PELK_ERR_NOT_SUPPORTED;
}

int CConfigureHandle::SetDigitalChannelConfig(int deviceId, int channel, int configId, const void* block)
{
    if (!block || configId != kDigitalChannelConfigId)
        return PELK_ERR_INVALID_PARAM;
    DigitalChannelAccess access;
    {
        DigitalAccessSlot& slot = TheDigitalAccess();
        QMutexLocker lock(&slot.mutex);
        access = slot.access;
    }
    // Reads and writes share one callable signature with a non-const block, hence the cast. With
    // the last argument true, an access must treat the block as input and leave it unchanged.
    return access ? access(deviceId, channel, const_cast<void*>(block), true) : PELK_ERR_NOT_SUPPORTED;
}

CConfigureHandle* CConfigureHandle::GetInstance(const Parts& parts)
{
    // The parts are used only if this lambda runs, that is, when the instance has to be made.
    return g_configure.Get([&parts] { return new CConfigureHandle(parts); });
}

CConfigureHandle* CConfigureHandle::Existing()
{
    return g_configure.Existing();
}

int CConfigureHandle::Post(ModuleMessage& msg)
{
    return CAppThread::PostRequest(msg);
}

// ---- requests

int CConfigureHandle::GetDeviceConfig(int deviceId, int channel, int configId, void* buffer, int size, int extra)
{
    if (!buffer || size <= 0)
        return PELK_ERR_INVALID_PARAM;
    ModuleMessage msg = ConfigRequest(REQ_GET_CONFIG, deviceId);
    msg.SetInt(Slot::Channel, channel);
    msg.SetInt(ConfigSlot::ConfigId, configId);
    SetPointer(msg, ConfigSlot::Buffer, buffer);
    msg.SetInt(ConfigSlot::Size, size);
    msg.SetInt(ConfigSlot::Extra, extra);
    return Post(msg);
}

// The same request as GetDeviceConfig with a fixed configuration and size. The caller is not asked
// for a length, so the buffer has to hold at least kWifiBufferSize bytes.
int CConfigureHandle::SearchWifiDevices(int deviceId, int channel, void* buffer)
{
    if (!buffer)
        return PELK_ERR_INVALID_PARAM;
    ModuleMessage msg = ConfigRequest(REQ_GET_CONFIG, deviceId);
    msg.SetInt(Slot::Channel, channel);
    msg.SetInt(ConfigSlot::ConfigId, kWifiConfigId);
    SetPointer(msg, ConfigSlot::Buffer, buffer);
    msg.SetInt(ConfigSlot::Size, kWifiBufferSize);
    return Post(msg);
}

int CConfigureHandle::SetDeviceConfig(int deviceId, int channel, int configId, void* buffer, int size)
{
    if (!buffer || size <= 0)
        return PELK_ERR_INVALID_PARAM;
    ModuleMessage msg = ConfigRequest(REQ_SET_CONFIG, deviceId);
    msg.SetInt(Slot::Channel, channel);
    msg.SetInt(ConfigSlot::ConfigId, configId);
    SetPointer(msg, ConfigSlot::Buffer, buffer);
    msg.SetInt(ConfigSlot::Size, size);
    return Post(msg);
}

int CConfigureHandle::GetEncodeBitRate(int deviceId, void* encodeConfig, int channel, int stream, void* format)
{
    ModuleMessage msg = ConfigRequest(REQ_GET_STREAM_BIT_RATE, deviceId);
    msg.SetInt(Slot::Channel, channel);
    msg.SetInt(ConfigSlot::ConfigId, kStreamBitRateConfigId);
    SetPointer(msg, ConfigSlot::Buffer, encodeConfig);
    // In the two bit rate requests the Size slot carries the stream, not a byte count, so their
    // handler must not read it as the length of the buffer.
    msg.SetInt(ConfigSlot::Size, stream);
    SetPointer(msg, ConfigSlot::Format, format);
    return Post(msg);
}

int CConfigureHandle::GetEncodeBitRateByFrameChanged(int deviceId, void* encodeConfig, int channel, void* format,
                                                     int stream)
{
    ModuleMessage msg = ConfigRequest(REQ_GET_BIT_RATE_BY_FRAME, deviceId);
    msg.SetInt(Slot::Channel, channel);
    msg.SetInt(ConfigSlot::ConfigId, kFrameBitRateConfigId);
    SetPointer(msg, ConfigSlot::Buffer, encodeConfig);
    SetPointer(msg, ConfigSlot::Format, format);
    msg.SetInt(ConfigSlot::Size, stream);
    return Post(msg);
}

int CConfigureHandle::GetChannelName(int deviceId, void* buffer)
{
    if (!buffer)
        return PELK_ERR_INVALID_PARAM;
    ModuleMessage msg = ConfigRequest(REQ_GET_CHANNEL_NAMES, deviceId);
    SetPointer(msg, ConfigSlot::Buffer, buffer);
    return Post(msg);
}

// Shared by single and batch upgrades; kind tells them apart, as the batch passes
// kBatchUpgradeKind. The path is copied into the message, so unlike the configuration buffers it
// need not outlive the call.
int CConfigureHandle::PostUpgrade(int deviceId, const QByteArray& path, int value, int kind)
{
    ModuleMessage msg = ConfigRequest(REQ_UPGRADE, deviceId);
    msg.SetInt(UpgradeRequestSlot::Value, value);
    msg.SetInt(UpgradeRequestSlot::Kind, kind);
    // The caller checked the length: the whole path and its terminator fit the area.
    std::memcpy(msg.Area(UpgradeRequestSlot::Path), path.constData(), static_cast<std::size_t>(path.size()));
    return Post(msg);
}

int CConfigureHandle::StartDeviceUpgrade(int deviceId, const char* path, int value, int kind)
{
    // This test is what PostUpgrade relies on: it copies the path without checking its length
    // again. A path of exactly kMaxUpgradePath characters is still accepted.
    if (!path || std::strlen(path) > static_cast<std::size_t>(kMaxUpgradePath))
        return PELK_ERR_INVALID_PARAM;
    return PostUpgrade(deviceId, QByteArray(path), value, kind);
}

int CConfigureHandle::SetFishEyeMode(int deviceId, int channel, int mode)
{
    ModuleMessage msg = ConfigRequest(REQ_SET_FISH_EYE, deviceId);
    msg.SetInt(Slot::Channel, channel);
    // The mode travels in the ConfigId slot; this request names no configuration.
    msg.SetInt(ConfigSlot::ConfigId, mode);
    return Post(msg);
}

int CConfigureHandle::ReleaseDeviceConfig(int deviceId)
{
    ModuleMessage msg = ConfigRequest(REQ_RELEASE_DEVICE_CONFIG, deviceId);
    return Post(msg);
}

int CConfigureHandle::QueryDeviceLog(int deviceId, int ignored, int logType, uint32_t begin, uint32_t end, int mode)
{
    ModuleMessage msg = ConfigRequest(REQ_DEVICE_LOG, deviceId);
    msg.SetInt(DeviceLogRequestSlot::Ignored, ignored);
    msg.SetInt(DeviceLogRequestSlot::LogType, logType);
    msg.SetInt(DeviceLogRequestSlot::Mode, mode);
    // Message slots are signed, so the two unsigned bounds are passed with their bits unchanged:
    // 3000000000 is stored as -1294967296, and a cast back to uint32_t gives the original value.
    msg.SetInt(DeviceLogRequestSlot::Begin, static_cast<int32_t>(begin));
    msg.SetInt(DeviceLogRequestSlot::End, static_cast<int32_t>(end));
    return Post(msg);
}

// Takes no buffer: when the reply reports result 0, OnReply emits sig_RefreshChannelName for the
// device.
int CConfigureHandle::FetchChannelBlock(int deviceId)
{
    ModuleMessage msg = ConfigRequest(REQ_READ_INFO_BLOCK, deviceId);
    return Post(msg);
}

int CConfigureHandle::GetDigitalTourConfig(int deviceId, int channel, void* buffer)
{
    return PostTourBlock(REQ_READ_COMMAND_97, deviceId, channel, buffer);
}

int CConfigureHandle::SetDigitalTourConfig(int deviceId, int channel, void* buffer)
{
    return PostTourBlock(REQ_WRITE_COMMAND_97, deviceId, channel, buffer);
}

int CConfigureHandle::LinkWall(int a, int b, int c, int d)
{
    // The third argument takes the device slot; the others go into slots of their own. The reply
    // is handled in OnReply together with that of GetDecodeScreenDivision.
    ModuleMessage msg = ConfigRequest(REQ_CONFIG_LOOKUP_2, c);
    msg.SetInt(LinkWallSlot::A, a);
    msg.SetInt(LinkWallSlot::B, b);
    msg.SetInt(LinkWallSlot::D, d);
    return Post(msg);
}

int CConfigureHandle::GetDecodeScreenDivision(int deviceId)
{
    ModuleMessage msg = ConfigRequest(REQ_READ_COMMAND_98, deviceId);
    return Post(msg);
}

int CConfigureHandle::Request280(int a, int b, int c)
{
    ModuleMessage msg = ConfigRequest(REQ_CONFIG_LOOKUP_3, a);
    msg.SetInt(Request280Slot::B, b);
    msg.SetInt(Request280Slot::C, c);
    return Post(msg);
}

// ---- batch upgrade

int CConfigureHandle::StartBatchUpgrade(const char* path, int pathLength, const int* ids, int count)
{
    // Checked before the lock is taken, so a refused call leaves a running batch as it was. The
    // count test also guarantees that ids[0] exists.
    if (!path || !ids || count <= 0 || std::strlen(path) > static_cast<std::size_t>(kMaxUpgradePath))
        return PELK_ERR_INVALID_PARAM;
    QMutexLocker lock(&m_batchMutex);
    // A new batch replaces the old queue rather than adding to it. With ids 7, 8, 9, device 7
    // becomes current and is posted below, while 8 and 9 wait; UpgradeNext then takes them in that
    // order.
    m_waiting.clear();
    for (int i = 1; i < count; ++i)
        m_waiting.append(ids[i]);
    m_current = ids[0];
    m_batchPath = QByteArray(path);
    m_batchPathLength = pathLength;
    m_batchRunning = true;
    // Posted under the lock, so a step's end can only be matched once its device is current.
    const int posted = PostUpgrade(m_current, m_batchPath, m_batchPathLength, kBatchUpgradeKind);
    if (posted != PELK_OK) {
        // Without a posted first step no end would ever be reported to move the queue on, so the
        // batch is undone and the caller gets the posting error.
        m_waiting.clear();
        m_batchRunning = false;
    }
    return posted;
}

// Posts the next waiting device, or ends the batch and raises one closing progress event with
// device -1. Every path returns 1, also when no batch is running, so the result does not tell
// whether anything was posted.
int CConfigureHandle::UpgradeNext()
{
    {
        QMutexLocker lock(&m_batchMutex);
        if (!m_batchRunning)
            return 1;
        if (!m_waiting.isEmpty()) {
            m_current = m_waiting.takeFirst();
            if (PostUpgrade(m_current, m_batchPath, m_batchPathLength, kBatchUpgradeKind) == PELK_OK)
                return 1;
            // The library stops, or its configure module is gone: nothing answers any more.
            qCWarning(lcConfigure) << "batch upgrade ends: the step of device" << m_current << "was not posted";
            m_waiting.clear();
        }
        m_batchRunning = false;
    }
    // Static storage keeps the two addresses passed below valid after this function returns. The
    // event is raised after the lock's scope has ended, so a callback that starts another batch
    // can take m_batchMutex.
    static const char empty[] = "";
    RaiseHubEvent(m_parts.events, PELK_EVENT_TYPE_CONFIG, Pelk_EventKindOf(PELK_EVENT_UPGRADE_PROGRESS), -1,
                  kBatchUpgradeKind, 0, reinterpret_cast<intptr_t>(empty), reinterpret_cast<intptr_t>(empty), -1);
    return 1;
}

// Drops the queue without a closing event. A step already posted is not called back; its end is
// ignored later because OnUpgradeStep finds no batch running.
void CConfigureHandle::ForgetBatch()
{
    QMutexLocker lock(&m_batchMutex);
    m_waiting.clear();
    m_batchRunning = false;
}

void CConfigureHandle::OnUpgradeStep(const ModuleMessage& msg)
{
    const int32_t state = msg.GetInt(UpgradeSlot::State);
    // States 0 and 1 both end a step and move the batch on alike; any other value leaves the
    // current device in place.
    if (state != 0 && state != 1)
        return;
    {
        QMutexLocker lock(&m_batchMutex);
        // Single upgrades report through the same notification, so an end counts only while a
        // batch runs and only for its current device. The scope closes before UpgradeNext, which
        // takes the same mutex itself.
        if (!m_batchRunning || msg.GetInt(Slot::Device) != m_current)
            return;
    }
    UpgradeNext();
}

// ---- LAN search and address change

QString CConfigureHandle::LanDeviceKey(const Pelk_LanDeviceInfo& record)
{
    // This key, not the merge identity, links a search result to the rest: SearchDevice stores
    // records and looks up added devices by it, and ChangeAddress expects it from its caller.
    // Changing how it is built would break that match.
    return QString::fromStdString(
        Pelk_LanSearchKey(record.vendor, FieldString(record.serialNumber), FieldString(record.mac)));
}

void CConfigureHandle::SearchDevice(CClientContext& context, Pelk_LanDeviceInfo* out, int* count, bool includeAdded,
                                    bool remember, int waitMs, int mode)
{
    if (!out || !count)
        return;
    // count is both input and output: the room in out on entry, the number of records written on
    // return. It is zeroed at once so that the early returns below report no devices.
    const int capacity = std::min(*count, kMaxLanRecords);
    *count = 0;
    if (capacity <= 0)
        return;
    std::vector<Pelk_LanDeviceInfo> scratch(static_cast<std::size_t>(capacity));
    int found = 0;

    // The first turn asks with half the room (all of it in mode 1) and half the time; in mode
    // 0 the later turns share the rest.
    const std::vector<const Pelk_VendorAbilities*> turns = SearchTurns();
    if (turns.empty())
        return;
    // Example for mode 0 with three vendors, capacity 100 and waitMs 3000: later is 2 and parts is
    // 3, so the first turn gets 50 records and 1500 ms, and each later turn 100 / 6 = 16 records
    // and (3000 / 3) / 2 = 500 ms. In any other mode only the first turn runs, with the full time.
    const int later = mode == 0 ? static_cast<int>(turns.size()) - 1 : 0;
    const int parts = 1 + later;
    const int firstWait = parts > 1 ? waitMs / 2 : waitMs;
    const int otherWait = (waitMs / parts) / 2;

    const int firstLimit = mode == 1 ? capacity : capacity / 2;
    found = RunSearch(ISocketInterFace::GetSocketInterFace(0, turns.front()->code), scratch, 0, firstLimit, firstWait,
                      true, mode);
    if (found > 0)
        qCDebug(lcConfigure) << "SearchDevice_V2 succeed, device count = " << found;

    const int firstCount = found;
    // Together the later turns can add at most later * capacity / (2 * parts), which is below half
    // the capacity. With the first turn's half, found never passes the end of scratch; keep that
    // true when changing the shares.
    const int otherLimit = capacity / (2 * parts);
    for (int turn = 1; turn <= later; ++turn) {
        const Pelk_VendorAbilities& row = *turns[static_cast<std::size_t>(turn)];
        const int added = RunSearch(ISocketInterFace::GetSocketInterFace(0, row.code), scratch, found, otherLimit,
                                    otherWait, false, mode);
        if (added > 0)
            qCDebug(lcConfigure) << row.name << "device count = " << added;
        if (YieldsToFirstTurn(row.code) == Yield::ByAddress) {
            for (int i = found; i < found + added; ++i) {
                Pelk_LanDeviceInfo& record = scratch[static_cast<std::size_t>(i)];
                for (int k = 0; k < firstCount; ++k) {
                    if (std::memcmp(record.ipAddress, scratch[static_cast<std::size_t>(k)].ipAddress,
                                    sizeof record.ipAddress)
                        != 0)
                        continue;
                    qCDebug(lcConfigure) << "Exist device:" << FieldText(record.ipAddress) << "i = " << i - found;
                    // With neither MAC nor serial number left, MergeByIdentity drops the record.
                    // It stays in scratch until then, so the offsets and counts of the turns
                    // remain valid.
                    std::memset(record.serialNumber, 0, sizeof record.serialNumber);
                    std::memset(record.mac, 0, sizeof record.mac);
                    break;
                }
            }
        }
        found += added;
    }

    // By address; devices sharing one address stay side by side, the later one first.
    std::multimap<QString, Pelk_LanDeviceInfo> byAddress;
    for (const auto& [identity, record] : MergeByIdentity(scratch, found, turns.front()->code)) {
        const QString address = FieldText(record.ipAddress);
        byAddress.insert(byAddress.lower_bound(address), {address, record});
    }

    int written = 0;
    for (const auto& [address, record] : byAddress) {
        const QString key = LanDeviceKey(record);
        // A record without a key can never be asked for again.
        if (remember && !key.isEmpty())
            context.SetLanSearchResult(key, record);
        Pelk_DeviceInfo stored;
        if (includeAdded || !context.GetDeviceById(key.toUtf8().constData(), stored))
            out[written++] = record;
    }
    *count = written;
}

// Returns 0 when there is no maker connection, which ChangeAddress treats like any other result
// that is not positive: nothing is remembered.
int CConfigureHandle::ModifyIpWithoutLogin(const LanIpChangeRequest& request)
{
    ISocketInterFace* maker = ISocketInterFace::GetSocketInterFace(0, PELK_VENDOR_MAKER);
    return maker ? maker->ModifyDeviceIP(request) : 0;
}

// Returns PELK_ERR_INVALID_PARAM for unusable arguments, 0 when no remembered search result has
// this key, and otherwise the adapter's result. The record from the search supplies the device's
// identity; the caller supplies just the new address data and the login.
int CConfigureHandle::ChangeAddress(CClientContext& context, const char* key, const char* ip, int port,
                                    const char* mask, const char* gateway, const char* user, const char* password)
{
    LanIpChangeRequest request;
    // The order matters: user and password are tested for null before FitsField sees them. Texts
    // too long for their fields are refused rather than cut, since a shortened name or password
    // would be a different one.
    if (!key || !IsIpv4Text(ip) || !IsIpv4Text(mask) || !IsIpv4Text(gateway) || !user || !password
        || !FitsField(user, request.userName) || !FitsField(password, request.password))
        return PELK_ERR_INVALID_PARAM;
    const QString lanKey = QString::fromUtf8(key);
    Pelk_LanDeviceInfo remembered;
    if (!context.GetLanSearchResult(lanKey, remembered))
        return 0;

    // Dotted IPv4 texts are at most 15 characters: they fit their 16-byte fields whole.
    CopyTextBounded(ip, remembered.ipAddress);
    CopyTextBounded(mask, remembered.subnetMask);
    CopyTextBounded(gateway, remembered.gateway);
    request.device = remembered;
    request.device.port = port;
    CopyTextBounded(user, request.userName);
    CopyTextBounded(password, request.password);
    CopyTextBounded(PcHardwareAddress(), request.clientMac);
    request.value = 1;

    const int result = ModifyIpWithoutLogin(request);
    // Done before the result is looked at, so the password is cleared from the request on success
    // and failure alike.
    Wipe(request.password);
    // On success the new address, mask and gateway go back under the same key, so the next change
    // starts from them. After a failure the stored record keeps the address last known.
    if (result > 0)
        context.SetLanSearchResult(lanKey, remembered);
    return result;
}

// ---- from the application thread

int CConfigureHandle::OnReply(const ModuleMessage& request, const ModuleMessage& reply)
{
    switch (request.code) {
    case REQ_READ_INFO_BLOCK:
        if (reply.result == 0)
            emit sig_RefreshChannelName(request.GetInt(Slot::Device));
        break;
    case REQ_READ_COMMAND_97:
        // Both tour signals are emitted for failures too, with true standing for a nonzero result,
        // whereas the channel name refresh above is emitted on success alone.
        emit updateDigiChTourCfg(reply.result != 0);
        break;
    case REQ_WRITE_COMMAND_97:
        emit digiChTourSeted(reply.result != 0);
        break;
    case REQ_CONFIG_LOOKUP_2:
    case REQ_READ_COMMAND_98: {
        const int device = reply.GetInt(Slot::Device);
        // Replies come while the library runs, and its start makes the context first.
        if (CClientContext* context = m_parts.context.Get())
            context->SetScreenDivision(device, reply.GetInt(ConfigSlot::ScreenDivision) != 0 ? 4 : 1);
        emit refreshDecodeScreenDiv(static_cast<ulong>(device));
        break;
    }
    default:
        break;
    }
    return 0;
}

// Translates module notifications into hub events of the configuration type. The arguments after
// device and channel mean something different for each kind, so their order here is what listeners
// depend on. Upgrade progress and logout raise no event in this switch; they drive the batch and
// the release of the device's configuration. Unknown codes are ignored.
int CConfigureHandle::OnNotify(const ModuleMessage& msg)
{
    const int device = msg.GetInt(Slot::Device);
    const int channel = msg.GetInt(Slot::Channel);
    const auto kind = [](Pelk_Event event) { return Pelk_EventKindOf(event); };
    constexpr int type = PELK_EVENT_TYPE_CONFIG;
    switch (msg.code) {
    case NOTE_CONFIG_READ:
        // The buffer address is the one the notification carries, passed on as a number; listeners
        // read the configuration through it.
        RaiseHubEvent(m_parts.events, type, kind(PELK_EVENT_CONFIG_READ), device, channel,
                      msg.GetInt(ConfigSlot::ConfigId), PointerAt(msg, ConfigSlot::Buffer),
                      msg.GetInt(ConfigSlot::Size), msg.GetInt(ConfigSlot::ReadResult));
        break;
    case NOTE_CONFIG_WRITTEN:
        RaiseHubEvent(m_parts.events, type, kind(PELK_EVENT_CONFIG_WRITTEN), device, channel,
                      msg.GetInt(ConfigSlot::ConfigId), msg.GetInt(ConfigSlot::WriteResult), 0, 0);
        break;
    case NOTE_STREAM_VALUES:
        // The block travels in the notification itself: p1 points into this message, which
        // lives until the callback has returned.
        RaiseHubEvent(m_parts.events, type, kind(PELK_EVENT_STREAM_VALUES), device, channel,
                      msg.GetInt(ConfigSlot::ConfigId), msg.AreaAddress(ConfigSlot::Block), 0,
                      msg.GetInt(ConfigSlot::StreamIndex));
        break;
    case NOTE_CHANNEL_NAMES:
        RaiseHubEvent(m_parts.events, type, kind(PELK_EVENT_CHANNEL_NAMES), device, 0,
                      msg.GetInt(ConfigSlot::NamesResult), PointerAt(msg, ConfigSlot::Buffer), 0, 0);
        break;
    case NOTE_CONFIG_SPARE:
        // No module sends it, so its event (4, 5) has no public name.
        RaiseHubEvent(m_parts.events, type, 5, device, msg.GetInt(Slot::Window), channel, 0, 0,
                      msg.GetInt(Slot::Stream));
        break;
    case NOTE_STREAM_VALUES_ASKED:
        RaiseHubEvent(m_parts.events, type, kind(PELK_EVENT_STREAM_VALUES_ASKED), device, channel,
                      msg.GetInt(ConfigSlot::AskedStream), msg.AreaAddress(ConfigSlot::Block), 0,
                      msg.GetInt(ConfigSlot::AskedResult));
        break;
    case NOTE_UPGRADE_PROGRESS:
        OnUpgradeStep(msg);
        break;
    case NOTE_DEVICE_LOGGED_OUT:
        // Posts a request rather than releasing anything here, and its posting result is not used.
        ReleaseDeviceConfig(device);
        break;
    default:
        break;
    }
    return 0;
}
