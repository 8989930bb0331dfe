// The program's own version facts (version.txt in the program folder) and the update check:
// about a second after it starts and then every ten minutes a thread asks the update service,
// through the client library, for a newer version; when there is one and version.txt allows
// updating it emits kestrupd(true), and startUpdater starts Kestrup with the download address.
//
// The checker is stopped and joined (with a bound) before the client library is shut down:
// shutdown() does that for the program's instance.
#pragma once

#include <PelkClient.h>

#include <QDate>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

struct sVersionInfo {
    QString appName;
    QString version;          // as written ("V1.0.3.7.2208"), or built for the newest version
    unsigned numbers[5] = {}; // N1-N5; parts that are missing or no number read 0
    QDate releaseDate;
    QString email;
    QString homePage;
    QString downloadUrl; // newest version only
    QString notes;
};

class CAppVersionInfo : public QThread
{
    Q_OBJECT
public:
    // The program's instance, created (and its checker started) on first use.
    static CAppVersionInfo* instance();
    // Stops the program's checker and waits for it at most `waitMs`; the instance is deleted
    // once its thread has ended. False when the thread was still running when the wait ended
    // (a check the library is still answering); the process then ends with it.
    static bool shutdown(int waitMs = 5000);

    // Reads version.txt of the program folder and starts the checker: first check after
    // `firstCheckMs`, then every `intervalMs`.
    explicit CAppVersionInfo(int firstCheckMs = 1000, int intervalMs = 600000, QObject* parent = nullptr);
    ~CAppVersionInfo() override; // stops the checker and waits for it

    // The facts of a version.txt (a missing or malformed file gives empty values).
    static sVersionInfo readVersionFile(const QString& path, bool* updatable = nullptr);
    // The version text sent to the update service: N1 - 1, 20, N3 and N4.
    static QString queryVersionText(const sVersionInfo& current);
    // The newest version as built from the service's answer (or from the text sent, when the
    // query failed and left the buffer as it was).
    static sVersionInfo newestVersionFrom(const sVersionInfo& current, const Pelk_UpdateCheckInfo& answer);

    sVersionInfo currentVersion() const;
    sVersionInfo newestVersion() const;
    bool versionFileExists() const { return m_exists; }
    bool isUpdatable() const { return m_updatable; }
    bool isUpdateAvailable() const { return m_updateAvailable.load(); }

    // Starts Kestrup (program folder) with the download address, <base>/updates/, the
    // application name and the program folder, when an update is available; ends the
    // checker and emits kestrupd(false). False without doing anything when no update is
    // available, or when the process could not be started.
    bool startUpdater();

    // Ends the checker's loop and waits at most `waitMs` for its thread; true when it ended.
    bool stop(int waitMs);

signals:
    void kestrupd(bool available);
    // After every check, whatever its answer (the about dialog, tests).
    void versionChecked(bool available);

protected:
    void run() override;

private:
    bool checkVersion();

    const int m_firstCheckMs;
    const int m_intervalMs;
    bool m_exists = false;
    bool m_updatable = false;
    std::atomic<bool> m_updateAvailable{false};
    std::atomic<bool> m_running{true};

    mutable QMutex m_mutex; // guards the two records and the wake-up below
    QWaitCondition m_wake;
    sVersionInfo m_current;
    sVersionInfo m_newest;
};
