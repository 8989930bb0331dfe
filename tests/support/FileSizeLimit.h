#pragma once
// While a FileSizeLimit lives, no file of the process may grow past the bytes given: a write that
// would fails with EFBIG, as on a file system whose largest file it reaches, instead of ending the
// process with SIGXFSZ. A plain way to make a file refuse writes in the test's own process.

#include <csignal>
#include <cstdint>

#include <sys/resource.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(int64_t bytes) : m_signal(std::signal(SIGXFSZ, SIG_IGN))
    {
        m_kept = getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        rlimit limit = m_before;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        m_set = m_kept && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_kept)
            setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Set() const { return m_set; }

private:
    void (*m_signal)(int);
    rlimit m_before{};
    bool m_kept = false;
    bool m_set = false;
};
