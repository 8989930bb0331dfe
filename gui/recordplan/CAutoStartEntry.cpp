/*
 * Manages the desktop entry that starts this program at login. install writes it, remove deletes
 * it, and isInstalled compares its Exec line with the one install would write now, so an entry for
 * a moved program or another base folder counts as not installed.
 */
#include "recordplan/CAutoStartEntry.h"

#include "CBaseFolderRule.h"
#include "CDataFile.h"
#include "ground/CAppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Takes the first Exec line. Without one the result is empty and cannot match execLine, which is
// at least a quoted path.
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
    // The XDG base directory rules have relative paths ignored.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config) + QStringLiteral("/autostart/") + QCoreApplication::applicationName()
        + QStringLiteral(".desktop");
}

QString CAutoStartEntry::execValue(const QString& executable)
{
    QString escaped;
    for (const QChar c : executable) {
        // Quotes, backticks, dollars and backslashes get a backslash, and a percent sign is
        // doubled because it starts a field code: /opt/a$b%c becomes "/opt/a\$b%%c".
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            escaped += QLatin1Char('%');
        escaped += c;
    }
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString CAutoStartEntry::execLine()
{
    const QString program = execValue(QCoreApplication::applicationFilePath());
    if (qEnvironmentVariableIsEmpty(CBaseFolderRule::kEnvironmentVariable))
        return program;
    // A login session need not have the variable, so the entry sets it through env.
    return QStringLiteral("env ")
        + execValue(QLatin1String(CBaseFolderRule::kEnvironmentVariable) + QLatin1Char('=') + CAppPaths::baseFolder())
        + QLatin1Char(' ') + program;
}

bool CAutoStartEntry::isInstalled()
{
    // A desktop entry is a few lines; a larger file, or a link to a device, is none of ours.
    QByteArray bytes;
    if (CDataFile::Read(path(), 64 * 1024, bytes) != CDataFile::ReadOk)
        return false;
    return ExecLineOf(bytes) == execLine();
}

bool CAutoStartEntry::install()
{
    const QString file = path();
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    const QString name = QCoreApplication::applicationName();
    // One arg call fills both places at once; chained calls would also replace a %2 inside the
    // name.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(name, execLine());
    return CDataFile::Write(file, text.toUtf8());
}

bool CAutoStartEntry::remove()
{
    const QString file = path();
    const QFileInfo info(file);
    // exists() follows links, so a dangling link needs the second test to be removed too.
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(file);
}
