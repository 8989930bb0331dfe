#include "CRendaxConvert.h"

#include "CRendaxRecorder.h"
#include "RegularFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A new file beside `target` under a name of this conversion's own, which `name` receives: the
// AVI grows there and takes the target's name only once complete, so a conversion that fails
// or is cut short leaves nothing at the target to refuse the next one. It is made here, never
// opened through what another left at that name. -1 when the folder takes no file.
int MakeTemporary(const std::string& target, std::string& name)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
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
    struct stat info = {};
    int openError = RENDAX_OK;
    rendax::FileHandle in = rendax::OpenRegularFile(source, info, openError);
    if (!in)
        return openError;
    const uint64_t total = static_cast<uint64_t>(info.st_size);

    std::string temporary;
    Descriptor written;
    written.fd = MakeTemporary(target, temporary);
    if (written.fd < 0)
        return errno == ENOSPC ? RENDAX_ERR_DISK_FULL : RENDAX_ERR_WRITE_FILE;
    // The recorder opens the file made above, whatever has its name meanwhile.
    std::unique_ptr<CRendaxRecorder> recorder = CRendaxRecorder::Create("/proc/self/fd/" + std::to_string(written.fd));
    if (!recorder) {
        ::unlink(temporary.c_str());
        return RENDAX_ERR_WRITE_FILE;
    }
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
        ::unlink(temporary.c_str());
        if (writeError != RENDAX_OK)
            return writeError;
        return readFailed ? RENDAX_ERR_INVALID_ARGUMENT : RENDAX_ERR_NO_PICTURE;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return RENDAX_ERR_WRITE_FILE;
    }
    if (progress)
        progress(1000, user);
    return RENDAX_OK;
}
