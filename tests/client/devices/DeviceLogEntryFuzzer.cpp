// Feeds arbitrary raw device-log entries to the parser. The entry's texts need not be
// terminated; the record's texts must end inside their fields, and the parser must read no
// byte beyond the entry.
#include "devices/CConfigureMdl.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The entry sits at the end of its own allocation, so a read past it is caught.
    std::vector<char> entry(data, data + size);
    entry.resize(120);
    Pelk_LogInfo record;
    CConfigureMdl::ParseDeviceLogEntry(entry.data(), entry.data() + 56, entry.data() + 24, record);
    if (!std::memchr(record.DeviceName, 0, sizeof record.DeviceName)
        || !std::memchr(record.Info, 0, sizeof record.Info))
        abort();
    if (record.SubLogType < 1 || record.SubLogType > 8 || record.Status < 0 || record.Status > 35)
        abort();
    return 0;
}
