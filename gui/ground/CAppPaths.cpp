/*
 * Derives every path from two roots. The program folder is the executable's folder unless an
 * override, guarded by a mutex, replaces it; the base folder comes from CBaseFolderRule. The user
 * folders hang below the base folder and ask the client library for the login on each call, so
 * they follow a change of user without any reset.
 */
#include "ground/CAppPaths.h"

#include "ground/FieldText.h"

#include <CBaseFolderRule.h>
#include <PelkClient.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& OverrideMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& ProgramFolderOverride()
{
    static QString folder;
    return folder;
}

QString Clean(const QString& path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

QString ExecutableFolder()
{
    if (QCoreApplication::instance())
        return Clean(QCoreApplication::applicationDirPath());
    // Without an application object, applicationDirPath() cannot answer, so Linux's link to the
    // running executable is read; the current folder is the last resort.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return Clean(executable.isEmpty() ? QDir::currentPath() : QFileInfo(executable).absolutePath());
}

// The logged-in user as the library reports it, with a name fit to be a folder name.
bool LoggedInUser(QString* name, int* kind)
{
    Pelk_UserInfo user;
    if (Pelk_Client_GetLoginedUser(&user) != PELK_OK)
        return false;
    const QString text = FieldText::read(user.Name);
    if (!CAppPaths::isSafeFolderName(text))
        return false;
    *name = text;
    *kind = user.accountKind;
    return true;
}

} // namespace

QString CAppPaths::programFolder()
{
    {
        // Held while the override is tested and copied, so setProgramFolder() on another thread
        // cannot change the string in between.
        QMutexLocker lock(&OverrideMutex());
        if (!ProgramFolderOverride().isEmpty())
            return ProgramFolderOverride();
    }
    return ExecutableFolder();
}

void CAppPaths::setProgramFolder(const QString& folder)
{
    QMutexLocker lock(&OverrideMutex());
    ProgramFolderOverride() = folder.isEmpty() ? QString() : Clean(folder);
}

QString CAppPaths::programFile(const QString& relative)
{
    return programFolder() + QLatin1Char('/') + relative;
}

QString CAppPaths::baseFolder()
{
    // An override from setProgramFolder() has no effect here.
    return CBaseFolderRule::Choose(ExecutableFolder());
}

QString CAppPaths::baseFile(const QString& relative)
{
    return baseFolder() + QLatin1Char('/') + relative;
}

QString CAppPaths::configFile()
{
    return baseFile(QStringLiteral("config.ini"));
}

bool CAppPaths::isSafeFolderName(const QString& name)
{
    // Two dots are refused anywhere, so "a..b" fails as well.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString CAppPaths::loggedInUserFolder()
{
    QString name;
    int kind = 0;
    // An account kind other than 0 or 1 yields no folder here, while loggedInSettingsFolder()
    // accepts any kind.
    if (!LoggedInUser(&name, &kind) || (kind != 0 && kind != 1))
        return {};
    return baseFile((kind == 1 ? QStringLiteral("data/cloudusers/") : QStringLiteral("data/users/")) + name);
}

QString CAppPaths::loggedInSettingsFolder()
{
    QString name;
    int kind = 0;
    if (!LoggedInUser(&name, &kind))
        return {};
    return baseFile(QStringLiteral("data/users/") + name);
}
