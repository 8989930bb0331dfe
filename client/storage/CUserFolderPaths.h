// The paths a user's own files store (pictures of its maps, its snapshot, download and record
// folders, its recordings) name files inside its data folder absolutely. When the folder moves
// with a rename, they are carried along: each path that pointed inside the old folder then names
// the same file in the new one, in the same file and format; a path that points elsewhere stays.
#pragma once

#include <QString>
#include <QStringList>

class CUserFolderPaths
{
public:
    // Rewrites, in `newFolder` (where the folder now lies), config.ini's values, the attributes
    // and texts of the XML files and the recordings' index of storage.db. Returns one line for
    // each file that held old paths and could not be rewritten, naming it and the reason.
    static QStringList Carry(const QString& oldFolder, const QString& newFolder);

    // `path` with `oldFolder` replaced by `newFolder` when it is that folder or lies inside it;
    // otherwise `path` itself.
    static QString Moved(const QString& path, const QString& oldFolder, const QString& newFolder);
};
