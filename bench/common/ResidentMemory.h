// The resident memory of this process, for the benchmarks that report what a road keeps.
#pragma once

#include <fstream>

#include <unistd.h>

namespace benchmem {

// Resident kilobytes now; 0 when /proc cannot be read.
inline long residentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace benchmem
