#include "recordplan/CAutoStartEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString ExecLineOf(const QByteArray& contents)
{
    for (const QByteArray& line : contents.split('\n')) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5)).trimmed();
    }
    return QString();
}

} // namespace

QString CAutoStartEntry::path()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config) + QStringLiteral("/autostart/") + QCoreApplication::applicationName()
        + QStringLiteral(".desktop");
}

QString CAutoStartEntry::execValue(const QString& executable)
{
    QString escaped;
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool CAutoStartEntry::isInstalled()
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ExecLineOf(file.readAll()) == execValue(QCoreApplication::applicationFilePath());
}

bool CAutoStartEntry::install()
{
    const QString file = path();
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QSaveFile entry(file);
    if (!entry.open(QIODevice::WriteOnly))
        return false;
    const QString name = QCoreApplication::applicationName();
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(name, execValue(QCoreApplication::applicationFilePath()));
    const QByteArray bytes = text.toUtf8();
    if (entry.write(bytes) != bytes.size())
        return false;
    return entry.commit();
}

bool CAutoStartEntry::remove()
{
    const QString file = path();
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(file);
}
