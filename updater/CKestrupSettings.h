// The settings Kestrup shares with the client library: the library's base folder
// (CBaseFolderRule's choice) and the authority file that the
// library trusts for its secure connections, which the download trusts as well.
#pragma once

#include <QString>

class CKestrupSettings
{
public:
    // CBaseFolderRule's choice for the program folder `programDir`; absolute and clean.
    static QString baseFolder(const QString& programDir);
    // Cloud/CaFile of the base folder's config.ini, a relative path taken from the base
    // folder; empty when not set.
    static QString caFile(const QString& programDir);
};
