// How a playback or download ends: a complete one reports -1 once; one that fails (its file
// cannot be written, the connection is lost, the device ends it with an error) reports its
// reason, below -1, once, and a download's file keeps what arrived for the caller to keep
// or remove.
#include "CFakeQuorilDevice.h"
#include "CWireReader.h"
#include "QuorilTestSupport.h"
#include "QuorilWire.h"

#include <sys/resource.h>
#include <sys/socket.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <vector>

using namespace quoril::wire;

namespace {

constexpr uint32_t kAnnounced = 14161;
constexpr uint32_t kFirstPart = 8192;

enum class Ending { Complete, DeviceError, ConnectionLost };

// A device that announces kAnnounced bytes, sends the first kFirstPart of them and then
// ends as told: the rest and a clean end, an end with an error, or a closed connection.
CFakeQuorilDevice::Script Transfer(Ending ending)
{
    return [ending](CFakeQuorilDevice::Peer& peer) {
        if (!peer.Handshake())
            return;
        FrameHeader header;
        Bytes payload;
        while (peer.Read(header, payload)) {
            if (header.type == kKeepAlive) {
                peer.Write(BuildMessage(kKeepAlive | kReplyBit, header.sequence, CWireWriter().I32(0).Take()));
                continue;
            }
            if (header.type != kPlayByName)
                continue;
            const uint32_t id = CWireReader(payload).U32();
            peer.Write(
                BuildMessage(kPlayByName | kReplyBit, header.sequence, CWireWriter().I32(0).U32(kAnnounced).Take()));
            peer.Write(BuildMessage(kPlayData, 0, CWireWriter().U32(id).Raw(Bytes(kFirstPart, 'a')).Take()));
            switch (ending) {
            case Ending::Complete:
                peer.Write(
                    BuildMessage(kPlayData, 0, CWireWriter().U32(id).Raw(Bytes(kAnnounced - kFirstPart, 'b')).Take()));
                peer.Write(BuildMessage(kPlayEnd, 0, CWireWriter().U32(id).I32(0).Take()));
                break;
            case Ending::DeviceError:
                peer.Write(BuildMessage(kPlayEnd, 0, CWireWriter().U32(id).I32(QUORIL_ERR_DEVICE_FAILED).Take()));
                break;
            case Ending::ConnectionLost:
                shutdown(peer.fd, SHUT_RDWR);
                return;
            }
        }
    };
}

struct EndLog {
    CCallbackRecorder recorder;
    std::vector<int> ends; // every report that is not progress
    int lastTotal = 0;
    static void OnPos(int, int total, int done, void* user)
    {
        auto* log = static_cast<EndLog*>(user);
        log->recorder.Note([&] {
            log->lastTotal = total;
            if (done < 0)
                log->ends.push_back(done);
        });
    }
    static void OnData(int, int, const unsigned char*, int, void*) {}
};

// Files of this process may not grow past `bytes` while it lives; writes beyond fail
// (EFBIG) instead of raising SIGXFSZ.
class CFileSizeLimit
{
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool Active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

int Login(uint16_t port)
{
    EnsureQuorilInitialised();
    QuorilDeviceInfo info{};
    int error = 0;
    return Quoril_Login("127.0.0.1", port, "admin", "admin", &info, &error, 0);
}

} // namespace

TEST(QuorilTransferEnd, EveryWayADownloadEndsIsReportedOnceAndAFailureKeepsWhatArrived)
{
    const struct Case {
        const char* name;
        Ending ending;
        bool fileLimited;
        int end;         // the one end report
        qint64 fileSize; // what the file holds afterwards
    } cases[] = {
        {"complete", Ending::Complete, false, -1, kAnnounced},
        {"device ends with an error", Ending::DeviceError, false, QUORIL_ERR_DEVICE_FAILED, kFirstPart},
        {"connection lost", Ending::ConnectionLost, false, QUORIL_ERR_NOT_CONNECTED, kFirstPart},
        // As much as the file took before the limit.
        {"local file cannot be written", Ending::Complete, true, QUORIL_ERR_LOCAL_WRITE, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeQuorilDevice device(Transfer(c.ending));
        const int login = Login(device.Port());
        ASSERT_GT(login, 0);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("download.h264"));
        EndLog log;
        QuorilFileRecord record{};
        {
            std::unique_ptr<CFileSizeLimit> limit;
            if (c.fileLimited) {
                limit = std::make_unique<CFileSizeLimit>(4096);
                ASSERT_TRUE(limit->Active());
            }
            const int download =
                Quoril_GetFileByName(login, &record, path.toUtf8().constData(), &EndLog::OnPos, &log, nullptr);
            ASSERT_GT(download, 0);
            ASSERT_TRUE(log.recorder.WaitFor([&] { return !log.ends.empty(); }));
            Quoril_StopGetFile(download);
        }
        EXPECT_EQ(log.ends, std::vector<int>{c.end});
        EXPECT_EQ(log.lastTotal, static_cast<int>(kAnnounced));
        EXPECT_EQ(QFileInfo(path).size(), c.fileSize);
        Quoril_Logout(login);
    }
}

TEST(QuorilTransferEnd, PlaybackEndedByTheDeviceOrTheConnectionReportsTheFailure)
{
    const struct Case {
        const char* name;
        Ending ending;
        int end;
    } cases[] = {
        {"complete", Ending::Complete, -1},
        {"device ends with an error", Ending::DeviceError, QUORIL_ERR_DEVICE_FAILED},
        {"connection lost", Ending::ConnectionLost, QUORIL_ERR_NOT_CONNECTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeQuorilDevice device(Transfer(c.ending));
        const int login = Login(device.Port());
        ASSERT_GT(login, 0);
        EndLog log;
        QuorilFileRecord record{};
        const int play = Quoril_PlayBackByName(login, &record, &EndLog::OnPos, &EndLog::OnData, &log);
        ASSERT_GT(play, 0);
        ASSERT_TRUE(log.recorder.WaitFor([&] { return !log.ends.empty(); }));
        Quoril_StopPlayBack(play);
        EXPECT_EQ(log.ends, std::vector<int>{c.end});
        Quoril_Logout(login);
    }
}
