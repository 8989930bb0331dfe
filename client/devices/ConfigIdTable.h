#pragma once
// The configuration ids the pages read and write: for each id its block size (from
// ConfigIdBlocks.h, the library's one list of them), whether the request's channel matters,
// and the configuration library's calls that read and write it.
// The configure module looks an id up here and does nothing id-specific itself, except the
// encoding's bit rates (id 39), which follow its read.
//
// A read fills a working area of the id's size and copies at most the request's size back
// into the caller's buffer, and only when the read succeeded; a write takes the id's whole
// block from the caller's buffer, so a smaller buffer is refused before anything is read.

#include <cstddef>
#include <cstdint>

class IDeviceRecords;

// The arguments every call sees: the device key of the configuration library, the request's
// channel and extra value, and the device records (null while there are none).
struct ConfigCall {
    int key = 0;
    int channel = 0;
    int extra = 0;
    IDeviceRecords* records = nullptr;
};

// A call returns the configuration library's raw result (> 0 success, else a device SDK
// error code) unless `mapped` is set, when it is already a library result code.
struct ConfigResult {
    int value = 0;
    bool mapped = false;
};

struct ConfigIdEntry {
    int id = 0;
    int size = 0;         // block bytes; 0: any size (id 93 writes what it is given)
    bool channel = false; // the request's channel reaches the device
    // Fills `area` (zeroed, `size` bytes); null: the id has no read (result 0, buffer untouched).
    ConfigResult (*read)(const ConfigCall& call, unsigned char* area) = nullptr;
    // Sends `block` (`size` bytes, or `length` for id 93); null: the id cannot be written (-25).
    ConfigResult (*write)(const ConfigCall& call, const unsigned char* block, int length) = nullptr;
};

// The entry of `id`, or null for an id the table does not hold.
const ConfigIdEntry* FindConfigId(int id);
// Every entry, in id order.
const ConfigIdEntry* ConfigIdEntries(std::size_t& count);

constexpr int kEncodeConfigId = 39;
constexpr int kEncodeBlockSize = 3915212;
constexpr int kStreamBitRateId = 50;
constexpr int kFrameBitRateId = 51;
constexpr int kDigitalChannelConfigId = 61;
constexpr int kDeviceListConfigId = 63;
constexpr int kRawWriteConfigId = 93;
