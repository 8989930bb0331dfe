/*
 * Turns the host name in a device record into dotted IPv4 text through the system resolver.
 * ResolveDeviceAddress tests for a dotted address first, so such a record needs no lookup.
 */
#include "devices/DeviceAddress.h"

#include "base/util/TextUtils.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

QString ResolveIpv4(const QByteArray& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.constData(), nullptr, &hints, &found) != 0 || !found)
        return QString();
    QString text;
    for (addrinfo* at = found; at; at = at->ai_next) {
        // Entries that are not IPv4 are skipped, as the cast below is valid only for sockaddr_in.
        if (at->ai_family != AF_INET || !at->ai_addr)
            continue;
        char buffer[INET_ADDRSTRLEN] = {};
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(at->ai_addr);
        if (inet_ntop(AF_INET, &v4->sin_addr, buffer, sizeof buffer)) {
            text = QString::fromLatin1(buffer);
            break;
        }
    }
    // The list belongs to this function once getaddrinfo succeeds; text holds its own copy by now.
    freeaddrinfo(found);
    return text;
}

bool IsDottedIpv4(const char* text)
{
    in_addr address{};
    return inet_pton(AF_INET, text, &address) == 1;
}

bool ResolveDeviceAddress(Pelk_DeviceInfo& device)
{
    // The QByteArray copy adds the terminator that inet_pton and getaddrinfo need.
    const QByteArray host(device.Address, static_cast<int>(strnlen(device.Address, sizeof device.Address)));
    if (IsDottedIpv4(host.constData()))
        return true;
    const QString resolved = ResolveIpv4(host);
    if (resolved.isEmpty())
        return false;
    CopyTextBounded(resolved, device.Address);
    return true;
}
