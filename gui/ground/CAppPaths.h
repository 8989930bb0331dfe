// Where the GUI program finds its files. Shipped files (skin/, translations/, sound/,
// version.txt, Kestrup, Tollek) lie in the program folder, which an installation may keep
// read-only; files the program writes (config.ini, data/, updates/) lie in the base folder,
// the same folder the client library and Kestrup use: CBaseFolderRule picks it for all of
// them (ORVANE_HOME, else the program folder when the user may write it, else the user's data
// folder).
#pragma once

#include <QString>

class CAppPaths
{
public:
    static constexpr const char* kBaseFolderVariable = "ORVANE_HOME";

    // The folder of the executable, absolute, without trailing separator; a folder set by
    // setProgramFolder (tests, tools that run beside another installation) wins.
    static QString programFolder();
    static void setProgramFolder(const QString& folder); // empty: back to the executable's
    static QString programFile(const QString& relative);

    // CBaseFolderRule's choice for the executable's folder; absolute and clean.
    static QString baseFolder();
    static QString baseFile(const QString& relative);
    static QString configFile(); // <base>/config.ini

    // True for a name that can be one folder name below data/: not empty, not "." or "..",
    // no '/', '\\' or control character, no leading dot (the library refuses the same).
    static bool isSafeFolderName(const QString& name);

    // The data folder of the user the client library has logged in: <base>/data/users/<name>
    // for a local account, <base>/data/cloudusers/<name> for a cloud account; empty before a
    // login or for a name that is not a safe folder name. Only the library's answer counts: a
    // user name remembered in config.ini can be edited by hand and never chooses a folder.
    static QString loggedInUserFolder();
    // The folder of the per-user settings: <base>/data/users/<name> for either account kind
    // (the settings pages of both kinds write there); empty before a login.
    static QString loggedInSettingsFolder();
};
