// Record searches against a device that answers badly: one that hands back full rounds that
// never move forward, and one that never runs out of files. Both searches must end.
#include "devices/CZeltConnect.h"

#include "CTempBaseFolder.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "Quoril.h"
#include "QuorilWire.h"

#include <gtest/gtest.h>

#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

using namespace quoril::wire;

namespace {

// A device on a loopback port that lets everyone in, answers every file search with what
// `files` makes of the request number, and every other request with success.
class CScriptedDevice {
public:
    using Files = std::function<std::vector<QuorilFileRecord>(int request)>;

    explicit CScriptedDevice(Files files) : m_files(std::move(files))
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 1);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CScriptedDevice()
    {
        m_done = true;
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        const int fd = m_fd.exchange(-1);
        if (fd >= 0)
            shutdown(fd, SHUT_RDWR);
        m_thread.join();
    }
    uint16_t Port() const { return m_port; }
    int Searches() const { return m_searches.load(); }

private:
    bool ReadAll(int fd, unsigned char* at, size_t size)
    {
        while (size > 0) {
            const ssize_t got = recv(fd, at, size, 0);
            if (got <= 0)
                return false;
            at += got;
            size -= static_cast<size_t>(got);
        }
        return true;
    }
    bool Read(int fd, FrameHeader& header, Bytes& payload)
    {
        unsigned char head[kHeaderSize];
        if (!ReadAll(fd, head, sizeof head) || ParseHeader(head, sizeof head, header) != 0)
            return false;
        payload.resize(header.length);
        return header.length == 0 || ReadAll(fd, payload.data(), payload.size());
    }
    void Write(int fd, const Bytes& bytes) { (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    void Serve()
    {
        const int fd = accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            return;
        m_fd = fd;
        FrameHeader header;
        Bytes payload;
        if (Read(fd, header, payload) && header.type == kHello) {
            Write(fd, BuildMessage(kChallenge, 0, Bytes(kNonceSize, 1)));
            if (Read(fd, header, payload) && header.type == kAuth) {
                QuorilDeviceInfo info {};
                info.analogChannels = 1;
                Write(fd, BuildMessage(kAuth | kReplyBit, header.sequence, CWireWriter().I32(0).Raw(&info, sizeof info).Take()));
                while (!m_done && Read(fd, header, payload)) {
                    if (header.type == kFindFile) {
                        const auto files = m_files(m_searches.fetch_add(1));
                        CWireWriter reply;
                        reply.I32(0).U32(static_cast<uint32_t>(files.size()));
                        for (const QuorilFileRecord& file : files)
                            reply.Raw(&file, sizeof file);
                        Write(fd, BuildMessage(kFindFile | kReplyBit, header.sequence, reply.Take()));
                    } else {
                        Write(fd, BuildMessage(header.type | kReplyBit, header.sequence, CWireWriter().I32(0).Take()));
                    }
                }
            }
        }
        if (m_fd.exchange(-1) >= 0)
            close(fd);
    }

    Files m_files;
    int m_listener = -1;
    std::atomic<int> m_fd{-1};
    uint16_t m_port = 0;
    std::atomic<bool> m_done{false};
    std::atomic<int> m_searches{0};
    std::thread m_thread;
};

// 64 files that all end `endSecond` seconds after 2026-03-14 08:00:00.
std::vector<QuorilFileRecord> FullRound(int endSecond)
{
    std::vector<QuorilFileRecord> files(64);
    for (QuorilFileRecord& file : files) {
        std::strcpy(file.fileName, "08.00.00[R].h264");
        file.begin = QuorilTime8 {2026, 3, 14, 6, 8, 0, 0, 0};
        file.end = QuorilTime8 {2026, 3, 14, 6, 8, endSecond / 60, endSecond % 60, 0};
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

class ZeltConnectMisbehavingPeer : public ::testing::Test {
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
