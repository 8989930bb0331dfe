/*
 * Chooses the base folder for a program folder and reads the authority file's path from the
 * config.ini there, afresh on each call.
 */
#include "CKestrupSettings.h"

#include "CDataFile.h"
#include "CBaseFolderRule.h"
#include "ConfigKeys.h"

#include <QDir>
#include <QSettings>

QString CKestrupSettings::baseFolder(const QString& programDir)
{
    return CBaseFolderRule::Choose(programDir);
}

QString CKestrupSettings::caFile(const QString& programDir)
{
    const QString base = baseFolder(programDir);
    const QSettings config(CDataFile::SettingsFileName(ConfigKey::FileIn(base)), QSettings::IniFormat);
    const QString path = ConfigKey::CloudCaFile.Read(config).trimmed();
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    // With the base folder "/srv/base", "ca.pem" becomes "/srv/base/ca.pem".
    return base + QLatin1Char('/') + path;
}
