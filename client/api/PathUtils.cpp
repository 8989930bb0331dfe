#include "api/PathUtils.h"

#include "api/CBaseFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

bool MakeDirPath(const std::string& path)
{
    constexpr std::size_t kMaxPath = 4095;
    if (path.empty() || path.size() > kMaxPath)
        return false;
    std::string walk = path;
    for (char& c : walk)
        if (c == '\\')
            c = '/';
    if (walk.back() != '/')
        walk.push_back('/');

    // Each level in turn, so a failure names the level that could not be made.
    for (std::size_t at = walk.find('/', 1); at != std::string::npos; at = walk.find('/', at + 1)) {
        const QString level = QString::fromLocal8Bit(walk.data(), static_cast<qsizetype>(at));
        if (level.isEmpty() || QFileInfo(level).isDir())
            continue;
        QDir().mkdir(level);
    }
    return QFileInfo(QString::fromLocal8Bit(walk.data(), static_cast<qsizetype>(walk.size()))).isDir();
}

bool DrainSemaphore(QSemaphore& semaphore)
{
    return semaphore.tryAcquire(semaphore.available(), 100);
}

QString PathFromAppParent(const QString& path, const QString& programFolder)
{
    const QString folder = programFolder.isEmpty() ? CBaseFolder::ProgramFolder() : programFolder;
    QString above = QFileInfo(QDir::cleanPath(QDir(folder).absolutePath())).path();
    // The root folder is removed as nothing: its separator stays as the path's own.
    while (above.endsWith(QLatin1Char('/')))
        above.chop(1);
    QString relative = path;
    if (!above.isEmpty())
        relative.remove(above, Qt::CaseSensitive);
    return QStringLiteral("..") + relative;
}
