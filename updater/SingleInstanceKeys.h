// The names of the two system-wide objects that keep Orvane to one running instance.
// Orvane holds them while it runs and Kestrup waits on them before it touches the
// installation, so both programs must take the names from this one place.
#pragma once

#include <QString>

struct SingleInstanceKeys
{
    QString semaphoreKey;    // system semaphore guarding the test, named after the application
    QString sharedMemoryKey; // one-byte segment that a running instance holds
};

// Keys for the application called `applicationName` (Orvane's executable name).
SingleInstanceKeys singleInstanceKeys(const QString& applicationName);
