#include "CRendaxConvert.h"

#include "CRendaxRecorder.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat first = {};
    struct stat second = {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

} // namespace

int CRendaxConvert::Permille(uint64_t done, uint64_t total)
{
    if (total == 0 || done >= total)
        return 1000;
    return static_cast<int>(done * 1000 / total);
}

int CRendaxConvert::Run(const std::string& source, const std::string& target, RendaxConvertProgress progress,
                        void* user)
{
    if (source.empty() || target.empty() || source == target || SameFile(source, target))
        return RENDAX_ERR_INVALID_ARGUMENT;
    std::unique_ptr<FILE, FileCloser> in(std::fopen(source.c_str(), "rb"));
    if (!in)
        return RENDAX_ERR_INVALID_ARGUMENT;
    struct stat info = {};
    const uint64_t total = ::fstat(fileno(in.get()), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;

    std::unique_ptr<CRendaxRecorder> recorder = CRendaxRecorder::Create(target);
    if (!recorder)
        return RENDAX_ERR_WRITE_FILE;
    std::vector<unsigned char> block(kBlockSize);
    uint64_t done = 0;
    int reported = -1;
    for (;;) {
        const size_t got = std::fread(block.data(), 1, block.size(), in.get());
        if (got == 0)
            break;
        recorder->Feed(block.data(), got);
        done += got;
        // The last thousandth waits for the finished file.
        const int now = std::min(Permille(done, total), 999);
        if (progress && now != reported) {
            progress(now, user);
            reported = now;
        }
    }
    const bool readFailed = std::ferror(in.get()) != 0;
    const bool playable = recorder->Finish();
    const int writeError = recorder->Error();
    recorder.reset();
    if (readFailed || !playable) {
        std::remove(target.c_str());
        if (writeError != RENDAX_OK)
            return writeError;
        return readFailed ? RENDAX_ERR_INVALID_ARGUMENT : RENDAX_ERR_NO_PICTURE;
    }
    if (progress)
        progress(1000, user);
    return RENDAX_OK;
}
