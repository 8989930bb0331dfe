// Where the library keeps its files: the data folder, ErrorLog/ and config.ini live under one
// base folder. It is the program's own folder unless the environment variable ORVANE_HOME names
// another (for read-only installs) or a caller sets one (the GUI program's option, tests).
#ifndef PELK_CBASEFOLDER_H
#define PELK_CBASEFOLDER_H

#include <QString>

class CBaseFolder {
public:
    static constexpr const char* kEnvironmentVariable = "ORVANE_HOME";

    // The base folder, absolute and without trailing separator: the folder set by SetPath,
    // else ORVANE_HOME when it is set and not empty, else the program folder.
    static QString Path();
    // Overrides the base folder; an empty text returns to ORVANE_HOME or the program folder.
    static void SetPath(const QString& path);

    // Folder of the running executable.
    static QString ProgramFolder();

    static QString ConfigFile();     // <base>/config.ini
    static QString ErrorLogFolder(); // <base>/ErrorLog
    static QString DataFolder();     // <base>/data

    // <base>/<relative>; `relative` uses '/' separators.
    static QString FilePath(const QString& relative);
};

#endif // PELK_CBASEFOLDER_H
