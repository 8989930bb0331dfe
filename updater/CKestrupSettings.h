// The settings Kestrup shares with the client library: the library's base folder
// (ORVANE_HOME when set, else the program folder) and the authority file that the
// library trusts for its secure connections, which the download trusts as well.
#pragma once

#include <QString>

class CKestrupSettings
{
public:
    // ORVANE_HOME when it is set and not empty, else `programDir`; absolute and clean.
    static QString baseFolder(const QString& programDir);
    // Cloud/CaFile of the base folder's config.ini, a relative path taken from the base
    // folder; empty when not set.
    static QString caFile(const QString& programDir);
};
