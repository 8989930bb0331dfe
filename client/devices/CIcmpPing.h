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

class CIcmpPing {
public:
    using Probe = std::function<bool(const QString& host, int timeoutMs)>;

    // True when the host answered within the time.
    static bool Ping(const QString& host, int timeoutMs);
    // Replaces the probe (an empty function restores the real one).
    static void SetProbe(Probe probe);

    // The Internet checksum (RFC 1071) of `length` bytes.
    static uint16_t Checksum(const unsigned char* data, int length);

private:
    static bool SendEcho(const QString& host, int timeoutMs);
};
