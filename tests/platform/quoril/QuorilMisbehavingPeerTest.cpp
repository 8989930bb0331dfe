// A peer that speaks the protocol badly: every damaged answer must end in an error code,
// never in a crash, a hang or a buffer overrun (the ASan build runs these too).
#include "CFakeQuorilDevice.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "QuorilTestSupport.h"
#include "QuorilWire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace quoril::wire;

namespace {

// Logs in to a fake device on this machine and returns the handle, or 0 with the code in error.
// The password is the text that the stray push test looks for in what the peer receives. A caller
// that gets a handle has to log it out.
int Login(uint16_t port, int& error)
{
    EnsureQuorilInitialised();
    QuorilDeviceInfo info{};
    return Quoril_Login("127.0.0.1", port, "admin", "secret-password", &info, &error, 0);
}

// A script that logs in, then answers the first request with `reply(sequence)`.
CFakeQuorilDevice::Script AnswerWith(std::function<Bytes(uint32_t sequence)> reply)
{
    // The reply function is captured by value because the script runs after AnswerWith has
    // returned.
    return [reply](CFakeQuorilDevice::Peer& peer) {
        if (!peer.Handshake())
            return;
        FrameHeader header;
        Bytes payload;
        while (peer.Read(header, payload)) {
            // A keep-alive may come before the request. Answering it would spend the only reply on
            // the wrong message.
            if (header.type == kKeepAlive)
                continue;
            // The request's sequence number goes into the reply so that the client can match the
            // two; only the content is meant to be damaged.
            peer.Write(reply(header.sequence));
            return;
        }
    };
}

Bytes Reply(uint16_t type, uint32_t sequence, const Bytes& payload)
{
    // The reply bit on top of the request's type is what marks a message as an answer.
    return BuildMessage(type | kReplyBit, sequence, payload);
}

} // namespace

// Each case answers one request for a 64 byte block with a single bad reply. Damage to the
// framing, such as a wrong magic, loses the connection, because the start of the next message can
// no longer be found. Damage inside a well framed message is a protocol error, and a proper
// negative result comes back as the device's error.
TEST(QuorilMisbehavingPeer, DamagedConfigurationRepliesGiveErrors)
{
    struct Case {
        const char* name;
        std::function<Bytes(uint32_t)> reply;
        int expected;
    };
    const Case cases[] = {
        {"bad magic", [](uint32_t) { return Bytes(kHeaderSize + 4, 0xAB); }, QUORIL_ERR_NOT_CONNECTED},
        {"length above the cap",
         [](uint32_t sequence) {
             Bytes out;
             // Only the header is sent, one byte over the cap. Expecting a lost connection and not
             // a timeout shows that the length is judged before any payload is waited for.
             AppendHeader(out, kConfigGet | kReplyBit, sequence, kMaxPayload + 1);
             return out;
         },
         QUORIL_ERR_NOT_CONNECTED},
        {"cut short",
         [](uint32_t sequence) {
             Bytes out;
             AppendHeader(out, kConfigGet | kReplyBit, sequence, 100);
             // The header promises 100 bytes and 10 follow, so the client is left waiting for the
             // other 90.
             out.resize(out.size() + 10);
             return out;
         },
         QUORIL_ERR_TIMEOUT},
        {"no room for the result",
         [](uint32_t s) {
             // Two bytes cannot hold the 32 bit result that starts a reply.
             return Reply(kConfigGet, s, Bytes{1, 2});
         },
         QUORIL_ERR_PROTOCOL},
        {"positive result", [](uint32_t s) { return Reply(kConfigGet, s, CWireWriter().I32(5).Take()); },
         QUORIL_ERR_PROTOCOL},
        {"block larger than asked",
         [](uint32_t s) { return Reply(kConfigGet, s, CWireWriter().I32(0).Raw(Bytes(65, 7)).Take()); },
         QUORIL_ERR_PROTOCOL},
        {"device error", [](uint32_t s) { return Reply(kConfigGet, s, CWireWriter().I32(-11300).Take()); },
         QUORIL_ERR_NO_RIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own device, as the script answers only once and some replies cost the
        // connection.
        CFakeQuorilDevice device(AnswerWith(c.reply));
        int error = 0;
        const int login = Login(device.Port(), error);
        ASSERT_GT(login, 0) << error;
        // The reply with the larger block carries 65 bytes, one more than fits here, so copying it
        // unchecked would overrun this array.
        unsigned char block[64];
        // Starts at -1 so that the 0 expected below proves that the call sets it on failure too.
        int returned = -1;
        // A reply cut short never completes; every other one comes at once.
        const int waitMs = c.expected == QUORIL_ERR_TIMEOUT ? 1500 : 30000;
        EXPECT_EQ(Quoril_GetDevConfig(login, 1, 0, block, sizeof block, &returned, waitMs), c.expected);
        EXPECT_EQ(returned, 0);
        // The result is not checked, since in some cases the connection is already gone.
        Quoril_Logout(login);
    }
}

// The record count in a search reply has to agree with the bytes behind it and with the room in
// the caller's buffer. Every mismatch must give a protocol error and a found count of 0, not a
// partial result.
TEST(QuorilMisbehavingPeer, DamagedSearchRepliesGiveErrors)
{
    struct Case {
        const char* name;
        Bytes fields;
    };
    // The buffer below has room for 64 records, so 65 is the first count too many. The huge count
    // would read as -1 if it were taken as signed.
    const Case cases[] = {
        {"more records than asked for", CWireWriter().U32(65).Raw(Bytes(65 * sizeof(QuorilFileRecord), 0)).Take()},
        {"count above what follows", CWireWriter().U32(3).Raw(Bytes(2 * sizeof(QuorilFileRecord), 0)).Take()},
        {"bytes beyond the count", CWireWriter().U32(1).Raw(Bytes(sizeof(QuorilFileRecord) + 5, 0)).Take()},
        {"huge count", CWireWriter().U32(0xFFFFFFFF).Take()},
        {"no count", Bytes{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes fields = c.fields;
        // A result of 0 goes in front of the fields, so the client takes the reply as a success
        // and has to find the damage in the search part itself.
        CFakeQuorilDevice device(
            AnswerWith([fields](uint32_t s) { return Reply(kFindFile, s, CWireWriter().I32(0).Raw(fields).Take()); }));
        int error = 0;
        const int login = Login(device.Port(), error);
        ASSERT_GT(login, 0);
        QuorilTimeCondition condition{};
        std::vector<QuorilFileRecord> records(64);
        int found = -1;
        EXPECT_EQ(Quoril_FindFile(login, &condition, records.data(), 64 * sizeof(QuorilFileRecord), &found, 30000),
                  QUORIL_ERR_PROTOCOL);
        EXPECT_EQ(found, 0);
        Quoril_Logout(login);
    }
}

TEST(QuorilMisbehavingPeer, DamagedDeviceLogPagesGiveErrors)
{
    // The first page has one entry too many: 128 entries of 160 bytes and 4 bytes more make the
    // 20484 of the page buffer below, and 129 do not fit. The second announces two entries but
    // carries one.
    const Bytes fields[] = {
        CWireWriter().U32(129).Raw(Bytes(129 * 160, 0)).Take(),
        CWireWriter().U32(2).Raw(Bytes(160, 0)).Take(),
    };
    for (const Bytes& body : fields) {
        CFakeQuorilDevice device(
            AnswerWith([body](uint32_t s) { return Reply(kDeviceLog, s, CWireWriter().I32(0).Raw(body).Take()); }));
        int error = 0;
        const int login = Login(device.Port(), error);
        ASSERT_GT(login, 0);
        unsigned char query[72] = {};
        std::vector<unsigned char> page(20484);
        EXPECT_EQ(Quoril_FindDeviceLog(login, query, page.data(), static_cast<int>(page.size()), 30000),
                  QUORIL_ERR_PROTOCOL);
        Quoril_Logout(login);
    }
}

// A good login runs hello, challenge, authentication, then a reply with result and device
// information. Each script breaks one of these steps, and the login must return 0 with a code that
// tells a bad message from a closed connection.
TEST(QuorilMisbehavingPeer, DamagedHandshakesFailTheLogin)
{
    struct Case {
        const char* name;
        CFakeQuorilDevice::Script script;
        int expected;
    };
    // Reads the client's hello, which comes first, and tells whether it arrived. The scripts copy
    // this lambda, as they run on their own later.
    auto readHello = [](CFakeQuorilDevice::Peer& peer) {
        FrameHeader header;
        Bytes payload;
        return peer.Read(header, payload);
    };
    const Case cases[] = {
        {"short nonce",
         [=](CFakeQuorilDevice::Peer& peer) {
             // The nonce is 8 bytes long instead of kNonceSize, while the message type is right.
             if (readHello(peer))
                 peer.Write(BuildMessage(kChallenge, 0, Bytes(8, 1)));
         },
         QUORIL_ERR_PROTOCOL},
        {"wrong message instead of the challenge",
         [=](CFakeQuorilDevice::Peer& peer) {
             // The payload has the right size for a nonce, so only the message type can give it
             // away.
             if (readHello(peer))
                 peer.Write(BuildMessage(kAlarm, 0, Bytes(kNonceSize, 1)));
         },
         QUORIL_ERR_PROTOCOL},
        {"garbage",
         [=](CFakeQuorilDevice::Peer& peer) {
             // The same kind of bad framing loses the connection after login, but during the
             // handshake it counts as a protocol error.
             if (readHello(peer))
                 peer.Write(Bytes(64, 0x5A));
         },
         QUORIL_ERR_PROTOCOL},
        {"closed after hello",
         [=](CFakeQuorilDevice::Peer& peer) {
             readHello(peer);
             // Ends the connection in both directions but leaves the descriptor open.
             shutdown(peer.fd, SHUT_RDWR);
         },
         QUORIL_ERR_NOT_CONNECTED},
        {"device information cut short",
         [=](CFakeQuorilDevice::Peer& peer) {
             FrameHeader header;
             Bytes payload;
             if (!readHello(peer))
                 return;
             peer.Write(BuildMessage(kChallenge, 0, Bytes(kNonceSize, 1)));
             // The result says success, yet the information after it has only 100 bytes. The login
             // must not succeed on the result alone.
             if (peer.Read(header, payload))
                 peer.Write(Reply(kAuth, header.sequence, CWireWriter().I32(0).Raw(Bytes(100, 0)).Take()));
         },
         QUORIL_ERR_PROTOCOL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeQuorilDevice device(c.script);
        int error = 0;
        EXPECT_EQ(Login(device.Port(), error), 0);
        EXPECT_EQ(error, c.expected);
    }
}

TEST(QuorilMisbehavingPeer, StrayPushesAreIgnoredAndThePasswordNeverTravels)
{
    // Atomic because the fake device's script writes it while the test body reads it.
    std::atomic<bool> passwordSeen{false};
    // The handshake is written out here instead of using peer.Handshake(), so that the payloads of
    // the hello and the authentication can be searched for the password.
    CFakeQuorilDevice device([&](CFakeQuorilDevice::Peer& peer) {
        FrameHeader header;
        Bytes payload;
        if (!peer.Read(header, payload))
            return;
        const std::string secret = "secret-password";
        auto contains = [&](const Bytes& bytes) {
            return std::search(bytes.begin(), bytes.end(), secret.begin(), secret.end()) != bytes.end();
        };
        // Keeps an earlier hit, so a later payload without the password cannot clear it.
        passwordSeen = passwordSeen || contains(payload);
        peer.Write(BuildMessage(kChallenge, 0, Bytes(kNonceSize, 1)));
        if (!peer.Read(header, payload))
            return;
        passwordSeen = passwordSeen || contains(payload);
        peer.Write(Reply(kAuth, header.sequence, CWireWriter().I32(0).Raw(Bytes(sizeof(QuorilDeviceInfo), 0)).Take()));
        while (peer.Read(header, payload)) {
            if (header.type == kAlarmListen) {
                // The listen request is answered first, so the client is listening for alarms when
                // the stray messages arrive.
                peer.Write(Reply(kAlarmListen, header.sequence, CWireWriter().I32(0).Take()));
                // Pushes nobody asked for: a short alarm, data for unknown streams, an
                // unknown type, and a reply to a request never made.
                peer.Write(BuildMessage(kAlarm, 0, Bytes(10, 1)));
                peer.Write(BuildMessage(kStreamData, 0, CWireWriter().U32(12345).I32(0).Raw(Bytes(100, 2)).Take()));
                // Three bytes are too few even for the stream number that starts such a message.
                peer.Write(BuildMessage(kStreamData, 0, Bytes(3, 0)));
                peer.Write(BuildMessage(kPlayEnd, 0, Bytes{}));
                peer.Write(BuildMessage(999, 0, Bytes(5, 0)));
                peer.Write(Reply(kConfigGet, 4242, CWireWriter().I32(0).Take()));
            }
            // This reply travels behind the stray messages on the same connection. When
            // Quoril_MakeKeyFrame succeeds, the client must have read past all of them and still
            // be connected.
            if (header.type == kKeyFrame) {
                peer.Write(Reply(kKeyFrame, header.sequence, CWireWriter().I32(0).Take()));
                return;
            }
        }
    });
    int error = 0;
    const int login = Login(device.Port(), error);
    ASSERT_GT(login, 0);
    ASSERT_EQ(Quoril_StartAlarmListen(login), 1);
    EXPECT_EQ(Quoril_MakeKeyFrame(login, 0, 0), 1);
    EXPECT_FALSE(passwordSeen);
    Quoril_Logout(login);
}

TEST(QuorilMisbehavingPeer, DeviceThatFallsSilentIsLostAfterItsKeepAlives)
{
    CFakeQuorilDevice device([](CFakeQuorilDevice::Peer& peer) {
        // Logs in, then reads (so nothing blocks) but never answers again.
        if (!peer.Handshake())
            return;
        FrameHeader header;
        Bytes payload;
        // Reading on keeps the connection open, so only the missing answers can tell the client
        // that the device is gone.
        while (peer.Read(header, payload)) {}
    });
    int error = 0;
    const int login = Login(device.Port(), error);
    ASSERT_GT(login, 0);
    // Three keep-alive periods without a word.
    EXPECT_TRUE(DisconnectLog::Instance().WaitFor(login));
    // The handle still exists but its connection is lost, so a call on it must say so.
    EXPECT_EQ(Quoril_MakeKeyFrame(login, 0, 0), QUORIL_ERR_NOT_CONNECTED);
    Quoril_Logout(login);
}

// A device may put the whole recording on the line right behind the reply that announces its
// size: every progress report must already carry that size, and the file must hold it all.
TEST(QuorilMisbehavingPeer, DownloadSentInOneBurstWithItsReplyIsWhole)
{
    constexpr uint32_t kChunk = 100;
    constexpr uint32_t kChunks = 3;
    CFakeQuorilDevice device([](CFakeQuorilDevice::Peer& peer) {
        if (!peer.Handshake())
            return;
        FrameHeader header;
        Bytes payload;
        while (peer.Read(header, payload)) {
            if (header.type != kPlayByName)
                continue;
            CWireReader request(payload);
            // The client chooses this number in its request; the data and end messages have to
            // carry it to reach the right download.
            const uint32_t id = request.U32();
            // The reply announces 3 * 100 = 300 bytes. Data and end are appended to it and go out
            // in one write, so the client can receive everything before it has dealt with the
            // reply.
            Bytes burst = Reply(kPlayByName, header.sequence, CWireWriter().I32(0).U32(kChunk * kChunks).Take());
            for (uint32_t i = 0; i < kChunks; ++i) {
                // Each piece has its own letter, so a lost, repeated or swapped piece shows in the
                // file.
                const Bytes data = BuildMessage(kPlayData, 0, CWireWriter().U32(id).Raw(Bytes(kChunk, 'a' + i)).Take());
                burst.insert(burst.end(), data.begin(), data.end());
            }
            const Bytes end = BuildMessage(kPlayEnd, 0, CWireWriter().U32(id).I32(0).Take());
            burst.insert(burst.end(), end.begin(), end.end());
            peer.Write(burst);
            return;
        }
    });
    int error = 0;
    const int login = Login(device.Port(), error);
    ASSERT_GT(login, 0) << error;

    // Collects the progress reports under a mutex, as they can come while the test body waits. A
    // done value of -1 marks the end and carries no progress, so its total is left out.
    struct Progress {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<int> totals;
        bool finished = false;
        static void OnPos(int, int total, int done, void* user)
        {
            auto* self = static_cast<Progress*>(user);
            std::lock_guard<std::mutex> lock(self->mutex);
            if (done == -1)
                self->finished = true;
            else
                self->totals.push_back(total);
            self->changed.notify_all();
        }
    } progress;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("burst.h264"));
    QuorilFileRecord record{};
    const int download =
        Quoril_GetFileByName(login, &record, path.toUtf8().constData(), &Progress::OnPos, &progress, nullptr);
    ASSERT_GT(download, 0);
    {
        std::unique_lock<std::mutex> lock(progress.mutex);
        ASSERT_TRUE(progress.changed.wait_for(lock, std::chrono::seconds(20), [&] { return progress.finished; }));
        // One report for each of the three pieces, and 300 as the total in every one. A report
        // made before the size was known would show a different total.
        EXPECT_EQ(progress.totals, std::vector<int>(kChunks, static_cast<int>(kChunk * kChunks)));
    }
    EXPECT_EQ(Quoril_StopGetFile(download), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Also proves that the pieces were written in the order they were sent.
    EXPECT_EQ(file.readAll(), QByteArray(kChunk, 'a') + QByteArray(kChunk, 'b') + QByteArray(kChunk, 'c'));
    Quoril_Logout(login);
}
