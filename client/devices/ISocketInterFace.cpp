/*
 * Builds and holds one connection per vendor slot, and gives connections their common base: a
 * table of stream callbacks and default answers for features an SDK lacks. A vendor code is turned
 * into a slot through the vendor table, and the slot is read and changed under the factory mutex.
 * Stream data takes a separate path: an SDK connection passes it to ForwardStreamData, which looks
 * up the handle's entry under the connection's own callback mutex and calls it unlocked. Data
 * arriving before its entry exists is kept only while a StreamStart lives, so that object must
 * enclose the SDK call and the storing of the entry.
 */
#include "devices/ISocketInterFace.h"

#include "devices/CDHConnect.h"
#include "devices/CHKConnect.h"
#include "devices/COnvifConnect.h"
#include "devices/CZeltConnect.h"

#include "devices/IDeviceRecords.h"

#include <array>
#include <utility>

namespace {

// The factory is locked: modules on different threads may ask for a vendor's connection
// for the first time at once, and two constructions would initialise the SDK twice.
QMutex g_factoryMutex;
// One slot per row of the vendor table, in its order.
std::array<std::unique_ptr<ISocketInterFace>, kPelkVendorCount> g_connections;

// The slot of a vendor code, or null for a code no row names.
std::unique_ptr<ISocketInterFace>* SlotOf(int vendor)
{
    // The row's distance from the start of the table is the slot index: a code found in the third
    // row gives slot 2, whatever its numeric value.
    const Pelk_VendorAbilities* row = Pelk_VendorOf(vendor);
    return row ? &g_connections[static_cast<std::size_t>(row - kPelkVendors)] : nullptr;
}

// A vendor that has a table row but no case here gets null. Its slot then stays empty, and the
// next request tries again.
std::unique_ptr<ISocketInterFace> MakeConnection(Pelk_VendorType vendor)
{
    switch (vendor) {
    case PELK_VENDOR_MAKER:
        return std::make_unique<CZeltConnect>();
    case PELK_VENDOR_ONVIF:
        return std::make_unique<COnvifConnect>();
    case PELK_VENDOR_HCNET:
        return std::make_unique<CHKConnect>();
    case PELK_VENDOR_DHNET:
        return std::make_unique<CDHConnect>();
    }
    return nullptr;
}

// Whether the vendor's connection may be deleted before the process ends.
bool Releasable(Pelk_VendorType vendor)
{
    // A vendor without a case here counts as not releasable, so its connection stays in the slot
    // until the process ends.
    switch (vendor) {
    case PELK_VENDOR_MAKER:
    case PELK_VENDOR_ONVIF:
    case PELK_VENDOR_DHNET:
        return true;
    case PELK_VENDOR_HCNET:
        // Its SDK is cleaned up only with the process.
        return false;
    }
    return false;
}

} // namespace

ISocketInterFace* ISocketInterFace::GetSocketInterFace(int /*deviceType*/, int vendor)
{
    std::unique_ptr<ISocketInterFace>* slot = SlotOf(vendor);
    if (!slot)
        return nullptr;
    QMutexLocker lock(&g_factoryMutex);
    // Construction runs with the factory mutex held. The mutex is not recursive, so a connection's
    // constructor must not ask the factory for any connection.
    if (!*slot)
        *slot = MakeConnection(static_cast<Pelk_VendorType>(vendor));
    // The slot keeps ownership. The pointer is good only until the vendor's connection is released
    // or replaced, so callers must not delete it.
    return slot->get();
}

ISocketInterFace* ISocketInterFace::ExistingSocketInterFace(int vendor)
{
    std::unique_ptr<ISocketInterFace>* slot = SlotOf(vendor);
    if (!slot)
        return nullptr;
    QMutexLocker lock(&g_factoryMutex);
    return slot->get();
}

void ISocketInterFace::ReleaseSocketInterFace(int /*deviceType*/, int vendor)
{
    std::unique_ptr<ISocketInterFace>* slot = SlotOf(vendor);
    if (!slot || !Releasable(static_cast<Pelk_VendorType>(vendor)))
        return;
    std::unique_ptr<ISocketInterFace> gone;
    {
        QMutexLocker lock(&g_factoryMutex);
        gone = std::move(*slot);
    }
    // Deleted outside the lock: the destructor joins SDK threads that may ask the factory.
}

void ISocketInterFace::InstallSocketInterFace(int vendor, std::unique_ptr<ISocketInterFace> connection)
{
    std::unique_ptr<ISocketInterFace>* slot = SlotOf(vendor);
    if (!slot)
        return;
    // Declared outside the locked block, so the old connection is destroyed after the mutex is
    // released, as on release. Releasable is not asked here: any vendor's connection can be
    // replaced.
    std::unique_ptr<ISocketInterFace> gone;
    {
        QMutexLocker lock(&g_factoryMutex);
        gone = std::exchange(*slot, std::move(connection));
    }
}

ISocketInterFace::~ISocketInterFace() = default;

bool ISocketInterFace::DeviceSupports(const IDeviceRecords* records, int deviceId, Feature feature)
{
    Pelk_DeviceInfo device;
    if (!records || !records->GetDeviceInfo(deviceId, device))
        return true;
    const Pelk_VendorAbilities* row = Pelk_VendorOf(device.Vendor);
    if (!row)
        return true;
    // With Move, command 13 (PtzMove) passes and command 14 (PtzPreset) is refused.
    switch (row->ptz) {
    case Pelk_PtzSupport::None:
        return false;
    case Pelk_PtzSupport::Move:
        return feature == Feature::PtzMove;
    case Pelk_PtzSupport::Complete:
        return true;
    }
    return true;
}

void ISocketInterFace::SetBasicAllowed(int, bool) {}

bool ISocketInterFace::StreamAudioPlayable(int) const
{
    return true;
}

int ISocketInterFace::StreamAudioFormat(int) const
{
    return PELK_AUDIO_FORMAT_UNNAMED;
}

int ISocketInterFace::SetHandleCallback(int handle, const StreamCallbackEntry& entry)
{
    QMutexLocker lock(&m_callbackMutex);
    // An existing entry for the handle is replaced. Early data kept for it is not delivered here
    // but with the handle's next data.
    m_callbacks[handle] = entry;
    return 0;
}

int ISocketInterFace::GetHandleCallback(int handle, StreamCallbackEntry& out) const
{
    QMutexLocker lock(&m_callbackMutex);
    const auto it = m_callbacks.find(handle);
    if (it == m_callbacks.end())
        return -1;
    out = it->second;
    return 0;
}

int ISocketInterFace::RemoveHandleCallback(int handle)
{
    QMutexLocker lock(&m_callbackMutex);
    // Dropped even when the handle has no entry, so a later stream given the same number does not
    // begin with old data.
    m_early.erase(handle);
    return m_callbacks.erase(handle) > 0 ? 0 : -1;
}

void ISocketInterFace::ForwardStreamData(int handle, int dataType, const unsigned char* data, int length)
{
    StreamCallbackEntry entry;
    EarlyData early;
    {
        QMutexLocker lock(&m_callbackMutex);
        const auto found = m_callbacks.find(handle);
        if (found == m_callbacks.end()) {
            if (m_startsUnderWay == 0 || !data || length <= 0)
                return;
            // A stream this slow to be claimed loses the rest until its entry is stored.
            EarlyData& kept = m_early[handle];
            // The limit counts per handle, and a piece that reaches exactly 4194304 bytes still
            // fits. The bytes are copied because they are used after this call has returned.
            if (kept.bytes + static_cast<size_t>(length) <= kEarlyBytes) {
                kept.pieces.emplace_back(dataType, std::vector<unsigned char>(data, data + length));
                kept.bytes += static_cast<size_t>(length);
            }
            return;
        }
        entry = found->second;
        const auto kept = m_early.find(handle);
        if (kept != m_early.end()) {
            // Taken out of the map under the lock, so the pieces are delivered once. The calls
            // below run unlocked, which lets a callback remove its own handle without deadlock.
            early = std::move(kept->second);
            m_early.erase(kept);
        }
    }
    // The entry is read again after each piece, so a callback replaced meanwhile receives the
    // pieces that follow, and then the current data.
    for (const auto& [type, bytes] : early.pieces) {
        if (entry.callback && entry.user)
            entry.callback(handle, type, bytes.data(), static_cast<int>(bytes.size()), entry.user);
        // A callback may end its stream: nothing more goes to it then.
        if (GetHandleCallback(handle, entry) != 0)
            return;
    }
    if (!entry.callback || !entry.user)
        return;
    entry.callback(handle, dataType, data, length, entry.user);
}

ISocketInterFace::StreamStart::StreamStart(ISocketInterFace& connection) : m_connection(connection)
{
    QMutexLocker lock(&m_connection.m_callbackMutex);
    ++m_connection.m_startsUnderWay;
}

ISocketInterFace::StreamStart::~StreamStart()
{
    QMutexLocker lock(&m_connection.m_callbackMutex);
    // With two starts under way, the first to end takes the count from 2 to 1 and leaves
    // everything: unclaimed data may belong to the other.
    if (--m_connection.m_startsUnderWay > 0)
        return;
    // If handles 5 and 9 have early data and only 5 has an entry, 9 is erased and 5 waits for its
    // next data.
    for (auto it = m_connection.m_early.begin(); it != m_connection.m_early.end();)
        it = m_connection.m_callbacks.count(it->first) ? std::next(it) : m_connection.m_early.erase(it);
}

// ---- what a connection without the feature answers

int ISocketInterFace::GetDevConfig(int, int, int, int, void*, int, int*, bool)
{
    // The buffer and the returned size are left unwritten, so callers must check the result before
    // reading either.
    return PELK_ERR_NOT_SUPPORTED;
}

int ISocketInterFace::SetDevConfig(int, int, int, int, const void*, int, bool)
{
    return PELK_ERR_NOT_SUPPORTED;
}

bool ISocketInterFace::ReservedOperation()
{
    return false;
}

bool ISocketInterFace::PTZControl(int, int, int, const PtzParams&, const void*, int, bool)
{
    return false;
}

int ISocketInterFace::StartTalk(int, const void*, TalkAudioCallback, void*)
{
    // Negative, so it cannot be taken for a talk handle.
    return PELK_ERR_NOT_SUPPORTED;
}

bool ISocketInterFace::StopTalk(int, int)
{
    return false;
}

int ISocketInterFace::SendTalkData(int, const char*, int)
{
    return PELK_ERR_NOT_SUPPORTED;
}

int ISocketInterFace::FindRecordFile(const RecordSearchRequest&, RecordSearchCallback, void*)
{
    // The search callback is not called, so the result code is the only sign that no search runs.
    return PELK_ERR_NOT_SUPPORTED;
}

int ISocketInterFace::PlayBackByRecordFile(int, int, const RecordFileItem*, PositionCallback, StreamDataCallback, void*,
                                           void*)
{
    return PELK_ERR_NOT_SUPPORTED;
}

int ISocketInterFace::DownLoadByTime(int, int, int, int, char*, int, const char*, PositionCallback, void*, void*)
{
    // Unlike the neighbouring operations this gives -1, so a test for the not-supported code does
    // not match here.
    return -1;
}

int ISocketInterFace::DownLoadByRecordFile(int, int, const RecordFileItem*, const char*, PositionCallback, void*)
{
    return PELK_ERR_NOT_SUPPORTED;
}

int ISocketInterFace::PlayBackByTime(int, int, int, int, PositionCallback, StreamDataCallback, void*, int)
{
    return PELK_ERR_NOT_SUPPORTED;
}

bool ISocketInterFace::PausePlayBack(int, int, int, bool)
{
    return false;
}

bool ISocketInterFace::StopPlayBack(int, int, int)
{
    return false;
}

bool ISocketInterFace::StopDownLoad(int, int, int)
{
    return false;
}

bool ISocketInterFace::SeekPlayBack(int, int, int, int, int)
{
    return false;
}

bool ISocketInterFace::FastPlayBack(int, int, int)
{
    return false;
}

bool ISocketInterFace::SlowPlayBack(int, int, int)
{
    return false;
}

bool ISocketInterFace::SearchDevice(Pelk_LanDeviceInfo*, int, int*, int)
{
    // Neither the records nor the count is written.
    return false;
}

bool ISocketInterFace::SearchDeviceAsync(Pelk_LanDeviceInfo*, int, int*, int, int)
{
    return false;
}

int ISocketInterFace::SyncDeviceTime(int)
{
    // Gives 0, which is neither the success code 1 nor the not-supported code.
    return 0;
}

int ISocketInterFace::ModifyDeviceIP(const LanIpChangeRequest&)
{
    return PELK_ERR_NOT_SUPPORTED;
}

bool ISocketInterFace::SetAlarmListen(int, bool)
{
    return false;
}

int ISocketInterFace::SendDevCommand(int, const void*, void*, int, int)
{
    return PELK_ERR_NOT_SUPPORTED;
}
