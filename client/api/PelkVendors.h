// The device vendors: their codes, and one row per vendor saying what this client can do with
// a device of it. The library decides by the rows what it asks a device, and the GUI what it
// offers the operator, so the two cannot disagree.
//
// The codes are what devices.db, the record plan store, the recording index, the LAN search
// records and the exports carry (Pelk_DeviceInfo::Vendor and its kin): a code never changes.
//
// A new vendor is an enumerator, a row below and the connection of its own; every switch over
// Pelk_VendorType has no default, so the compiler names each place that must learn about it
// (client/README.md lists them).
//
// Header only and free of Qt and of the library's own headers, so that programs may include it.
#ifndef PELK_VENDORS_H
#define PELK_VENDORS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum Pelk_VendorType : int32_t {
    PELK_VENDOR_MAKER = 0, // the maker's own protocol (Quoril)
    PELK_VENDOR_ONVIF = 1, // ONVIF devices (libonvifclient)
    PELK_VENDOR_HCNET = 2, // HCNetSDK devices
    PELK_VENDOR_DHNET = 3, // dhnetsdk devices
};

// How a local recording of the device's stream is written.
enum class Pelk_RecordFraming : uint8_t {
    Avi, // the stream comes in the maker's private framing: parsed into AVI from a key frame
    Raw, // written as it arrives (".h264")
};

// How the vendor's live stream and talk audio are framed when they reach the player. The decode
// channel is opened with the source kind this names, never with the vendor.
enum class Pelk_StreamFraming : uint8_t {
    Maker,      // the maker's private framing: the player can show a region of it (fish-eye),
                // and its talk audio plays on a talk port
    Elementary, // the codec's own stream as an RTSP server sends it; its talk audio plays too
    VendorSdk,  // framed for the player by the vendor's own SDK
};

// Which fields of a LAN search record make the device's key, "first_second". The key is the
// text the library remembers the record under and the id string of a stored device (its cloud
// ID, "_", its MAC), so a key of a stored device never changes.
enum class Pelk_LanKey : uint8_t {
    None,        // the connection has no LAN search
    SerialMac,   // serial number and MAC
    SerialTwice, // serial number twice (ONVIF records carry no MAC)
    MacTwice,    // MAC twice (dhnetsdk's records carry the MAC as their serial number too)
};

// What of the PTZ commands of Pelk_Client_SendPTZCommand the vendor's SDK carries.
enum class Pelk_PtzSupport : uint8_t {
    None,
    Move,     // commands 0-13 (head and lens), no presets or cruises
    Complete, // moves, presets and cruises
};

// What a device of a vendor can do, one bit each.
enum Pelk_VendorAbility : uint32_t {
    // A bit of Pelk_Client_GetVendorCap: devices of the vendor can be added.
    PELK_CAN_BE_ADDED = 1u << 0,
    // The device takes the client's clock (after login, from the menus, a group's sync).
    PELK_CAN_SYNC_TIME = 1u << 1,
    // Device Config (blocks, fish-eye, reset to defaults), which speaks the maker's protocol.
    PELK_CAN_CONFIGURE = 1u << 2,
    // Firmware upgrade: the transfer logs in again over the maker's protocol.
    PELK_CAN_UPGRADE = 1u << 3,
    // The device's own log (the Log window's device logs).
    PELK_CAN_READ_LOG = 1u << 4,
    // A span of time downloaded from the device's recordings, not only whole files.
    PELK_CAN_DOWNLOAD_BY_TIME = 1u << 5,
    // Talk from the client's microphone.
    PELK_CAN_TALK = 1u << 6,
    // The device has a cloud ID: it may be added and logged in by it (or by UUID, or by the
    // key of its LAN search), and the lists show it. Other devices are reached by address.
    PELK_CAN_USE_CLOUD_ID = 1u << 7,
    // The client may change the device's address without a login (from the LAN search list,
    // and by itself before a login when the device's address moved).
    PELK_CAN_CHANGE_ADDRESS = 1u << 8,
    // The stream comes from an RTSP server: the operator may allow Basic authentication.
    PELK_CAN_ALLOW_BASIC_RTSP = 1u << 9,
    // The connection reports lost devices and their alarms.
    PELK_CAN_REPORT_EVENTS = 1u << 10,
    // A single-channel device of the vendor offers reboot, time, talk and Device Config in the
    // live view's device tree (the others offer only the streams there).
    PELK_CAN_CAMERA_MENU = 1u << 11,
    // The recordings stored on the device can be searched (the Playback window's Device tab).
    PELK_CAN_SEARCH_RECORDS = 1u << 12,
};

struct Pelk_VendorAbilities {
    Pelk_VendorType code;
    // The word operators know the protocol by. Orvane names the maker's own devices with its
    // DefaultDeviceInfo/Vendor setting, whose default this row gives.
    const char* name;
    Pelk_RecordFraming recordFraming;
    Pelk_StreamFraming streamFraming;
    Pelk_PtzSupport ptz;
    uint32_t abilities; // Pelk_VendorAbility bits
    Pelk_LanKey lanKey;
    // The turn in which the LAN search asks the vendor's connection, from 1; 0: it has no LAN
    // search. The first asks with half the room and its records win over later ones of the
    // same device.
    uint8_t lanSearchTurn;
    // A decoder (TV wall) of the vendor fetches a camera's stream itself, in its own protocol:
    // bit n set for each vendor code n whose devices it can pull from. A camera of another
    // vendor assigned to it would show nothing.
    uint32_t decoderSources = 0;
};

// In the order the device dialog offers them.
inline constexpr Pelk_VendorAbilities kPelkVendors[] = {
    {PELK_VENDOR_MAKER, "Zelt", Pelk_RecordFraming::Avi, Pelk_StreamFraming::Maker, Pelk_PtzSupport::Complete,
     PELK_CAN_BE_ADDED | PELK_CAN_SYNC_TIME | PELK_CAN_CONFIGURE | PELK_CAN_UPGRADE | PELK_CAN_READ_LOG
         | PELK_CAN_DOWNLOAD_BY_TIME | PELK_CAN_TALK | PELK_CAN_USE_CLOUD_ID | PELK_CAN_CHANGE_ADDRESS
         | PELK_CAN_REPORT_EVENTS | PELK_CAN_CAMERA_MENU | PELK_CAN_SEARCH_RECORDS,
     // Its decoders log in to their sources over the maker's protocol only.
     Pelk_LanKey::SerialMac, 1, 1u << PELK_VENDOR_MAKER},
    // HCNetSDK's framing is the maker's; its layer here has no clock, PTZ, record search or LAN
    // search.
    {PELK_VENDOR_HCNET, "HK", Pelk_RecordFraming::Avi, Pelk_StreamFraming::VendorSdk, Pelk_PtzSupport::None,
     PELK_CAN_BE_ADDED | PELK_CAN_REPORT_EVENTS, Pelk_LanKey::None, 0},
    // dhnetsdk fetches whole files only.
    {PELK_VENDOR_DHNET, "DH", Pelk_RecordFraming::Avi, Pelk_StreamFraming::VendorSdk, Pelk_PtzSupport::Move,
     PELK_CAN_BE_ADDED | PELK_CAN_SYNC_TIME | PELK_CAN_REPORT_EVENTS | PELK_CAN_CAMERA_MENU | PELK_CAN_SEARCH_RECORDS,
     Pelk_LanKey::MacTwice, 3},
    // ONVIF's layer here carries live streams only: no record search.
    {PELK_VENDOR_ONVIF, "Onvif", Pelk_RecordFraming::Raw, Pelk_StreamFraming::Elementary, Pelk_PtzSupport::Complete,
     PELK_CAN_BE_ADDED | PELK_CAN_SYNC_TIME | PELK_CAN_ALLOW_BASIC_RTSP | PELK_CAN_REPORT_EVENTS,
     Pelk_LanKey::SerialTwice, 2},
};

inline constexpr std::size_t kPelkVendorCount = sizeof kPelkVendors / sizeof kPelkVendors[0];

// The row of a vendor code, or null for a code no row names (a stored record of a vendor this
// build does not know).
constexpr const Pelk_VendorAbilities* Pelk_VendorOf(int code)
{
    for (const Pelk_VendorAbilities& row : kPelkVendors)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Whether a device of vendor `code` can do `ability`; a code no row names can do nothing.
constexpr bool Pelk_VendorCan(int code, Pelk_VendorAbility ability)
{
    const Pelk_VendorAbilities* row = Pelk_VendorOf(code);
    return row && (row->abilities & ability) != 0;
}

// Whether a decoder of vendor `decoderVendor` can pull the stream of a device of vendor
// `sourceVendor`; a code no row names can do neither.
constexpr bool Pelk_DecoderPulls(int decoderVendor, int sourceVendor)
{
    const Pelk_VendorAbilities* row = Pelk_VendorOf(decoderVendor);
    return row && Pelk_VendorOf(sourceVendor) && sourceVendor >= 0 && sourceVendor < 32
        && (row->decoderSources & (1u << sourceVendor)) != 0;
}

// Bit n set for each vendor code n whose devices can be added.
constexpr int Pelk_AddableVendorMask()
{
    int mask = 0;
    for (const Pelk_VendorAbilities& row : kPelkVendors)
        if (row.abilities & PELK_CAN_BE_ADDED)
            mask |= 1 << row.code;
    return mask;
}

// The key of a LAN search record of vendor `code` from its serial number and MAC texts; empty
// for a vendor whose connection has no LAN search, or a code no row names. The library
// remembers a found device by it and the GUI adds the device by it: one rule for both.
inline std::string Pelk_LanSearchKey(int code, std::string_view serial, std::string_view mac)
{
    const Pelk_VendorAbilities* row = Pelk_VendorOf(code);
    if (!row)
        return {};
    const auto joined = [](std::string_view first, std::string_view second) {
        std::string key(first);
        key += '_';
        key += second;
        return key;
    };
    switch (row->lanKey) {
    case Pelk_LanKey::None:
        return {};
    case Pelk_LanKey::SerialMac:
        return joined(serial, mac);
    case Pelk_LanKey::SerialTwice:
        return joined(serial, serial);
    case Pelk_LanKey::MacTwice:
        return joined(mac, mac);
    }
    return {};
}

#endif
