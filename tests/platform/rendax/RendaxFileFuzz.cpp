// Arbitrary bytes as a recorded file: the AVI walk, the framed-stream index through Flumet, and
// the player's seek and frame steps over whatever the index found.
#include "Rendax.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr int kPort = 1;

const std::string& FilePath()
{
    static const std::string path = "/tmp/rendax_file_fuzz_" + std::to_string(getpid()) + ".bin";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(FilePath().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    if (Rendax_OpenFile(kPort, FilePath().c_str()) == 1) {
        Rendax_FilePause(kPort, 1);
        Rendax_FileNextFrame(kPort);
        Rendax_FileNextFrame(kPort);
        Rendax_FilePrevFrame(kPort);
        Rendax_FileSetPos(kPort, 0.5f);
        Rendax_FileNextFrame(kPort);
        float position = 0;
        Rendax_FileGetPos(kPort, &position);
        int64_t seconds = 0;
        Rendax_FileGetPlayedTime(kPort, &seconds);
        Rendax_CloseFile(kPort);
    }
    std::remove(FilePath().c_str());
    return 0;
}
