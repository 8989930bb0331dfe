// The whole run of the GUI program, from the command line to the exit code: crash handler,
// translations, the single-instance guard, skin, the client library (through the model
// manager), the login, the main window, the event loop and the ordered shut-down, with a new
// copy started when the loop asks for a restart. Orvane's main only calls run(); tests and
// tools call it in-process, with a QApplication of their own.
//
// The client library starts once per process and is shut down for good at the end of a run,
// so a process runs the start-up at most once past the login.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class COrvaneStartup
{
public:
    // The event loop's exit code that asks for a restart (the skin change sets it).
    static constexpr int kRestartExitCode = 799;
    // main's exit code for an option the program does not know.
    static constexpr int kUsageExitCode = 2;

    struct sSeams {
        // Starts a program without waiting for it; the restart goes through it. Unset: the
        // system's detached start.
        std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
    };

    // Runs the program and returns main's exit code: 0 in every case, after a refused second
    // copy, a cancelled login or a restart request too, but for an unknown option (the usage
    // on standard error, kUsageExitCode, and no window). Makes the QApplication from argc/argv
    // unless one exists already.
    static int run(int& argc, char** argv, const sSeams& seams = {});

    // Starts `program` once this run has shut down: settings saved, the library down and the
    // single-instance guard released, so it may rewrite the files the program used. The caller
    // then ends the event loop. A later call replaces an earlier one.
    static void startAfterExit(const QString& program, const QStringList& arguments);
    // The program startAfterExit holds for the end of the run, empty when none.
    static QString pendingStartProgram();

    // What the command line `arguments` (without the program) ask to be printed instead of a
    // run: the version for --version (-v), a short help for --help (-h), with the program's
    // version file and support address from `programFolder` and the data folder `baseFolder`.
    // Empty when they ask for a run.
    static QString commandLineAnswer(const QStringList& arguments, const QString& programFolder,
                                     const QString& baseFolder);

    // The first of `arguments` (without the program) that is neither ours nor Qt's own
    // (-platform, -style and the others); empty when there is none.
    static QString unknownArgument(const QStringList& arguments);
    // The usage lines of --help.
    static QString usage();

    // The application name: the executable's file name without a trailing ".exe".
    static QString applicationName(const QString& applicationFile);
};
