// Vendor 3's SDK against devices whose every answer comes from the input. The input starts with
// a u16 length and that many bytes of LAN search answers: datagrams, each a kind byte and a
// blob, sent as an answer to the search (odd kinds) or as they are (even kinds). The rest is
// the script of a device (QuorilFuzzScript.h): the login's device information, a record list,
// the answers to a live stream, a playback, a download, an alarm subscription and their stops,
// and whatever the device pushes meanwhile (frames, playback data and ends, alarms, garbage).
// `--write-seeds=FOLDER` writes the seeds and ends.
#include "QuorilFuzzScript.h"
#include "dhnetsdk.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using quoril::wire::CWireWriter;

namespace {

// Running total of the bytes OnData reads, so that the reads have a used result. Being atomic, it
// can take additions from several threads at once.
std::atomic<uint32_t> g_sum{0};

// Reads every byte handed over, so that a short buffer shows.
void OnData(int, int, const unsigned char* data, int length, void*)
{
    // The bytes are added up locally, so the shared total is touched once per buffer. With a
    // length of zero or less, the data pointer is not read at all.
    uint32_t sum = 0;
    for (int i = 0; i < length; ++i)
        sum += data[i];
    g_sum += sum;
}

// Playback and download are given this as their position callback; the values passed to it are not
// checked.
void OnPos(int, int, int, void*) {}

// N is deduced from the array itself, so the search covers exactly the field and stops at its end.
// The callers fill their buffers with 0xA5 first, so a field that was never written aborts just
// like one written without its final zero.
template <size_t N>
void ExpectTerminated(const char (&text)[N])
{
    if (std::memchr(text, 0, N) == nullptr)
        std::abort();
}

constexpr DhTime kBegin{2026, 1, 2, 0, 0, 0};
constexpr DhTime kEnd{2026, 1, 2, 23, 59, 59};
constexpr int kFiles = 4;

// One hour of recording: hour 1 gives a name with 01.00.00-01.59.59 and the matching begin and
// end. The record is zeroed first because the seeds copy it as raw bytes, padding included.
QuorilFileRecord Record(int hour)
{
    QuorilFileRecord record;
    std::memset(&record, 0, sizeof record);
    record.channel = 0;
    record.fileSize = 4 << 20;
    std::snprintf(record.fileName, sizeof record.fileName,
                  "/mnt/dvr/2026-01-02/00/%02d.00.00-%02d.59.59[R][0@0][0].dav", hour, hour);
    record.begin = QuorilTime8{2026, 1, 2, 5, hour, 0, 0, 0};
    record.end = QuorilTime8{2026, 1, 2, 5, hour, 59, 59, 0};
    // The shift binds before the OR: the upper 32 bits hold 1 and the lower ones 4096 times the
    // hour, so hour 1 gives 4294971392.
    record.deviceValue = int64_t(1) << 32 | uint32_t(4096 * hour);
    return record;
}

// Answers one LAN search on a UDP port of 127.0.0.1 with the datagrams of `answers`.
class CSearchResponder
{
public:
    explicit CSearchResponder(CFuzzBytes answers) : m_answers(answers)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        // The port is left at zero, so the system picks a free one and getsockname reads it back.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        // Started last, when the socket is already bound: a search sent before the thread reaches
        // poll waits in the socket's queue.
        m_thread = std::thread([this] { Serve(); });
    }
    ~CSearchResponder()
    {
        // Joined before the socket is closed, since Serve still uses the descriptor. With no
        // search at all the join ends after the 500 ms poll limit.
        m_thread.join();
        ::close(m_fd);
    }
    CSearchResponder(const CSearchResponder&) = delete;
    CSearchResponder& operator=(const CSearchResponder&) = delete;

    int Port() const { return m_port; }

private:
    void Serve()
    {
        pollfd ready{m_fd, POLLIN, 0};
        unsigned char request[2048];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        quoril::wire::FrameHeader header;
        if (::poll(&ready, 1, 500) <= 0)
            return;
        const ssize_t got = ::recvfrom(m_fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &size);
        // The sign is tested before the cast, because -1 as a size_t would be a huge length. A
        // request whose header does not parse gets no answer.
        if (got <= 0
            || quoril::wire::ParseHeader(request, static_cast<size_t>(got), header, quoril::wire::kDhNetMagic) != 0)
            return;
        // One request gets all the datagrams. Kind 1 wraps its blob in a reply with the request's
        // sequence number, while kind 2 sends the blob bare, so the header is arbitrary too.
        while (!m_answers.Done()) {
            const uint8_t kind = m_answers.Byte();
            quoril::wire::Bytes datagram = m_answers.Blob();
            if (kind & 1)
                datagram = quoril::wire::BuildMessage(quoril::wire::kSearch | quoril::wire::kReplyBit, header.sequence,
                                                      datagram, quoril::wire::kDhNetMagic);
            ::sendto(m_fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
        }
    }

    CFuzzBytes m_answers;
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
};

DhLanRecord LanRecord(const char* address)
{
    DhLanRecord record;
    std::memset(&record, 0, sizeof record);
    std::snprintf(record.address, sizeof record.address, "%s", address);
    record.port = 37777;
    std::snprintf(record.mask, sizeof record.mask, "255.255.255.0");
    std::snprintf(record.gateway, sizeof record.gateway, "192.168.1.1");
    std::snprintf(record.mac, sizeof record.mac, "00:12:34:56:78:9a");
    std::snprintf(record.deviceType, sizeof record.deviceType, "DVR");
    return record;
}

// Each seed begins with the search answers as a blob, then the login answer, then turns in the
// order in which LLVMFuzzerTestOneInput makes its calls. Change that order and the turns no longer
// match their calls.
FuzzSeeds Seeds()
{
    using Push = CFuzzScriptWriter::Push;
    const Push key{kFuzzPushWithId, CWireWriter().I32(QUORIL_DATA_FRAME).Raw(FuzzFrame(true)).Take()};
    const Push delta{kFuzzPushWithId, CWireWriter().I32(QUORIL_DATA_FRAME).Raw(FuzzFrame(false)).Take()};
    const Push played{static_cast<uint8_t>(kFuzzPushWithId | 1), FuzzFrame(true)};
    const Push ended{static_cast<uint8_t>(kFuzzPushWithId | 2), CWireWriter().I32(0).Take()};
    QuorilAlarmMessage alarm;
    std::memset(&alarm, 0, sizeof alarm);
    alarm.state = 1;
    const Push alarmPush{3, CWireWriter().Raw(&alarm, sizeof alarm).Take()};
    const QuorilFileRecord first = Record(0);
    const QuorilFileRecord second = Record(1);
    // Login, record list, live stream (start, key frame, stop), playback (start, seek, stop),
    // download (start, stop), alarm subscription, logout.
    const DhLanRecord lanA = LanRecord("192.168.1.108");
    const DhLanRecord lanB = LanRecord("192.168.1.109");
    CFuzzScriptWriter lan;
    lan.Byte(1).Blob(FuzzAnswer(0, CWireWriter().Raw(&lanA, sizeof lanA).Take()));
    lan.Byte(1).Blob(FuzzAnswer(0, CWireWriter().Raw(&lanB, sizeof lanB).Take()));
    // An error answer after two good ones, so the seed covers both kinds in one search.
    lan.Byte(1).Blob(FuzzAnswer(QUORIL_ERR_DEVICE_FAILED));
    CFuzzScriptWriter all;
    all.Blob(lan.Bytes())
        .Blob(FuzzLoginAnswer(4))
        .Turn({}, FuzzAnswer(0, CWireWriter().U32(2).Raw(&first, sizeof first).Raw(&second, sizeof second).Take()))
        .Turn({}, FuzzAnswer(0), {key, delta})
        .Turn({delta}, FuzzAnswer(0))
        .Turn({}, FuzzAnswer(0))
        .Turn({}, FuzzAnswer(0, CWireWriter().U32(8 << 20).Text("00.00.00-00.59.59.dav").Take()), {played, played})
        .Turn({played}, FuzzAnswer(0))
        .Turn({}, FuzzAnswer(0))
        .Turn({}, FuzzAnswer(0, CWireWriter().U32(4 << 20).Take()), {played, ended})
        .Turn({}, FuzzAnswer(0))
        .Turn({}, FuzzAnswer(0), {alarmPush})
        .Turn({}, FuzzAnswer(0));
    // The script ends soon after the refused record list, so the later calls meet a device with
    // nothing left to say.
    CFuzzScriptWriter noFiles;
    noFiles.Blob({})
        .Blob(FuzzLoginAnswer(1))
        .Turn({}, FuzzAnswer(QUORIL_ERR_DEVICE_NO_RESOURCE))
        .Turn({}, FuzzAnswer(0));
    CFuzzScriptWriter refused;
    refused.Blob({}).Blob(FuzzAnswer(QUORIL_ERR_WRONG_PASSWORD));
    return {{"all", all.Bytes()}, {"no-files", noFiles.Bytes()}, {"refused", refused.Bytes()}};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    WriteFuzzSeedsWhenAsked(*argc, *argv, &Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process id keeps fuzzers running side by side from writing to the same file.
    static const std::string download = "/tmp/dhnetsdk_fuzz_" + std::to_string(::getpid()) + ".dav";
    CFuzzBytes lan(data, size);
    const uint16_t lanSize = lan.U16();
    // Clamped to the input: of 100 bytes, a length of 30 puts the script at 32, while a length of
    // 5000 puts it at 100 and leaves it empty.
    const size_t scriptAt = std::min(size, size_t(2) + lanSize);
    CFuzzBytes input(data + scriptAt, size - scriptAt);
    // The script is captured by reference, so `input` is declared before the device and outlives
    // it.
    CFakeQuorilDevice device([&input](CFakeQuorilDevice::Peer& peer) { PlayFuzzScript(peer, input); },
                             quoril::wire::kDhNetMagic);
    DH_Init(nullptr, nullptr);
    DH_SetConnectTime(2000, 1);
    DhNetParam network{};
    network.waitMs = 2000;
    DH_SetNetworkParam(&network);
    DhDeviceInfo info;
    std::memset(&info, 0xA5, sizeof info);
    int error = 0;
    const int login = DH_Login("127.0.0.1", device.Port(), "admin", "admin", &info, &error);
    if (login > 0) {
        ExpectTerminated(info.serialNumber);
        DhRecordFile files[kFiles];
        std::memset(files, 0xA5, sizeof files);
        // Success without a count set leaves -1, which aborts below. The range is checked before
        // the count is used as an index limit.
        int found = -1;
        if (DH_QueryRecordFile(login, 0, 0, &kBegin, &kEnd, nullptr, files, sizeof files, &found, 2000, 0)) {
            if (found < 0 || found > kFiles)
                std::abort();
            for (int i = 0; i < found; ++i)
                ExpectTerminated(files[i].fileName);
        }
        const int live = DH_RealPlay(login, 0, 0, DH_PLAY_MAIN_STREAM);
        if (live > 0)
            DH_SetRealDataCallback(live, &OnData, nullptr);
        // Asked for even when the live stream did not start.
        DH_MakeKeyFrame(login, 0, 0);
        if (live > 0)
            DH_StopRealPlay(live);
        const int playback = DH_PlayBackByTime(login, 0, &kBegin, &kEnd, nullptr, &OnPos, nullptr, &OnData, nullptr);
        if (playback > 0) {
            DH_SeekPlayBack(playback, 500, 0);
            DH_StopPlayBack(playback);
        }
        // Built by hand rather than taken from the query, so the download is tried even when no
        // file was found.
        DhRecordFile file;
        std::memset(&file, 0, sizeof file);
        file.begin = kBegin;
        file.end = kEnd;
        const int saving = DH_DownloadByRecordFile(login, &file, download.c_str(), &OnPos, nullptr);
        if (saving > 0)
            DH_StopDownload(saving);
        // No separate call ends the subscription: the logout comes while it is still in place.
        DH_StartListen(login);
        DH_Logout(login);
    }
    {
        // Runs whether or not the login succeeded. The bytes between the length and the script go
        // to the responder; an input of one byte gives it none.
        CSearchResponder responder(CFuzzBytes(data + std::min(size, size_t(2)), scriptAt - std::min(size, size_t(2))));
        DH_SetSearchTarget("127.0.0.1", responder.Port());
        DhLanRecord records[kFiles];
        std::memset(records, 0xA5, sizeof records);
        int returned = -1;
        if (DH_SearchDevices(reinterpret_cast<char*>(records), sizeof records, &returned, 5, 0)) {
            // The count is in bytes, so it must be a whole number of records and fit the array.
            if (returned < 0 || returned > int(sizeof records) || returned % int(sizeof(DhLanRecord)) != 0)
                std::abort();
            for (int i = 0; i < returned / int(sizeof(DhLanRecord)); ++i) {
                ExpectTerminated(records[i].address);
                ExpectTerminated(records[i].mac);
                ExpectTerminated(records[i].deviceType);
            }
        }
    }
    DH_Cleanup();
    // Leaves no file behind for the next input; the result is ignored, as there may be no file.
    std::remove(download.c_str());
    return 0;
}
