// Record searches against a device that answers badly: one that hands back full rounds that
// never move forward, and one that never runs out of files. Both searches must end.
#include "devices/CZeltConnect.h"

#include "CFakeQuorilDevice.h"
#include "CTempBaseFolder.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "Quoril.h"
#include "QuorilWire.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

using namespace quoril::wire;

namespace {

// A device on a loopback port that lets everyone in, answers every file search with what
// `files` makes of the request number, and every other request with success.
class CScriptedDevice
{
public:
    using Files = std::function<std::vector<QuorilFileRecord>(int request)>;

    explicit CScriptedDevice(Files files)
        : m_device([this, files](CFakeQuorilDevice::Peer& peer) { Serve(peer, files); })
    {
    }
    uint16_t Port() const { return m_device.Port(); }
    int Searches() const { return m_searches.load(); }

private:
    void Serve(CFakeQuorilDevice::Peer& peer, const Files& files)
    {
        QuorilDeviceInfo info{};
        info.analogChannels = 1;
        const auto* bytes = reinterpret_cast<const unsigned char*>(&info);
        if (!peer.Handshake(Bytes(bytes, bytes + sizeof info)))
            return;
        FrameHeader header;
        Bytes payload;
        while (peer.Read(header, payload)) {
            if (header.type == kFindFile) {
                const auto found = files(m_searches.fetch_add(1));
                CWireWriter reply;
                reply.I32(0).U32(static_cast<uint32_t>(found.size()));
                for (const QuorilFileRecord& file : found)
                    reply.Raw(&file, sizeof file);
                peer.Write(BuildMessage(kFindFile | kReplyBit, header.sequence, reply.Take()));
            } else {
                peer.Write(BuildMessage(header.type | kReplyBit, header.sequence, CWireWriter().I32(0).Take()));
            }
        }
    }

    std::atomic<int> m_searches{0};
    CFakeQuorilDevice m_device; // last: its thread runs Serve until the device goes away
};

// 64 files that all end `endSecond` seconds after 2026-03-14 08:00:00.
std::vector<QuorilFileRecord> FullRound(int endSecond)
{
    std::vector<QuorilFileRecord> files(64);
    for (QuorilFileRecord& file : files) {
        std::strcpy(file.fileName, "08.00.00[R].h264");
        file.begin = QuorilTime8{2026, 3, 14, 6, 8, 0, 0, 0};
        file.end = QuorilTime8{2026, 3, 14, 6, 8, endSecond / 60, endSecond % 60, 0};
    }
    return files;
}

struct Answers {
    std::atomic<int> calls{0};
    std::atomic<int> files{0};
    static void OnSearch(int, const RecordFileEntry*, int count, void* user)
    {
        auto* a = static_cast<Answers*>(user);
        a->files += count > 0 ? count : 0;
        ++a->calls;
    }
};

class ZeltConnectMisbehavingPeer : public ::testing::Test
{
protected:
    int Login(CZeltConnect& connection, uint16_t port)
    {
        Pelk_DeviceInfo in;
        std::strcpy(in.Address, "127.0.0.1");
        in.Port = port;
        Pelk_DeviceInfo out = in;
        return connection.ConnectDevice(in, out);
    }
    // Waits (bounded) until the connection's searches have ended.
    static bool SearchesEnd(CZeltConnect& connection)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (connection.RunningSearches() > 0 && std::chrono::steady_clock::now() < limit)
            QThread::msleep(10);
        return connection.RunningSearches() == 0;
    }
    static RecordSearchRequest Request(int login)
    {
        RecordSearchRequest request;
        request.loginHandle = login;
        request.begin = static_cast<int32_t>(QDateTime(QDate(2026, 3, 14), QTime(8, 0, 10)).toSecsSinceEpoch());
        request.end = request.begin + 86400;
        request.filesPerRound = 64;
        return request;
    }

    CTempBaseFolder m_base;
};

} // namespace

TEST_F(ZeltConnectMisbehavingPeer, FullRoundsThatDoNotMoveForwardEndTheSearch)
{
    // Every round ends at 08:00:05, before the searched span even begins.
    CScriptedDevice device([](int) { return FullRound(5); });
    CZeltConnect connection;
    const int login = Login(connection, device.Port());
    ASSERT_GT(login, 0);
    Answers answers;
    connection.FindRecordFile(Request(login), &Answers::OnSearch, &answers);
    ASSERT_TRUE(SearchesEnd(connection));
    EXPECT_EQ(device.Searches(), 1);
    EXPECT_EQ(answers.calls.load(), 1);
    EXPECT_EQ(answers.files.load(), 64);
    connection.DisconnectDevice(login);
}

TEST_F(ZeltConnectMisbehavingPeer, ADeviceThatNeverRunsOutOfFilesIsAskedABoundedNumberOfRounds)
{
    // Each round ends one second later than the one before: forward, but without end.
    CScriptedDevice device([](int request) { return FullRound(11 + request); });
    CZeltConnect connection;
    const int login = Login(connection, device.Port());
    ASSERT_GT(login, 0);
    Answers answers;
    connection.FindRecordFile(Request(login), &Answers::OnSearch, &answers);
    ASSERT_TRUE(SearchesEnd(connection));
    EXPECT_EQ(device.Searches(), CZeltConnect::kMaxSearchRounds);
    EXPECT_EQ(answers.calls.load(), CZeltConnect::kMaxSearchRounds);
    connection.DisconnectDevice(login);
}
