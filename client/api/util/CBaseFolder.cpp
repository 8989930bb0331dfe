#include "api/util/CBaseFolder.h"
#include "api/settings/CBaseFolderRule.h"
#include "api/settings/ConfigKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& OverrideMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& OverridePath()
{
    static QString path;
    return path;
}

QString Clean(const QString& path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

} // namespace

QString CBaseFolder::ProgramFolder()
{
    // The library has no QCoreApplication to ask when a plain program loads it. The executable
    // stays where it is for the life of the process, and every log line of a device login asks
    // for this folder, so the link is read once.
    static const QString folder = [] {
        const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
        return executable.isEmpty() ? QString() : Clean(QFileInfo(executable).absolutePath());
    }();
    return folder.isEmpty() ? Clean(QDir::currentPath()) : folder;
}

QString CBaseFolder::Path()
{
    {
        QMutexLocker lock(&OverrideMutex());
        if (!OverridePath().isEmpty())
            return OverridePath();
    }
    return CBaseFolderRule::Choose(ProgramFolder());
}

void CBaseFolder::SetPath(const QString& path)
{
    QMutexLocker lock(&OverrideMutex());
    OverridePath() = path.isEmpty() ? QString() : Clean(path);
}

QString CBaseFolder::FilePath(const QString& relative)
{
    return Path() + QLatin1Char('/') + relative;
}

QString CBaseFolder::ConfigFile()
{
    return FilePath(QString::fromLatin1(ConfigKey::kFileName));
}

QString CBaseFolder::ErrorLogFolder()
{
    return FilePath(QStringLiteral("ErrorLog"));
}

QString CBaseFolder::DataFolder()
{
    return FilePath(QStringLiteral("data"));
}
