// One ICMP echo to a host, for the login module's link check and the device add path.
//
// The echo goes out through an unprivileged datagram ICMP socket where the system allows it
// (net.ipv4.ping_group_range), else through a raw socket where the process may open one;
// with neither, the host counts as not answering. Names are resolved with getaddrinfo.
// Tests replace the whole probe with SetProbe so no packet leaves the machine. A transcript of
// each echo (target, answer, statistics) goes to the debug category "pelk.devices.ping".
#pragma once

#include <QString>

#include <functional>

class CIcmpPing
{
public:
    using Probe = std::function<bool(const QString& host, int timeoutMs)>;

    // A pinger keeps one socket for all its echoes, closed when it goes: the link check pings
    // every device in turn, and a socket made and closed for each costs more than its echo.
    CIcmpPing() = default;
    ~CIcmpPing();
    CIcmpPing(const CIcmpPing&) = delete;
    CIcmpPing& operator=(const CIcmpPing&) = delete;

    // True when the host answered within the time.
    bool Echo(const QString& host, int timeoutMs);

    // One echo through a socket of its own.
    static bool Ping(const QString& host, int timeoutMs);
    // Replaces the probe (an empty function restores the real one).
    static void SetProbe(Probe probe);

    // The Internet checksum (RFC 1071) of `length` bytes.
    static uint16_t Checksum(const unsigned char* data, int length);

private:
    bool SendEcho(const QString& host, int timeoutMs);
    // The pinger's socket with `timeoutMs` as its send and receive time-outs; false when none
    // can be had.
    bool PrepareSocket(int timeoutMs);
    void CloseSocket();

    int m_fd = -1;
    bool m_datagram = true;
    uint16_t m_identifier = 0; // the echoes' identifier: the low 16 bits of the process id
    int m_timeoutMs = 0;       // the time-outs m_fd has, 0 before they are set
};
