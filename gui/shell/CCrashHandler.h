// What the program does when it crashes: a handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGABRT, running on an alternate stack (so a stack overflow is caught too), writes
// CrashDumpFile.dmp into the base folder (signal, fault address, thread, backtrace and the
// process's memory map, as text), starts the crash reporter Tollek of the program folder with
// its seven arguments when it is there, and ends the process with 255.
//
// A crash can happen anywhere, with any lock held (inside malloc too), so the handler itself
// allocates nothing and calls neither Qt nor stdio: every path, argument and buffer is made
// by install(), at start-up, and the handler only formats numbers into fixed buffers and
// calls async-signal-safe system functions.
#pragma once

#include <QString>
#include <QStringList>

struct sVersionInfo;

class CCrashHandler
{
public:
    static constexpr int kExitCode = 255;
    static constexpr const char* kDumpFileName = "CrashDumpFile.dmp";
    static constexpr const char* kReporterName = "Tollek";

    // Installs the handler for the program: the dump goes to <base folder>/CrashDumpFile.dmp,
    // the reporter is <program folder>/Tollek, its arguments are taken from the application
    // and the program folder's version.txt. The alternate stack belongs to the calling thread
    // (the GUI thread); a crash on another thread is handled on that thread's own stack.
    static bool install();
    // The same with everything given; `reporterArguments` are the first six arguments of the
    // reporter, the crash text is added as the seventh when the crash happens.
    static bool install(const QString& dumpFile, const QString& reporter, const QStringList& reporterArguments);

    // Reinstalls the handler for every signal whose handler someone replaced since (the
    // library, an SDK or a sanitizer may install their own), and our alternate stack on the
    // installing thread. Called after the client library has started and after the login.
    // Returns how many signal handlers were put back; 0 before install().
    static int keepCrashFilter();

    // The reporter's first six arguments: application file, application name, "20", the
    // version text, its fifth number and the release date (yyyyMMdd).
    static QStringList reporterArguments(const QString& applicationFile, const QString& applicationName,
                                         const sVersionInfo& version);
};
