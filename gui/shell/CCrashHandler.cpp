#include "shell/CCrashHandler.h"

#include "ground/CAppPaths.h"
#include "ground/CAppVersionInfo.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

extern char** environ;

static_assert(std::atomic<void*>::is_always_lock_free, "the handler reads the state pointer");

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kAltStackSize = 256 * 1024; // backtrace and a sanitizer's instrumentation need room
constexpr int kMaxFrames = 64;

// Everything the handler reads, made by install() before any crash can use it.
struct CrashState {
    std::string dumpFile;
    std::string dumpTemporary; // the dump is written here, then renamed over dumpFile
    std::string reporter;
    std::vector<std::string> arguments; // the reporter's first six arguments
    std::vector<char*> argv;            // reporter, six arguments, crash text, null
    char crashText[160] = {};
    void* altStack = nullptr;
    pid_t installThread = 0;
};

std::atomic<CrashState*> g_state{nullptr}; // lock-free, so the handler may read it
std::atomic<bool> g_crashing{false};

// Small formatting into fixed buffers: no allocation, no stdio.
class CFixedText
{
public:
    CFixedText(char* buffer, size_t size) : m_buffer(buffer), m_size(size) { m_buffer[0] = '\0'; }
    CFixedText& text(const char* text)
    {
        while (*text && m_length + 1 < m_size)
            m_buffer[m_length++] = *text++;
        m_buffer[m_length] = '\0';
        return *this;
    }
    CFixedText& number(long long value)
    {
        char digits[24];
        int count = 0;
        unsigned long long magnitude =
            value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0)
            text("-");
        char reversed[24];
        for (int i = 0; i < count; ++i)
            reversed[i] = digits[count - 1 - i];
        reversed[count] = '\0';
        return text(reversed);
    }
    CFixedText& hex(uintptr_t value)
    {
        char digits[2 + 2 * sizeof(uintptr_t) + 1] = "0x";
        for (size_t i = 0; i < 2 * sizeof(uintptr_t); ++i)
            digits[2 + i] = "0123456789abcdef"[(value >> (4 * (2 * sizeof(uintptr_t) - 1 - i))) & 0xf];
        digits[sizeof(digits) - 1] = '\0';
        return text(digits);
    }
    const char* data() const { return m_buffer; }
    size_t length() const { return m_length; }

private:
    char* m_buffer;
    size_t m_size;
    size_t m_length = 0;
};

void WriteAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written <= 0)
            return;
        data += written;
        length -= static_cast<size_t>(written);
    }
}

void WriteText(int fd, const CFixedText& text)
{
    WriteAll(fd, text.data(), text.length());
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "?";
    }
}

uintptr_t ProgramCounter(const void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
    if (!uc)
        return 0;
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
    return 0;
#endif
}

// A new file of this user only for the dump, as the other writers of the data folder make
// theirs: never through a link (whose target a crash would overwrite) and never blocking (a
// named pipe there would hold the crashed program for good). A regular file of ours left by an
// earlier crash gives way; anything else there means no dump. -1 when none could be made.
int OpenDumpTemporary(const CrashState& state)
{
    const char* path = state.dumpTemporary.c_str();
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path, flags, 0600);
    struct stat there = {};
    if (fd < 0 && errno == EEXIST && ::lstat(path, &there) == 0 && S_ISREG(there.st_mode) && there.st_uid == ::geteuid()
        && ::unlink(path) == 0)
        fd = ::open(path, flags, 0600);
    return fd;
}

// Puts the finished dump in its place: the rename replaces an older dump, or a link, itself,
// never what a link leads to; a pipe, a device or a folder at the dump's name stays.
void PlaceDump(const CrashState& state)
{
    struct stat there = {};
    const bool replaceable =
        ::lstat(state.dumpFile.c_str(), &there) != 0 || S_ISREG(there.st_mode) || S_ISLNK(there.st_mode);
    if (!replaceable || ::rename(state.dumpTemporary.c_str(), state.dumpFile.c_str()) != 0) {
        ::unlink(state.dumpTemporary.c_str());
        static const char refused[] = "crash dump not written: its name is taken by what is not a regular file\n";
        WriteAll(STDERR_FILENO, refused, sizeof(refused) - 1);
    }
}

void WriteDump(const CrashState& state, int signal, const siginfo_t* info, const void* context, pid_t thread)
{
    const int fd = OpenDumpTemporary(state);
    if (fd < 0)
        return;
    char threadName[17] = {};
    ::prctl(PR_GET_NAME, threadName, 0, 0, 0);
    char line[256];
    CFixedText header(line, sizeof(line));
    header.text("Orvane crash dump\nsignal: ").number(signal).text(" ").text(SignalName(signal));
    header.text("\ncode: ").number(info ? info->si_code : 0);
    header.text("\naddress: ").hex(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
    header.text("\npc: ").hex(ProgramCounter(context));
    header.text("\nprocess: ").number(::getpid());
    header.text("\nthread: ").number(thread).text(" ").text(threadName).text("\nbacktrace:\n");
    WriteText(fd, header);

    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);

    static const char mapsTitle[] = "maps:\n";
    WriteAll(fd, mapsTitle, sizeof(mapsTitle) - 1);
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0) {
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(maps, buffer, sizeof(buffer))) > 0)
            WriteAll(fd, buffer, static_cast<size_t>(got));
        ::close(maps);
    }
    ::close(fd);
    PlaceDump(state);
}

void StartReporter(CrashState& state, int signal, const siginfo_t* info)
{
    CFixedText crash(state.crashText, sizeof(state.crashText));
    crash.text("Signal:").number(signal).text(" ").text(SignalName(signal));
    crash.text("\nAddress:").hex(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
    crash.text("\nCode:").number(info ? info->si_code : 0);

    char line[256];
    CFixedText debug(line, sizeof(line));
    debug.text("App ")
        .text(state.arguments.size() > 1 ? state.arguments[1].c_str() : "")
        .text(" Crashed, Report Error ")
        .text(state.crashText)
        .text("\n");
    WriteText(STDERR_FILENO, debug);

    if (::access(state.reporter.c_str(), X_OK) != 0)
        return;
    // _Fork runs no fork handlers (malloc's among them), so a crash inside malloc does not
    // deadlock here; nothing waits for the reporter.
    const pid_t child = ::_Fork();
    if (child == 0) {
        ::execve(state.reporter.c_str(), state.argv.data(), environ);
        ::_exit(127);
    }
}

void HandleCrash(int signal, siginfo_t* info, void* context)
{
    // A second thread crashing meanwhile waits for the first to end the process.
    if (g_crashing.exchange(true)) {
        for (;;)
            ::pause();
    }
    CrashState* state = g_state.load();
    if (state) {
        const auto thread = static_cast<pid_t>(::syscall(SYS_gettid));
        WriteDump(*state, signal, info, context, thread);
        StartReporter(*state, signal, info);
    }
    ::_exit(CCrashHandler::kExitCode);
}

struct sigaction CrashAction()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = HandleCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    return action;
}

bool SetAltStack(void* stack)
{
    stack_t alternate;
    std::memset(&alternate, 0, sizeof(alternate));
    alternate.ss_sp = stack;
    alternate.ss_size = kAltStackSize;
    return ::sigaltstack(&alternate, nullptr) == 0;
}

} // namespace

QStringList CCrashHandler::reporterArguments(const QString& applicationFile, const QString& applicationName,
                                             const sVersionInfo& version)
{
    return {applicationFile,
            applicationName,
            QStringLiteral("20"),
            version.version,
            QString::number(version.numbers[4]),
            version.releaseDate.toString(QStringLiteral("yyyyMMdd"))};
}

bool CCrashHandler::install()
{
    const sVersionInfo version =
        CAppVersionInfo::readVersionFile(CAppPaths::programFile(QStringLiteral("version.txt")));
    return install(
        CAppPaths::baseFile(QLatin1String(kDumpFileName)), CAppPaths::programFile(QLatin1String(kReporterName)),
        reporterArguments(QCoreApplication::applicationFilePath(), QCoreApplication::applicationName(), version));
}

bool CCrashHandler::install(const QString& dumpFile, const QString& reporter, const QStringList& reporterArguments)
{
    // Prepared once and never freed: the handler may run until the last instruction of the process.
    static CrashState state;
    if (!state.altStack) {
        void* stack = ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (stack == MAP_FAILED)
            return false;
        state.altStack = stack;
        // backtrace loads its unwinder on first use, which allocates: do that now, not in the handler.
        void* frames[2];
        ::backtrace(frames, 2);
    }
    // Replacing the strings while a crash reads them would be unsafe: the handler is detached
    // for the moment of the change.
    g_state.store(nullptr);
    state.dumpFile = QFile::encodeName(dumpFile).toStdString();
    state.dumpTemporary = state.dumpFile + ".part";
    state.reporter = QFile::encodeName(reporter).toStdString();
    state.arguments.clear();
    for (const QString& argument : reporterArguments)
        state.arguments.push_back(argument.toLocal8Bit().toStdString());
    state.argv.clear();
    state.argv.push_back(state.reporter.data());
    for (std::string& argument : state.arguments)
        state.argv.push_back(argument.data());
    state.argv.push_back(state.crashText);
    state.argv.push_back(nullptr);
    state.installThread = static_cast<pid_t>(::syscall(SYS_gettid));
    g_state.store(&state);

    if (!SetAltStack(state.altStack))
        return false;
    const struct sigaction action = CrashAction();
    for (const int signal : kSignals) {
        if (::sigaction(signal, &action, nullptr) != 0)
            return false;
    }
    return true;
}

int CCrashHandler::keepCrashFilter()
{
    const CrashState* state = g_state.load();
    if (!state)
        return 0;
    if (static_cast<pid_t>(::syscall(SYS_gettid)) == state->installThread) {
        stack_t current;
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp != state->altStack)
            SetAltStack(state->altStack);
    }
    const struct sigaction action = CrashAction();
    int reinstalled = 0;
    for (const int signal : kSignals) {
        struct sigaction current;
        if (::sigaction(signal, nullptr, &current) != 0)
            continue;
        if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == HandleCrash)
            continue;
        if (::sigaction(signal, &action, nullptr) == 0)
            ++reinstalled;
    }
    return reinstalled;
}
