/*
 * Asks devices over UDP and gathers their replies until a deadline. Each call uses its own socket
 * and a fresh sequence number, and ReceiveReply drops whatever does not match that number and the
 * expected type. Search builds on SearchAnswers, turning raw answers into records and dropping
 * repeats. ChangeNetConfig takes two rounds: it asks the targets for a nonce, then sends the
 * proven change to the device that replied first.
 */
#include "CQuorilLanSearch.h"

#include "CQuorilSocket.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "QuorilWire.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <set>

namespace quoril {

using namespace wire;
using Clock = std::chrono::steady_clock;

namespace {

// Takes numeric IPv4 addresses only, no host names. The cast cuts the port to 16 bits, so 65537
// would become 1; the range check on the uncut value rejects it. `out` is written even when the
// result is false.
bool ToAddress(const std::string& text, int port, sockaddr_in& out)
{
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<uint16_t>(port));
    return port > 0 && port <= 65535 && inet_pton(AF_INET, text.c_str(), &out.sin_addr) == 1;
}

// True means the whole datagram was handed to the network stack, not that it arrived.
bool SendTo(CQuorilSocket& socket, const sockaddr_in& to, const Bytes& message)
{
    return sendto(socket.Fd(), message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to)
        == static_cast<ssize_t>(message.size());
}

// Waits for a reply of `type` to `sequence`; its payload after the result goes to `fields`.
// 0 and the device's result in `result`, or QUORIL_ERR_TIMEOUT.
int ReceiveReply(CQuorilSocket& socket, uint16_t type, uint32_t sequence, Clock::time_point deadline, int32_t& result,
                 Bytes& fields, sockaddr_in* from, uint32_t magic = kMagic)
{
    unsigned char datagram[kMaxDatagram];
    while (true) {
        // The time left is worked out anew each round, so unrelated datagrams cannot prolong the
        // wait.
        const int ready = socket.WaitReadable(CQuorilSocket::MillisecondsLeft(deadline));
        // A failed wait is reported as a timeout too.
        if (ready <= 0)
            return QUORIL_ERR_TIMEOUT;
        sockaddr_in sender{};
        socklen_t senderSize = sizeof sender;
        const ssize_t got =
            recvfrom(socket.Fd(), datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&sender), &senderSize);
        if (got < 0)
            continue;
        FrameHeader header;
        const size_t size = static_cast<size_t>(got);
        // The length must match exactly: a header announcing 100 payload bytes needs 100 bytes
        // behind it, so a datagram cut off by the buffer is dropped here.
        if (ParseHeader(datagram, size, header, magic) != 0 || header.type != (type | kReplyBit)
            || header.sequence != sequence || header.length != size - kHeaderSize)
            continue; // not ours, or damaged: keep listening
        CWireReader reader(datagram + kHeaderSize, header.length);
        result = reader.I32();
        if (!reader.Ok())
            continue;
        fields.assign(reader.Rest(), reader.Rest() + reader.Remaining());
        // ChangeNetConfig needs the sender to address its second message to that device alone.
        if (from)
            *from = sender;
        return 0;
    }
}

uint32_t NewSequence()
{
    // Puts the bytes together lowest first: 01 02 03 04 gives 0x04030201. A random start makes it
    // unlikely that a reply to another question matches.
    const Bytes random = RandomBytes(4);
    return uint32_t(random[0]) | uint32_t(random[1]) << 8 | uint32_t(random[2]) << 16 | uint32_t(random[3]) << 24;
}

} // namespace

int CQuorilLanSearch::SearchAnswers(int waitMs, uint32_t magic,
                                    const std::function<void(const unsigned char*, size_t)>& onAnswer) const
{
    CQuorilSocket socket;
    if (!socket.OpenDatagram())
        return QUORIL_ERR_CONNECT_FAILED;
    const uint32_t sequence = NewSequence();
    // All targets get the same bytes, so one sequence number recognises the answers of every
    // device.
    const Bytes request = BuildMessage(kSearch, sequence, {}, magic);
    bool sentAny = false;
    for (const auto& target : m_targets) {
        sockaddr_in to;
        // A target that cannot be parsed or reached is passed over; one successful send is enough
        // to go on.
        if (ToAddress(target.first, target.second, to) && SendTo(socket, to, request))
            sentAny = true;
    }
    if (!sentAny)
        return QUORIL_ERR_CONNECT_FAILED;

    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : 1);
    int32_t result = 0;
    Bytes fields;
    // The number of devices is unknown, so the loop listens on after each answer until the wait
    // ends. No answer at all still returns 0.
    while (ReceiveReply(socket, kSearch, sequence, deadline, result, fields, nullptr, magic) == 0) {
        if (result == 0)
            onAnswer(fields.data(), fields.size());
    }
    return 0;
}

int CQuorilLanSearch::Search(int waitMs, const std::function<void(const QuorilLanRecord&)>& onRecord) const
{
    std::set<std::string> seen;
    return SearchAnswers(waitMs, kMagic, [&](const unsigned char* fields, size_t size) {
        QuorilLanRecord record;
        // The bytes are copied straight into the struct, so an answer of any other size is
        // ignored.
        if (size != sizeof record)
            return;
        std::memcpy(&record, fields, sizeof record);
        // Texts from the network are terminated before anyone reads them.
        record.hostName[sizeof record.hostName - 1] = 0;
        record.mac[sizeof record.mac - 1] = 0;
        record.serialNumber[sizeof record.serialNumber - 1] = 0;
        record.ipv6Prefix[sizeof record.ipv6Prefix - 1] = 0;
        record.ipv6Address[sizeof record.ipv6Address - 1] = 0;
        record.ipv6Gateway[sizeof record.ipv6Gateway - 1] = 0;
        // The same device may answer the broadcast and the direct query.
        const std::string key = std::string(record.mac) + "/" + std::to_string(record.port);
        // Two ports behind one MAC give two keys and so two records; a repeated pair is reported
        // once.
        if (seen.insert(key).second)
            onRecord(record);
    });
}

int CQuorilLanSearch::ChangeNetConfig(const QuorilNetConfig& block, int waitMs) const
{
    CQuorilSocket socket;
    if (!socket.OpenDatagram())
        return QUORIL_ERR_CONNECT_FAILED;
    // One deadline covers both rounds: with 3000 ms and a nonce after 1200 ms, 1800 ms remain for
    // the change.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : 1);

    // strnlen stops at the field's end, so a text filling the whole array needs no terminator.
    const std::string mac(block.mac, strnlen(block.mac, sizeof block.mac));
    const uint32_t sequence = NewSequence();
    const Bytes ask = BuildMessage(kNetChallenge, sequence, CWireWriter().Text(mac).Take());
    // Send failures are not counted here; if nothing went out, the wait below ends in a timeout.
    for (const auto& target : m_targets) {
        sockaddr_in to;
        if (ToAddress(target.first, target.second, to))
            SendTo(socket, to, ask);
    }
    int32_t result = 0;
    Bytes nonce;
    sockaddr_in device{};
    if (ReceiveReply(socket, kNetChallenge, sequence, deadline, result, nonce, &device) != 0)
        return QUORIL_ERR_TIMEOUT;
    if (result != 0)
        return result;
    if (nonce.size() != kNonceSize)
        return QUORIL_ERR_PROTOCOL;

    // The password only keys the proof; the block goes out with its field cleared.
    QuorilNetConfig outgoing = block;
    const std::string password(block.password, strnlen(block.password, sizeof block.password));
    // Must come before the proof, which has to be computed over the same bytes that are sent.
    std::memset(outgoing.password, 0, sizeof outgoing.password);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&outgoing);
    const Bytes proof = NetConfigProof(password, nonce, bytes, sizeof outgoing);
    const Bytes change =
        BuildMessage(kNetConfig, sequence + 1, CWireWriter().Raw(bytes, sizeof outgoing).Raw(nonce).Raw(proof).Take());
    if (!SendTo(socket, device, change))
        return QUORIL_ERR_CONNECT_FAILED;
    Bytes none;
    // A timeout here leaves open whether the device applied the change; only its reply tells.
    if (ReceiveReply(socket, kNetConfig, sequence + 1, deadline, result, none, nullptr) != 0)
        return QUORIL_ERR_TIMEOUT;
    return result;
}

} // namespace quoril
