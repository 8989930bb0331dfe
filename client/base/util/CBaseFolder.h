// Where the library keeps its files: the data folder, ErrorLog/ and config.ini live under one
// base folder, the one CBaseFolderRule picks for every program (ORVANE_HOME, else the program
// folder when the user may write it, else the user's data folder) unless a caller sets one
// (tests).
#ifndef PELK_CBASEFOLDER_H
#define PELK_CBASEFOLDER_H

#include <QString>

class CBaseFolder
{
public:
    static constexpr const char* kEnvironmentVariable = "ORVANE_HOME";

    // The base folder, absolute and without trailing separator: the folder set by SetPath,
    // else CBaseFolderRule's choice for the program folder.
    static QString Path();
    // Overrides the base folder; an empty text returns to CBaseFolderRule's choice.
    static void SetPath(const QString& path);

    // Folder of the running executable (read once per process).
    static QString ProgramFolder();

    static QString ConfigFile();     // <base>/config.ini
    static QString ErrorLogFolder(); // <base>/ErrorLog
    static QString DataFolder();     // <base>/data

    // <base>/<relative>; `relative` uses '/' separators.
    static QString FilePath(const QString& relative);
};

#endif // PELK_CBASEFOLDER_H
