// Kestrup's course from the command line to the installer start: remove what earlier runs
// left, download into a stamped folder, check it against the SHA-256 that came with its address, ask, wait until
// the application has ended, back the installation up, start the installer. An installation
// that belongs to the system (not writable by this user) is neither backed up nor touched: its
// package goes to the system's package installer instead. Free of widgets; the dialog shows its
// state and answers
// its questions through IUpdatePrompts.
#pragma once

#include "CBackupThread.h"
#include "CDownloadThread.h"
#include "CKestrupArguments.h"
#include "CPackageInstaller.h"
#include "SingleInstanceKeys.h"

#include <QByteArray>
#include <QDir>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class IUpdatePrompts;

class CUpdateFlow : public QObject
{
    Q_OBJECT

public:
    enum class State {
        Idle,
        Failed, // the command line or the download folder cannot be used
        Downloading,
        DownloadFailed,
        Downloaded, // complete and verified; stays here when the operator declines
        BackingUp,
        BackupFailed, // the backup stopped early and the operator kept the old version
        Installing,   // a system installation: the package installer runs
        InstallerFailed,
        Finished, // the installer runs, or the package is installed and the application
                  // started again; the window closes
        Cancelled // the operator gave up while the application was still running
    };
    Q_ENUM(State)

    using InstallerLauncher = std::function<bool(const QString& installer)>;

    explicit CUpdateFlow(IUpdatePrompts& prompts, QObject* parent = nullptr);
    ~CUpdateFlow() override;

    // Replaces the single-instance names (tests use private ones).
    void setInstanceKeys(const SingleInstanceKeys& keys);
    // Replaces the detached start of the installer (tests record the call instead).
    void setInstallerLauncher(InstallerLauncher launcher);
    // Replaces the detached start of the updated application (tests record the call instead).
    void setApplicationLauncher(InstallerLauncher launcher);
    void setStallTimeout(int milliseconds);
    // Whether the installation belongs to the system (decided from the installation folder
    // unless set; tests set it) and the installer that takes the package then.
    void setSystemInstallation(bool system);
    CPackageInstaller& packageInstaller() { return m_packageInstaller; }

    // Checks the arguments, makes the stamped download folder and starts the download.
    // False (state Failed, see errorText()) when nothing could be started.
    bool start(const CKestrupArguments& arguments);
    // Ends running work at once; used when the window closes.
    void abandon();

    State state() const { return m_state; }
    QString errorText() const { return m_error; }
    QString downloadDir() const { return m_downloadDir; }
    QString backupDir() const { return m_backupDir; }
    QString installerPath() const;

    // "yyyyMMdd_hhmmss" of the local time, the name of stamped folders.
    static QString timeStamp();
    // Makes a folder that did not exist before inside `base`, named `stamp` or, when
    // that name is taken, `stamp` + "_2", "_3" and so on; its absolute path, or empty
    // (errno tells why) when none can be made.
    static QString makeNewFolder(const QDir& base, const QString& stamp);
    // Removes the stamped folders of earlier runs from `base` (with what they hold: installers,
    // a part a killed run left); other files and folders, and links, stay.
    static void removeStampedFolders(const QDir& base);
    // Whole percent of `done` in `total`, truncated; -1 when the total is not known
    // or the quotient lies outside 0 to 100.
    static int progressPercent(qint64 done, qint64 total);

signals:
    void progressChanged(int percent);
    void stateChanged(CUpdateFlow::State state);
    void closeRequested();

private slots:
    void onProgress(qint64 done, qint64 total);
    void onDownloadFinish();
    void onBackupFinish();
    void onPackageInstalled(bool ok, const QString& text);

private:
    bool waitForApplicationEnd();
    // Ends the application of process `pid` and waits a little for it to be gone.
    static void closeApplication(qint64 pid);
    void beginBackup();
    void installPackage();
    bool matchesDigest(const QString& file);
    void startInstaller();
    void setState(State state);
    void setFailure(State state, const QString& text);

    IUpdatePrompts& m_prompts;
    CDownloadThread m_downloadThread;
    CBackupThread m_backupThread;
    CPackageInstaller m_packageInstaller;
    std::optional<bool> m_systemInstallation;
    std::optional<SingleInstanceKeys> m_keys;
    InstallerLauncher m_launcher;
    InstallerLauncher m_applicationLauncher;
    State m_state = State::Idle;
    QString m_error;
    QString m_appName;
    QString m_installDir;
    QString m_downloadDir;
    QString m_backupDir;
    QByteArray m_sha256;
    bool m_abandoned = false;
};
