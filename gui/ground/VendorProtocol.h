// The name an operator knows a device's protocol by, from the Vendor field of its record: the
// windows that serve only devices of the maker's own protocol name the one a device uses.
#pragma once

#include <QString>

namespace VendorProtocol {

// "ONVIF", "HK" or "DH" for vendors 1 to 3; empty for the maker's own protocol (0) and for
// codes no device list offers, which the caller names in its own words.
inline QString name(int vendor)
{
    switch (vendor) {
    case 1:
        return QStringLiteral("ONVIF");
    case 2:
        return QStringLiteral("HK");
    case 3:
        return QStringLiteral("DH");
    default:
        return QString();
    }
}

// Whether a device of that vendor takes the client's clock. The HK layer sets no device time,
// so neither a device's menu nor a group's sync sends it one.
inline bool setsTime(int vendor)
{
    return vendor != 2;
}

// Whether this client can download a span of time from a device of that protocol: its DH layer
// fetches whole files only.
inline bool downloadsByTime(int vendor)
{
    return vendor != 3;
}

} // namespace VendorProtocol
