// A background load of the codec benchmarks' own, so that the rounds can be taken beside the
// kind of work a camera client's machine does meanwhile: one process per processor, each
// either spinning (busy: takes the cores, hardly any cache) or streaming through a buffer of
// its own larger than the last-level cache (cache: each pass reads and writes every line, so
// the decoders' tables and reference rows are pushed out of the shared cache, and memory is
// busy, as when other decoders, a recorder or the operator's desktop run beside). The
// processes run at nice 0, end with the benchmark (they are killed at its end, and die with
// it should it die first) and are forked before any decoder exists.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace codecbench {

class CBackgroundLoad
{
public:
    enum class Kind { kNone, kBusy, kCache };

    CBackgroundLoad() = default;
    CBackgroundLoad(const CBackgroundLoad&) = delete;
    CBackgroundLoad& operator=(const CBackgroundLoad&) = delete;
    ~CBackgroundLoad() { Stop(); }

    // Removes "--load" (busy) or "--cache-load" (cache) from the arguments; answers the kind
    // asked for, the last one given.
    static Kind TakeFlag(int& argc, char** argv)
    {
        Kind kind = Kind::kNone;
        int kept = 0;
        for (int i = 0; i < argc; ++i) {
            if (std::strcmp(argv[i], "--load") == 0)
                kind = Kind::kBusy;
            else if (std::strcmp(argv[i], "--cache-load") == 0)
                kind = Kind::kCache;
            else
                argv[kept++] = argv[i];
        }
        argc = kept;
        return kind;
    }

    // The size of the last-level cache the processors report (the largest cache level of
    // processor 0), or 0 when none is known.
    static size_t LastLevelCacheBytes()
    {
        size_t largest = 0;
        for (int index = 0; index < 8; ++index) {
            char path[96];
            std::snprintf(path, sizeof(path), "/sys/devices/system/cpu/cpu0/cache/index%d/size", index);
            std::FILE* f = std::fopen(path, "r");
            if (f == nullptr)
                continue;
            unsigned long value = 0;
            char unit = 0;
            const int got = std::fscanf(f, "%lu%c", &value, &unit);
            std::fclose(f);
            if (got < 1)
                continue;
            const size_t bytes = value * (unit == 'K' ? 1024ul : unit == 'M' ? 1024ul * 1024 : 1ul);
            largest = bytes > largest ? bytes : largest;
        }
        if (largest == 0) {
            const long l3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
            largest = l3 > 0 ? static_cast<size_t>(l3) : 0;
        }
        return largest;
    }

    // Starts one process of `kind` per processor; false (none left running) when a fork fails.
    // Prints what runs, so that a table says which load it was taken beside.
    bool Start(Kind kind)
    {
        if (kind == Kind::kNone)
            return true;
        const long processors = sysconf(_SC_NPROCESSORS_ONLN);
        const size_t cache = LastLevelCacheBytes();
        // Twice the cache, and 64 MiB where the processors report none.
        const size_t bytes = cache > 0 ? 2 * cache : size_t{64} << 20;
        std::fflush(stdout);
        std::fflush(stderr);
        for (long i = 0; i < (processors > 0 ? processors : 1); ++i) {
            const pid_t pid = fork();
            if (pid < 0) {
                Stop();
                return false;
            }
            if (pid == 0)
                RunChild(kind, bytes);
            m_children.push_back(pid);
        }
        if (kind == Kind::kBusy) {
            std::printf("background load: %zu busy processes at nice 0\n", m_children.size());
        } else {
            std::printf("background load: %zu processes at nice 0, each reading and writing every line of "
                        "%zu MiB (last-level cache %zu MiB) over and over\n",
                        m_children.size(), bytes >> 20, cache >> 20);
        }
        return true;
    }

    void Stop()
    {
        for (const pid_t pid : m_children)
            kill(pid, SIGKILL);
        for (const pid_t pid : m_children)
            waitpid(pid, nullptr, 0);
        m_children.clear();
    }

private:
    [[noreturn]] static void RunChild(Kind kind, size_t bytes)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // An ordinary program's priority, whatever the benchmark's own (raising it back from a
        // higher nice value may be refused; it then keeps the benchmark's).
        setpriority(PRIO_PROCESS, 0, 0);
        if (kind == Kind::kBusy) {
            volatile uint64_t spin = 0;
            for (;;)
                spin = spin + 1;
        }
        const size_t words = bytes / sizeof(uint64_t);
        auto* buffer = static_cast<uint64_t*>(std::calloc(words, sizeof(uint64_t)));
        if (buffer == nullptr)
            _exit(1);
        // One word of each 64-byte line: every line is read and written back, the most lines
        // per pass; volatile, so that no pass is left out.
        volatile uint64_t* lines = buffer;
        for (;;) {
            for (size_t i = 0; i < words; i += 8)
                lines[i] = lines[i] + 1;
        }
    }

    std::vector<pid_t> m_children;
};

} // namespace codecbench
