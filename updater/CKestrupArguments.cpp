#include "CKestrupArguments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

bool CKestrupArguments::parse(const QStringList& arguments)
{
    if (arguments.size() < 5)
        return false;
    url = arguments.at(1);
    downloadBaseDir = arguments.at(2);
    appName = arguments.at(3);
    installDir = arguments.at(4);
    return true;
}

bool CKestrupArguments::validateInstallDir(QString* error) const
{
    // The backup walks this folder and the installer replaces it: a relative path
    // would depend on where Kestrup happened to be started, and the root would make
    // the backup copy the whole machine.
    const QFileInfo info(installDir);
    QString problem;
    if (installDir.isEmpty() || !QDir::isAbsolutePath(installDir))
        problem = QCoreApplication::translate("CKestrup", "The installation folder \"%1\" is not an absolute path.");
    else if (!info.isDir())
        problem = QCoreApplication::translate("CKestrup", "The installation folder \"%1\" does not exist.");
    else if (QDir(info.canonicalFilePath()).isRoot())
        problem = QCoreApplication::translate("CKestrup", "The installation folder \"%1\" is the root folder.");
    if (problem.isEmpty())
        return true;
    if (error)
        *error = problem.arg(installDir);
    return false;
}
