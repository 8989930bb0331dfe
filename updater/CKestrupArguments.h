// Kestrup's command line as Orvane passes it: installer URL, download base folder,
// application name and installation folder, in this order.
#pragma once

#include <QString>
#include <QStringList>

class CKestrupArguments
{
public:
    // Exit code when the command line lacks one of the four arguments.
    static constexpr int kMissingArgumentsExitCode = -1;

    // `arguments` includes the program name first, as QCoreApplication::arguments()
    // gives it. False when fewer than four arguments follow it; more are ignored.
    bool parse(const QStringList& arguments);

    // Checks that the installation folder can be backed up and updated: an existing,
    // absolute folder that is not the root. Fills `error` (translated) when not.
    bool validateInstallDir(QString* error) const;

    QString url;
    QString downloadBaseDir;
    QString appName;
    QString installDir;
};
