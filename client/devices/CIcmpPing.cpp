#include "devices/CIcmpPing.h"

#include <QMutex>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

QMutex g_probeMutex;
CIcmpPing::Probe g_probe;

constexpr int kEchoBytes = 40;

class CSocketCloser {
public:
    explicit CSocketCloser(int fd) : m_fd(fd) {}
    ~CSocketCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CSocketCloser(const CSocketCloser&) = delete;
    CSocketCloser& operator=(const CSocketCloser&) = delete;

private:
    int m_fd;
};

bool ResolveIpv4(const QByteArray& host, sockaddr_in& out)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.constData(), nullptr, &hints, &found) != 0 || !found)
        return false;
    bool ok = false;
    for (addrinfo* at = found; at && !ok; at = at->ai_next) {
        if (at->ai_family == AF_INET && at->ai_addrlen >= sizeof(sockaddr_in)) {
            std::memcpy(&out, at->ai_addr, sizeof out);
            ok = true;
        }
    }
    freeaddrinfo(found);
    return ok;
}

} // namespace

bool CIcmpPing::Ping(const QString& host, int timeoutMs)
{
    Probe probe;
    {
        QMutexLocker lock(&g_probeMutex);
        probe = g_probe;
    }
    if (probe)
        return probe(host, timeoutMs);
    return SendEcho(host, timeoutMs);
}

void CIcmpPing::SetProbe(Probe probe)
{
    QMutexLocker lock(&g_probeMutex);
    g_probe = std::move(probe);
}

uint16_t CIcmpPing::Checksum(const unsigned char* data, int length)
{
    uint32_t sum = 0;
    int i = 0;
    for (; i + 1 < length; i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (i < length)
        sum += static_cast<uint32_t>(data[i] << 8);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<uint16_t>(~sum & 0xffff);
}

bool CIcmpPing::SendEcho(const QString& host, int timeoutMs)
{
    if (host.trimmed().isEmpty() || timeoutMs <= 0)
        return false;
    sockaddr_in target {};
    if (!ResolveIpv4(host.trimmed().toUtf8(), target))
        return false;

    // A datagram ICMP socket needs no privilege where the system grants it; the kernel then
    // owns the identifier and hands us only our own replies, without an IP header.
    bool datagram = true;
    int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0) {
        datagram = false;
        fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    }
    if (fd < 0)
        return false;
    CSocketCloser closer(fd);

    timeval tv {};
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0
        || setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0)
        return false;

    const uint16_t identifier = static_cast<uint16_t>(getpid() & 0xffff);
    const uint16_t sequence = 0;
    unsigned char packet[kEchoBytes] = {};
    packet[0] = 8; // echo request
    packet[1] = 0;
    packet[4] = static_cast<unsigned char>(identifier >> 8);
    packet[5] = static_cast<unsigned char>(identifier & 0xff);
    packet[6] = static_cast<unsigned char>(sequence >> 8);
    packet[7] = static_cast<unsigned char>(sequence & 0xff);
    std::memset(packet + 8, 0x45, kEchoBytes - 8);
    const uint16_t sum = Checksum(packet, kEchoBytes);
    packet[2] = static_cast<unsigned char>(sum >> 8);
    packet[3] = static_cast<unsigned char>(sum & 0xff);

    if (::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target) < 0)
        return false;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    unsigned char buffer[1024];
    while (std::chrono::steady_clock::now() < deadline) {
        sockaddr_in from {};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0)
            return false; // time-out or error: no answer
        const unsigned char* icmp = buffer;
        ssize_t icmpLength = got;
        if (!datagram) {
            // Raw sockets deliver the IP header first; its length is in the first byte.
            if (got < 1)
                continue;
            const ssize_t headerLength = (buffer[0] & 0x0f) * 4;
            if (headerLength < 20 || got < headerLength + 8)
                continue;
            icmp = buffer + headerLength;
            icmpLength = got - headerLength;
        }
        if (icmpLength < 8)
            continue;
        const uint16_t gotId = static_cast<uint16_t>(icmp[4] << 8 | icmp[5]);
        const uint16_t gotSeq = static_cast<uint16_t>(icmp[6] << 8 | icmp[7]);
        if (icmp[0] == 0 && (datagram || gotId == identifier) && gotSeq == sequence
            && from.sin_addr.s_addr == target.sin_addr.s_addr)
            return true;
        if (icmp[0] == 11 && !datagram && icmpLength >= 8 + 20 + 8) {
            // Time exceeded quotes our request after its own header.
            const unsigned char* quoted = icmp + 8;
            const ssize_t quotedHeader = (quoted[0] & 0x0f) * 4;
            if (quotedHeader >= 20 && icmpLength >= 8 + quotedHeader + 8) {
                const unsigned char* request = quoted + quotedHeader;
                if (static_cast<uint16_t>(request[4] << 8 | request[5]) == identifier
                    && static_cast<uint16_t>(request[6] << 8 | request[7]) == sequence)
                    return true;
            }
        }
    }
    return false;
}
