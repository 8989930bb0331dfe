// The last step of an update when the installation belongs to the system: Orvane was
// installed from a Debian package into a folder the user cannot write, so backing it up and
// running an installer there cannot work. The downloaded package goes to the system's package
// installer instead, behind the desktop's privilege prompt (pkexec), which asks an administrator
// for consent; dpkg replaces the installation whole or not at all. What runs as the
// administrator is Kestrup's own privileged half (CPrivilegedInstall), given the digest: it
// copies the package where only root can write and installs that copy only when it matches, so
// a package swapped in the user's folder during the prompt is never installed. Where that
// cannot be done, the operator is told plainly how to install the package by hand.
#pragma once

#include <QByteArray>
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
    // The command an administrator types to install `package` by hand: `program`'s privileged
    // half under sudo, which installs it only when it matches `sha256`.
    static QString manualCommand(const QString& program, const QByteArray& sha256, const QString& package);

    // The privilege prompt that runs the package installer as an administrator; by default
    // pkexec from the PATH. Empty when there is none.
    void setPrivilegeProgram(const QString& program);

    // Hands `package`, whose SHA-256 is `sha256`, to the package installer. False (see
    // errorText()) when it cannot be started; otherwise finished() follows.
    bool start(const QString& package, const QByteArray& sha256);
    // Ends what start() began: the prompt, or the privileged half, which stops apt-get. Waits
    // a bounded time for it; finished() does not follow.
    void cancel();
    QString errorText() const { return m_error; }

signals:
    // `ok` when the package is installed; else `text` says why and how to go on by hand.
    void finished(bool ok, const QString& text);

private slots:
    void onFinished(int exitCode, QProcess::ExitStatus status);

private:
    QString manualCommand() const;
    // Kestrup itself, whose privileged half the prompt runs.
    static QString installProgram();

    QString m_privilegeProgram;
    QString m_package;
    QByteArray m_sha256;
    QString m_error;
    QProcess m_process;
};
