// The names of the two system-wide objects that keep Orvane to one running instance.
// Orvane holds them while it runs and Kestrup waits on them before it touches the
// installation, so both programs must take the names from this one place.
//
// The names are scoped by the user and by the base folder: the system objects are shared by
// every user of the machine, so unscoped names would let one user's copy refuse another
// user's, and a copy running on another base folder (a second installation, a test) is not
// the same program.
#pragma once

#include <QString>

struct SingleInstanceKeys
{
    QString semaphoreKey;    // system semaphore guarding the test, named after the application
    QString sharedMemoryKey; // one-byte segment that a running instance holds
};

// Keys for the application called `applicationName` (Orvane's executable name) working on
// `baseFolder` (ORVANE_HOME, else the program folder), for the user running this process.
SingleInstanceKeys singleInstanceKeys(const QString& applicationName, const QString& baseFolder);
