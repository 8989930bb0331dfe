#include "base/util/CBaseFolder.h"
#include "base/settings/CBaseFolderRule.h"
#include "base/settings/ConfigKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

#include <utility>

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

// The environment values CBaseFolderRule's choice depends on.
struct ChoiceKey {
    QByteArray orvaneHome;
    QByteArray xdgDataHome;
    QByteArray home;
    bool operator==(const ChoiceKey& other) const
    {
        return orvaneHome == other.orvaneHome && xdgDataHome == other.xdgDataHome && home == other.home;
    }
};

// The last choice and the environment it was made for (guarded by OverrideMutex).
struct KeptChoice {
    bool valid = false;
    ChoiceKey key;
    QString path;
};

KeptChoice& Kept()
{
    static KeptChoice kept;
    return kept;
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
    // The choice looks at the program folder on disk (writable, installed, a data folder of its
    // own), and every line a device login writes asks for it: an offline device is tried again
    // all day long. What can change under a running process is its environment (tests set
    // ORVANE_HOME per case), so the choice is made again only when one of those values changed.
    ChoiceKey key{qgetenv(CBaseFolderRule::kEnvironmentVariable), qgetenv("XDG_DATA_HOME"), qgetenv("HOME")};
    {
        QMutexLocker lock(&OverrideMutex());
        if (!OverridePath().isEmpty())
            return OverridePath();
        const KeptChoice& kept = Kept();
        if (kept.valid && kept.key == key)
            return kept.path;
    }
    const QString path = CBaseFolderRule::Choose(ProgramFolder());
    QMutexLocker lock(&OverrideMutex());
    Kept() = {true, std::move(key), path};
    return path;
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
