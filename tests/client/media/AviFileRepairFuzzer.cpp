// The start-up recovery over a recording of arbitrary bytes, as a kill or a damaged disk may
// leave one: it repairs (0), leaves the file (1) or gives up (-1), never leaves a side index
// behind, changes nothing unless it repaired, and a file it repaired is finished for it.
#include "media/AviFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_folder;

void RemoveFolder()
{
    std::remove((g_folder + "/killed.avi").c_str());
    std::remove((g_folder + "/killed.avi.idx").c_str());
    ::rmdir(g_folder.c_str());
}

std::vector<unsigned char> Contents(const std::string& path)
{
    std::vector<unsigned char> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    unsigned char buffer[8192];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

bool Exists(const std::string& path)
{
    struct stat info = {};
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/tmp/avi_repair_fuzzXXXXXX";
    if (!::mkdtemp(folder))
        std::abort();
    g_folder = folder;
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = g_folder + "/killed.avi";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
    const std::vector<unsigned char> before(data, data + size);
    const int result = AviFileRepair(path.c_str());
    if (result < -1 || result > 1 || Exists(path + ".idx"))
        std::abort();
    const std::vector<unsigned char> after = Contents(path);
    if (result != 0) {
        if (after != before)
            std::abort();
        return 0;
    }
    if (AviFileRepair(path.c_str()) != 1 || Contents(path) != after || Exists(path + ".idx"))
        std::abort();
    return 0;
}
