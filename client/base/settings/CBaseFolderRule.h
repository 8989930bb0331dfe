// Which folder the programs keep their files in (config.ini, ErrorLog/, data/, updates/, the
// crash dump): ORVANE_HOME when it is set; else the program folder when the user may write it
// and it is no installation (a build tree, a copy unpacked by hand: the portable layout); else
// the user's own data folder, $XDG_DATA_HOME/Orvane (by default ~/.local/share/Orvane), so one
// installation that belongs to the system serves every desktop user with files of their own.
// Orvane, PelkClient, Kestrup and the tools all ask this one place, so they always agree on the
// folder.
#pragma once

#include "ConfigKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

class CBaseFolderRule
{
public:
    static constexpr const char* kEnvironmentVariable = "ORVANE_HOME";
    // The user's folder below the data home.
    static constexpr const char* kUserFolderName = "Orvane";
    // The file an installation puts into the program folder. Root may write into any folder,
    // so writability alone took /usr/lib/orvane for a portable copy when root started the
    // program: its users, logs and recordings went into the package's folder.
    static constexpr const char* kInstalledMarker = "installed";

    // What the choice depends on, gathered apart so the rule itself is plain data in, path out.
    struct sInputs {
        QString orvaneHome;    // ORVANE_HOME, empty when not set
        QString programFolder; // folder of the running executable
        bool programFolderWritable = false;
        bool programFolderInstalled = false; // the installation marker, and no data of its own yet
        QString xdgDataHome;                 // XDG_DATA_HOME, empty when not set
        QString home;                        // the user's home folder
    };

    // The base folder for these inputs, absolute and clean.
    static QString Decide(const sInputs& inputs)
    {
        if (!inputs.orvaneHome.isEmpty())
            return Clean(inputs.orvaneHome);
        if (inputs.programFolderWritable && !inputs.programFolderInstalled)
            return Clean(inputs.programFolder);
        // A relative XDG_DATA_HOME is invalid and must be ignored, as the XDG rules say.
        const QString dataHome = QDir::isAbsolutePath(inputs.xdgDataHome)
            ? inputs.xdgDataHome
            : inputs.home + QStringLiteral("/.local/share");
        return Clean(dataHome + QLatin1Char('/') + QLatin1String(kUserFolderName));
    }

    // The base folder of this process for the executable in `programFolder`. A user's data
    // folder is made at first use and seeded from the program folder.
    static QString Choose(const QString& programFolder)
    {
        const sInputs inputs = InputsOf(programFolder);
        const QString base = Decide(inputs);
        if (inputs.orvaneHome.isEmpty() && base != Clean(programFolder))
            Prepare(base, programFolder);
        return base;
    }

    // The folder Choose would give, without making anything (for `--help`).
    static QString Peek(const QString& programFolder) { return Decide(InputsOf(programFolder)); }

    // This process's inputs for the executable in `programFolder`.
    static sInputs InputsOf(const QString& programFolder)
    {
        sInputs inputs;
        inputs.orvaneHome = qEnvironmentVariable(kEnvironmentVariable);
        inputs.programFolder = programFolder;
        inputs.programFolderWritable = inputs.orvaneHome.isEmpty() && IsWritable(programFolder);
        // An installed copy that was already used as a portable one keeps its files where they are.
        inputs.programFolderInstalled =
            IsInstallation(programFolder) && !QFileInfo(programFolder + QStringLiteral("/data")).isDir();
        inputs.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
        inputs.home = QDir::homePath();
        return inputs;
    }

    // Whether `folder` was put there by an installation (a package, `cmake --install`).
    static bool IsInstallation(const QString& folder)
    {
        return !folder.isEmpty() && QFileInfo(folder + QLatin1Char('/') + QLatin1String(kInstalledMarker)).isFile();
    }

    // Whether this user may make and change files in `folder`.
    static bool IsWritable(const QString& folder)
    {
        return !folder.isEmpty() && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
    }

    // Makes the user's data folder when it is missing (readable by its owner only: it keeps
    // the user's passwords, recordings and logs) and gives it the program folder's config.ini
    // when it has none yet, which is what the program found there before. False when the
    // folder cannot be made.
    static bool Prepare(const QString& base, const QString& programFolder)
    {
        if (!QFileInfo(base).isDir()) {
            if (!QDir().mkpath(base))
                return false;
            QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QString seed = ConfigKey::FileIn(programFolder);
        const QString config = ConfigKey::FileIn(base);
        if (QFileInfo(seed).isFile() && !QFileInfo::exists(config) && QFile::copy(seed, config))
            QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner);
        return true;
    }

private:
    static QString Clean(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }
};
