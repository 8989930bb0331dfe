// The last step of an update when the installation belongs to the system: Orvane was
// installed from a Debian package into a folder the user cannot write, so backing it up and
// running an installer there cannot work. The downloaded package goes to the system's package
// installer instead, behind the desktop's privilege prompt (pkexec), which asks an administrator
// for consent; dpkg replaces the installation whole or not at all. Where that cannot be done,
// the operator is told plainly how to install the package by hand.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

class CPackageInstaller : public QObject
{
    Q_OBJECT

public:
    explicit CPackageInstaller(QObject* parent = nullptr);
    ~CPackageInstaller() override;

    // True when this user cannot change `installDir`: an installation of the system's.
    static bool isSystemInstallation(const QString& installDir);
    // The command an operator types to install `package` by hand.
    static QString manualCommand(const QString& package);

    // The privilege prompt that runs the package installer as an administrator; by default
    // pkexec from the PATH. Empty when there is none.
    void setPrivilegeProgram(const QString& program);
    void setPackageTool(const QString& tool); // apt-get, which resolves the dependencies

    // Hands `package` to the package installer. False (see errorText()) when it cannot be
    // started; otherwise finished() follows.
    bool start(const QString& package);
    QString errorText() const { return m_error; }

signals:
    // `ok` when the package is installed; else `text` says why and how to go on by hand.
    void finished(bool ok, const QString& text);

private slots:
    void onFinished(int exitCode, QProcess::ExitStatus status);

private:
    QString m_privilegeProgram;
    QString m_packageTool = QStringLiteral("/usr/bin/apt-get");
    QString m_package;
    QString m_error;
    QProcess m_process;
};
