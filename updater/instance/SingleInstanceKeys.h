// The names of the two locks that keep Orvane to one running instance (CSingleInstance).
// Orvane holds them while it runs and Kestrup waits on them before it touches the
// installation, so both programs must take the names from this one place.
//
// The names are scoped by the user and by the base folder: a copy running on another base
// folder (a second installation, a test) is not the same program, and the user in the name
// keeps the names apart wherever one folder serves several users.
#pragma once

#include <QString>

struct SingleInstanceKeys {
    QString guardKey;    // the lock that serialises the test, named after the application
    QString instanceKey; // the lock a running instance holds
    // The base folder: its private lock folder holds the locks when this user has no runtime
    // folder and the temporary folder offers no private one.
    QString baseFolder;
};

// Keys for the application called `applicationName` (Orvane's executable name) working on
// `baseFolder` (ORVANE_HOME, else the program folder), for the user running this process.
SingleInstanceKeys singleInstanceKeys(const QString& applicationName, const QString& baseFolder);
