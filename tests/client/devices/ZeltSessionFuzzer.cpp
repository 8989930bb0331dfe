// Feeds arbitrary bytes from a device to a logged-in session of the maker's connection: pushes
// through the SDK's dispatch (alarms, stream and transfer data, stray replies), answers to a
// record search, a device-log page and configuration reads, and every alarm on through the
// login module's queue to the application.
//
// Input: records of a 16-bit little-endian length and that many bytes. The first record is
// pushed right after the login; then each request the client makes is answered with the next
// record (after a success result) and the record after it is pushed. Pushes go out as they
// are; bytes that do not make whole messages end the connection, so no input leaves the client
// waiting for the rest of a message. When the records run out the device hangs up.
#include "devices/CLoginDeviceMdl.h"
#include "exports/ClientLifecycle.h"
#include "devices/CZeltConnect.h"
#include "devices/ISocketInterFace.h"

#include "handles/CClientContext.h"
#include "api/PelkClient.h"

#include "CFakeQuorilDevice.h"
#include "CTempBaseFolder.h"
#include "Quoril.h"
#include "QuorilWire.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

using namespace quoril::wire;

namespace {

// The router's place: what the login module posts is taken and dropped.
class CDiscardingOwner : public CProcessBase
{
public:
    CDiscardingOwner() : CProcessBase(nullptr, true) {}
    int RouteMessage(const ModuleMessage&) override { return 0; }
    void Drain()
    {
        while (ProcessOneMessage() == 0) {}
    }
};

struct SearchDone {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    static void OnSearch(int, const RecordFileEntry* entries, int count, void* user)
    {
        auto* self = static_cast<SearchDone*>(user);
        // Touch what the connection handed over, so a bad entry shows under the sanitizers.
        volatile int sum = 0;
        for (int i = 0; i < count && entries; ++i)
            sum = sum + entries[i].recordType
                + static_cast<int>(strnlen(entries[i].fileName, sizeof entries[i].fileName));
        std::lock_guard<std::mutex> lock(self->mutex);
        if (count != 64)
            self->done = true;
        self->changed.notify_all();
    }
};

// Everything that lives for the whole run: a data folder, a user with one device, the login
// module (workers idle) listening to the maker's connection, and the device's listening port.
struct World {
    CTempBaseFolder base;
    CDiscardingOwner owner;
    std::unique_ptr<CLoginDeviceMdl> module;
    CZeltConnect* connection = nullptr;
    int deviceId = 0;
    int listener = -1;
    uint16_t port = 0;

    World()
    {
        connection = static_cast<CZeltConnect*>(ISocketInterFace::GetSocketInterFace(0, 0));
        module = std::make_unique<CLoginDeviceMdl>(&owner, LoginParts(), false);
        Pelk_Client_UserLogin("admin", "tovek", 0, nullptr);
        CClientContext::Existing()->WaitLoadAll(30000);
        deviceId = Pelk_Client_AddDeviceByIP("127.0.0.1", 34567, "admin", "admin", 0, "Fuzz", 0);

        listener = CFakeQuorilDevice::ListenOnLoopback(port);
        Quoril_SetConnectTime(5000, 1);
    }
};

World& TheWorld()
{
    static World* world = new World(); // lives until the process ends, as the fuzzer does
    return *world;
}

std::deque<Bytes> SplitRecords(const uint8_t* data, size_t size)
{
    std::deque<Bytes> records;
    size_t at = 0;
    while (size - at >= 2) {
        const size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
        records.emplace_back(data + at + 2, data + at + 2 + length);
        at += 2 + length;
    }
    return records;
}

// Sends the whole messages at the front of `bytes`; false when something else followed them.
bool PushWhole(CFakeQuorilDevice::Peer& peer, const Bytes& bytes)
{
    size_t whole = 0;
    FrameHeader header;
    while (bytes.size() - whole >= kHeaderSize && ParseHeader(bytes.data() + whole, kHeaderSize, header) == 0
           && header.length <= bytes.size() - whole - kHeaderSize)
        whole += kHeaderSize + header.length;
    peer.Write(bytes);
    return whole == bytes.size();
}

void ServeDevice(int fd, std::deque<Bytes> records)
{
    CFakeQuorilDevice::Peer peer{fd};
    if (!peer.Handshake(Bytes(sizeof(QuorilDeviceInfo), 0)))
        return;
    FrameHeader header;
    Bytes payload;
    while (peer.Read(header, payload)) {
        switch (header.type) {
        case kKeepAlive:
        case kLogout:
            peer.Write(BuildMessage(header.type | kReplyBit, header.sequence, CWireWriter().I32(0).Take()));
            if (header.type == kLogout)
                return;
            continue;
        case kAlarmListen:
            peer.Write(BuildMessage(header.type | kReplyBit, header.sequence, CWireWriter().I32(0).Take()));
            break;
        default:
            if (records.empty())
                return;
            peer.Write(BuildMessage(header.type | kReplyBit, header.sequence,
                                    CWireWriter().I32(0).Raw(records.front()).Take()));
            records.pop_front();
            break;
        }
        if (records.empty())
            return;
        const bool whole = PushWhole(peer, records.front());
        records.pop_front();
        if (!whole)
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = TheWorld();
    std::thread device([&world, records = SplitRecords(data, size)]() mutable {
        const int fd = accept(world.listener, nullptr, nullptr);
        if (fd < 0)
            return;
        ServeDevice(fd, std::move(records));
        shutdown(fd, SHUT_RDWR);
        close(fd);
    });

    QuorilDeviceInfo info{};
    int error = 0;
    const int login = Quoril_Login("127.0.0.1", world.port, "admin", "admin", &info, &error, 0);
    if (login > 0) {
        CClientContext::Existing()->ModifyDevice(world.deviceId,
                                                 [login](Pelk_DeviceInfo& d) { d.loginHandle = login; });
        world.connection->SetAlarmListen(login, true);

        SearchDone search;
        RecordSearchRequest request;
        request.loginHandle = login;
        request.begin = 1773446400;
        request.end = request.begin + 86400;
        request.filesPerRound = 64;
        world.connection->FindRecordFile(request, &SearchDone::OnSearch, &search);
        {
            std::unique_lock<std::mutex> lock(search.mutex);
            search.changed.wait_for(lock, std::chrono::seconds(60), [&] { return search.done; });
        }

        unsigned char query[72] = {};
        std::vector<unsigned char> page(CZeltConnect::kDeviceLogPageSize);
        world.connection->SendDevCommand(login, query, page.data(), static_cast<int>(page.size()), 0);
        std::vector<unsigned char> block(4096);
        int returned = 0;
        for (int command : {1042, 0xfffe})
            world.connection->GetDevConfig(login, 0, command, 0, block.data(), static_cast<int>(block.size()),
                                           &returned, false);

        world.connection->DisconnectDevice(login);
        CClientContext::Existing()->ModifyDevice(world.deviceId, [](Pelk_DeviceInfo& d) { d.loginHandle = 0; });
    }
    device.join();
    while (world.module->DispatchOneAlarm()) {}
    world.owner.Drain();
    return 0;
}
