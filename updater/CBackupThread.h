// Copies the installation into a stamped backup folder on its own thread before the
// installer runs. Folders holding user data, downloads and earlier backups are left
// out; symbolic links are copied as links and never followed.
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

class CBackupThread : public QThread
{
    Q_OBJECT

public:
    explicit CBackupThread(QObject* parent = nullptr);
    ~CBackupThread() override;

    // Folder names that are not backed up, at any depth (case-sensitive).
    static const QStringList& skippedFolders();

    void startBackup(const QString& sourceDir, const QString& targetDir);
    // Asks a running walk to end after the current entry and waits for it.
    void stopBackup();

    // Outcome of the last walk, valid after backupFinish().
    bool succeeded() const;
    QString errorText() const;

    // The recursive copy; false at the first entry that cannot be copied (see errorText()).
    bool copyFolder(const QString& from, const QString& to, bool overwrite);

signals:
    // Entry number and entry count of the folder being walked.
    void updateBackupProgress(qint64 entry, qint64 count);
    // The walk has ended, successfully or not.
    void backupFinish();

protected:
    void run() override;

private:
    bool copyEntry(const QString& from, const QString& to, bool overwrite);
    bool fail(const QString& text);

    QString m_sourceDir;
    QString m_targetDir;
    mutable QMutex m_mutex;
    QString m_error;
    bool m_succeeded = false;
    std::atomic<bool> m_stopRequested{false};
};
