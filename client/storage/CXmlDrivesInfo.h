#pragma once

// Declared and not reached: nothing makes one (record disks live in
// storage.db); kept, with its tests and fuzzer, as the reader and writer of a drives file.

#include <QString>
#include <QStringList>

#include <tinyxml2.h>

// A list of drive paths without duplicates, kept as a small XML document whose root
// is "DrivesInfo". Not locked: the owner serialises access.
class CXmlDrivesInfo
{
public:
    bool addDrive(const QString& path);
    bool hasDrive(const QString& path) const { return m_drives.contains(path, Qt::CaseSensitive); }
    void removeDrive(const QString& path);
    void clearDrives();
    int getFirstDrive(QString& out);
    int getNextDrive(QString& out);

    int loadFile(const char* path);
    int saveFile(const char* path) const;
    int buildDocument(tinyxml2::XMLDocument& doc) const;
    int parseDocument(const tinyxml2::XMLDocument& doc);

    const QStringList& drives() const { return m_drives; }

private:
    QStringList m_drives;
    int m_cursor = 0;
};
