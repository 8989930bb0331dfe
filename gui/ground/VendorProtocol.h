// The name an operator knows a device's protocol by, from the Vendor field of its record. What
// a window may offer for a device of a vendor is the vendor's row (PelkVendors.h,
// Pelk_VendorCan), which the library follows as well.
#pragma once

#include "ground/CAppSettings.h"

#include "PelkVendors.h"

#include <QString>

namespace VendorProtocol {

// The maker's own protocol by the word of the settings, the others by their row ("Onvif", "HK",
// "DH"); empty for a code no row names, which the caller names in its own words.
inline QString name(int vendor)
{
    if (vendor == PELK_VENDOR_MAKER)
        return CAppSettings::getDefaultVendor();
    const Pelk_VendorAbilities* row = Pelk_VendorOf(vendor);
    return row ? QString::fromLatin1(row->name) : QString();
}

} // namespace VendorProtocol
