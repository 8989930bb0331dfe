/*
 * Tests whether a host answers by sending one ICMP echo over IPv4 and waiting for a matching
 * answer until a time limit. Ping uses a fresh object for one echo, while repeated Echo calls on
 * one object reuse its socket. Echo first looks for a process-wide probe, which replaces the
 * network when set; otherwise SendEcho resolves the host, has PrepareSocket open or adjust the
 * socket, sends the packet and reads until an answer matches. A time-out keeps the socket open,
 * whereas a send or receive error closes it and the next echo opens a new one.
 */
#include "devices/CIcmpPing.h"

#include <QLoggingCategory>
#include <QMutex>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <linux/icmp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

// The ping's transcript (what was sent, what answered, the statistics) goes to this debug
// category, off unless enabled: it is diagnostic only.
Q_LOGGING_CATEGORY(lcPing, "pelk.devices.ping", QtInfoMsg)

namespace {

// Guards g_probe, which all objects in the process share.
QMutex g_probeMutex;
CIcmpPing::Probe g_probe;

// An 8-byte ICMP header and 32 bytes of data, the size the transcript names.
constexpr int kEchoBytes = 40;

bool ResolvePingTarget(const QByteArray& host, sockaddr_in& out)
{
    addrinfo hints{};
    // IPv4 only: the socket and the packet are built for it, so a host with only IPv6 addresses
    // counts as not found.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.constData(), nullptr, &hints, &found) != 0 || !found)
        return false;
    bool ok = false;
    for (addrinfo* at = found; at && !ok; at = at->ai_next) {
        if (at->ai_family == AF_INET && at->ai_addrlen >= sizeof(sockaddr_in)) {
            // Copied out because the list is freed below; the first IPv4 address wins and the
            // others are not tried.
            std::memcpy(&out, at->ai_addr, sizeof out);
            ok = true;
        }
    }
    freeaddrinfo(found);
    return ok;
}

} // namespace

CIcmpPing::~CIcmpPing()
{
    CloseSocket();
}

bool CIcmpPing::Ping(const QString& host, int timeoutMs)
{
    // The object's destructor closes the socket, so nothing is left open after a single ping.
    CIcmpPing once;
    return once.Echo(host, timeoutMs);
}

bool CIcmpPing::Echo(const QString& host, int timeoutMs)
{
    Probe probe;
    {
        QMutexLocker lock(&g_probeMutex);
        // Copied under the lock and called after it is released, so a slow probe does not block
        // other pings, and a probe may call SetProbe itself.
        probe = g_probe;
    }
    if (probe)
        return probe(host, timeoutMs);
    return SendEcho(host, timeoutMs);
}

void CIcmpPing::CloseSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // Forgets the timeout as well: a new socket has none set, and a remembered value would make
    // PrepareSocket skip setting it. SendEcho refuses timeouts of 0 or less, so 0 matches no
    // request.
    m_timeoutMs = 0;
}

bool CIcmpPing::PrepareSocket(int timeoutMs)
{
    if (m_fd < 0) {
        // A datagram ICMP socket needs no privilege where the system grants it; the kernel
        // then owns the identifier and hands us only our own replies, without an IP header.
        m_datagram = true;
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd < 0) {
            m_datagram = false;
            m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        }
        if (m_fd < 0) {
            qCDebug(lcPing).noquote() << "Create socket error";
            return false;
        }
        if (!m_datagram) {
            // A raw socket is handed every ICMP message the machine receives, the echo
            // requests (ours too, on loopback) among them: only answers are let through.
            icmp_filter answersOnly{};
            // A set bit blocks that ICMP type, so the mask is the complement of the two bits
            // wanted, 0 (echo reply) and 11 (time exceeded).
            answersOnly.data = ~((1u << ICMP_ECHOREPLY) | (1u << ICMP_TIME_EXCEEDED));
            setsockopt(m_fd, SOL_RAW, ICMP_FILTER, &answersOnly, sizeof answersOnly);
        }
        // The low 16 bits of the process id, as the header field holds no more: process 70000
        // gives 4464. It tells our answers from those of other processes on a raw socket.
        m_identifier = static_cast<uint16_t>(getpid() & 0xffff);
    }
    // An answer that came after its echo's time ran out stays queued: the next echo reads past
    // it, as it is from another host (a pass pings each device once).
    if (m_timeoutMs == timeoutMs)
        return true;
    timeval tv{};
    // Split into seconds and microseconds: 1500 ms gives 1 s and 500000 µs.
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    if (setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        qCDebug(lcPing).noquote() << "failed to set recv timeout: " + QString::number(errno);
        // Closed so that a socket with only some of its timeouts set is not reused; without a
        // receive timeout, recvfrom could block forever.
        CloseSocket();
        return false;
    }
    if (setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) {
        qCDebug(lcPing).noquote() << "failed to set send timeout: " + QString::number(errno);
        CloseSocket();
        return false;
    }
    m_timeoutMs = timeoutMs;
    return true;
}

void CIcmpPing::SetProbe(Probe probe)
{
    QMutexLocker lock(&g_probeMutex);
    // An empty probe makes Echo use the network again.
    g_probe = std::move(probe);
}

uint16_t CIcmpPing::Checksum(const unsigned char* data, int length)
{
    // The Internet checksum: the data is added up as 16-bit words, high byte first, and the sum is
    // complemented. The checksum field must be zero while this runs.
    uint32_t sum = 0;
    int i = 0;
    for (; i + 1 < length; i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (i < length)
        sum += static_cast<uint32_t>(data[i] << 8);
    // Carries above 16 bits are added back in until none remain. For identifier 0x1234, the words
    // of SendEcho's packet add up to 0x46E84, which folds to 0x6E84 + 4 = 0x6E88; its complement,
    // 0x9177, is the checksum.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<uint16_t>(~sum & 0xffff);
}

bool CIcmpPing::SendEcho(const QString& host, int timeoutMs)
{
    if (host.trimmed().isEmpty() || timeoutMs <= 0)
        return false;
    const QByteArray name = host.trimmed().toUtf8();
    sockaddr_in target{};
    // The lookup comes before the clock starts, so the time it takes does not count against
    // timeoutMs.
    if (!ResolvePingTarget(name, target)) {
        qCDebug(lcPing).noquote() << "Ping request could not find host " + host
                + ". Please check the name and try again.";
        return false;
    }
    char addressText[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &target.sin_addr, addressText, sizeof addressText);
    const QString address = QString::fromLatin1(addressText);
    in_addr dotted{};
    // Affects the transcript only: a dotted address is shown alone, a name together with the
    // address it resolved to.
    if (inet_pton(AF_INET, name.constData(), &dotted) == 1)
        qCDebug(lcPing).noquote() << "Pinging " + host + " with 32 bytes of data:";
    else
        qCDebug(lcPing).noquote() << "Pinging " + host + " [" + address + "] with 32 bytes of data:";

    if (!PrepareSocket(timeoutMs))
        return false;
    const int fd = m_fd;
    const bool datagram = m_datagram;

    // On a datagram socket the kernel puts its own identifier in the packet, which is why the
    // reply test below compares identifiers only for a raw socket.
    const uint16_t identifier = m_identifier;
    const uint16_t sequence = 0;
    unsigned char packet[kEchoBytes] = {};
    packet[0] = 8; // echo request
    packet[1] = 0;
    packet[4] = static_cast<unsigned char>(identifier >> 8);
    packet[5] = static_cast<unsigned char>(identifier & 0xff);
    packet[6] = static_cast<unsigned char>(sequence >> 8);
    packet[7] = static_cast<unsigned char>(sequence & 0xff);
    std::memset(packet + 8, 0x45, kEchoBytes - 8);
    // Bytes 2 and 3 are still zero from the initialiser, as the sum requires; the result is stored
    // high byte first, the way Checksum read the words.
    const uint16_t sum = Checksum(packet, kEchoBytes);
    packet[2] = static_cast<unsigned char>(sum >> 8);
    packet[3] = static_cast<unsigned char>(sum & 0xff);

    // A steady clock, so a change of the system time neither shortens nor stretches the wait.
    const auto sent = std::chrono::steady_clock::now();
    if (::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target) < 0) {
        qCDebug(lcPing).noquote() << "Destination host unreachable.";
        // A socket left in an error state would fail the next echo too: the next one starts afresh.
        CloseSocket();
        return false;
    }

    // The statistics close the transcript after an answer or a time-out.
    const auto statistics = [&address](bool answered) {
        qCDebug(lcPing).noquote() << "Ping statistics for " + address + ":";
        qCDebug(lcPing).noquote() << QStringLiteral("\tPackets: Sent = 1, Received = %1, Lost = %2 (%3% loss),")
                                         .arg(answered ? 1 : 0)
                                         .arg(answered ? 0 : 1)
                                         .arg(answered ? 0 : 100);
        // Hands its argument back so that SendEcho can log and return in one statement.
        return answered;
    };
    const auto answer = [&](const sockaddr_in& from, ssize_t dataBytes) {
        char fromText[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, fromText, sizeof fromText);
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
        // The time is in whole milliseconds, so an answer within the first one would show as 0 and
        // is written as under 1 ms.
        const QString time = elapsed > 0 ? QStringLiteral(" time=%1ms").arg(elapsed) : QStringLiteral(" time<1 ms");
        qCDebug(lcPing).noquote()
            << QStringLiteral("Replay from %1: bytes=%2").arg(QString::fromLatin1(fromText)).arg(dataBytes) + time;
        return statistics(true);
    };

    const auto deadline = sent + std::chrono::milliseconds(timeoutMs);
    unsigned char buffer[1024];
    // The socket's timeout limits one wait, and it starts again with each recvfrom. The deadline
    // keeps a stream of unrelated messages from prolonging the loop without end.
    while (std::chrono::steady_clock::now() < deadline) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) {
            // The receive timeout ran out: an ordinary end without an answer, so the socket stays
            // open for the next echo.
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            qCDebug(lcPing).noquote() << "Failed to call recvfrom";
            qCDebug(lcPing).noquote() << "error code:" + QString::number(errno);
            CloseSocket();
            return false;
        }
        const unsigned char* icmp = buffer;
        ssize_t icmpLength = got;
        if (!datagram) {
            // Raw sockets deliver the IP header first; its length is in the first byte.
            if (got < 1)
                continue;
            // The low four bits count 32-bit words: a first byte of 0x45 means 5 words, 20 bytes.
            // Less than 20 is no valid IPv4 header, and 8 more bytes are needed for the ICMP
            // header.
            const ssize_t headerLength = (buffer[0] & 0x0f) * 4;
            if (headerLength < 20 || got < headerLength + 8)
                continue;
            icmp = buffer + headerLength;
            icmpLength = got - headerLength;
        }
        // Needed for datagram sockets too, which skip the raw check above; the identifier and
        // sequence are read from bytes 4 to 7.
        if (icmpLength < 8)
            continue;
        const uint16_t gotId = static_cast<uint16_t>(icmp[4] << 8 | icmp[5]);
        const uint16_t gotSeq = static_cast<uint16_t>(icmp[6] << 8 | icmp[7]);
        // A message that fails this test does not end the wait: the loop reads on, so an answer
        // from another host cannot pass for the target's.
        if (icmp[0] == 0 && (datagram || gotId == identifier) && gotSeq == sequence
            && from.sin_addr.s_addr == target.sin_addr.s_addr)
            return answer(from, icmpLength - 8);
        // The least that can be matched is 36 bytes: this ICMP header, a 20-byte quoted IP header
        // and the first 8 bytes of the quoted request.
        if (icmp[0] == 11 && !datagram && icmpLength >= 8 + 20 + 8) {
            // Time exceeded quotes our request after its own header.
            const unsigned char* quoted = icmp + 8;
            const ssize_t quotedHeader = (quoted[0] & 0x0f) * 4;
            // The quoted header may carry options, so the length is checked again with its real
            // size: a 24-byte header needs 8 + 24 + 8 = 40 bytes.
            if (quotedHeader >= 20 && icmpLength >= 8 + quotedHeader + 8) {
                const unsigned char* request = quoted + quotedHeader;
                // The sender here is a router on the way, not the target, so the match rests on
                // the quoted identifier and sequence. A match counts as an answer and gives true.
                if (static_cast<uint16_t>(request[4] << 8 | request[5]) == identifier
                    && static_cast<uint16_t>(request[6] << 8 | request[7]) == sequence)
                    return answer(from, icmpLength - 8);
            }
        }
    }
    qCDebug(lcPing).noquote() << "Request time out.";
    return statistics(false);
}
