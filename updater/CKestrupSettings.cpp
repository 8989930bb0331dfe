#include "CKestrupSettings.h"

#include "ConfigKeys.h"

#include <QDir>
#include <QSettings>

QString CKestrupSettings::baseFolder(const QString& programDir)
{
    const QString fromEnvironment = qEnvironmentVariable("ORVANE_HOME");
    const QString folder = fromEnvironment.isEmpty() ? programDir : fromEnvironment;
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QString CKestrupSettings::caFile(const QString& programDir)
{
    const QString base = baseFolder(programDir);
    const QSettings config(ConfigKey::FileIn(base), QSettings::IniFormat);
    const QString path = ConfigKey::CloudCaFile.Read(config).trimmed();
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return base + QLatin1Char('/') + path;
}
