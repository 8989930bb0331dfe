/*
 * Reads the program's version facts from a settings file and lets a thread ask the client library
 * at intervals whether a newer version exists. The constructor fills the version fields before it
 * starts the thread; from then on m_mutex guards m_current and m_newest, while two atomics carry
 * the running state and the offer. Each pass of run() calls checkVersion(), which stores the
 * answer, and then emits the signals. startUpdater() takes up the offer, launches the updater
 * process and ends the loop.
 */
#include "ground/CAppVersionInfo.h"

#include "ground/AppSettingKeys.h"
#include "ground/CAppPaths.h"
#include "ground/CSettingsFile.h"
#include "ground/FieldText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QProcess>
#include <QStringList>

#include <mutex>

Q_LOGGING_CATEGORY(lcUpdate, "orvane.update")

namespace {

std::mutex g_versionInfoMutex;
CAppVersionInfo* g_versionInfo = nullptr;

// Dot-separated numbers after an optional leading "V"; parts that are missing or not a number
// read 0.
void ParseNumbers(QString text, unsigned* numbers, int count)
{
    if (text.startsWith(QLatin1Char('V'), Qt::CaseInsensitive))
        text.remove(0, 1);
    const QStringList parts = text.split(QLatin1Char('.'));
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        // A missing part never reaches toUInt, so ok stays false: "V1.0.3" with a count of 5 gives
        // 1, 0, 3, 0, 0.
        const unsigned value = i < parts.size() ? parts[i].trimmed().toUInt(&ok) : 0;
        numbers[i] = ok ? value : 0;
    }
}

QString VersionFile()
{
    return CAppPaths::programFile(QStringLiteral("version.txt"));
}

} // namespace

CAppVersionInfo* CAppVersionInfo::instance()
{
    std::lock_guard<std::mutex> lock(g_versionInfoMutex);
    if (!g_versionInfo)
        g_versionInfo = new CAppVersionInfo();
    return g_versionInfo;
}

bool CAppVersionInfo::shutdown(int waitMs)
{
    // Held through the wait and the delete, so instance() on another thread blocks meanwhile and
    // cannot return the object being deleted.
    std::lock_guard<std::mutex> lock(g_versionInfoMutex);
    if (!g_versionInfo)
        return true;
    // After a time-out the pointer is kept and a later call can wait again; deleting here would
    // make the destructor wait without limit.
    if (!g_versionInfo->stop(waitMs))
        return false;
    delete g_versionInfo;
    g_versionInfo = nullptr;
    return true;
}

CAppVersionInfo::CAppVersionInfo(int firstCheckMs, int intervalMs, QObject* parent)
    : QThread(parent), m_firstCheckMs(firstCheckMs), m_intervalMs(intervalMs)
{
    m_exists = QFileInfo::exists(VersionFile());
    m_current = readVersionFile(VersionFile(), &m_updatable);
    // Started last: run() reads m_updatable without the mutex, so it must be set before the thread
    // exists and not change afterwards.
    start();
}

CAppVersionInfo::~CAppVersionInfo()
{
    stop(-1);
}

sVersionInfo CAppVersionInfo::readVersionFile(const QString& path, bool* updatable)
{
    const CSettingsFile file(path);
    sVersionInfo info;
    info.version = file.read(VersionKey::Version);
    ParseNumbers(info.version, info.numbers, 5);
    info.releaseDate = QDate::fromString(file.read(VersionKey::ReleaseDate), QStringLiteral("yyyyMMdd"));
    info.email = file.read(VersionKey::Email);
    info.homePage = file.read(VersionKey::HomePage);
    info.notes = file.read(VersionKey::WhatsNew);
    info.appName = file.read(VersionKey::AppName);
    if (updatable)
        *updatable = file.read(VersionKey::Updatable);
    return info;
}

QString CAppVersionInfo::queryVersionText(const sVersionInfo& current)
{
    const unsigned major = current.numbers[0] > 0 ? current.numbers[0] - 1 : 0;
    return QStringLiteral("%1.20.%2.%3").arg(major).arg(current.numbers[2]).arg(current.numbers[3]);
}

sVersionInfo CAppVersionInfo::newestVersionFrom(const sVersionInfo& current, const Pelk_UpdateCheckInfo& answer)
{
    unsigned answered[4] = {};
    ParseNumbers(FieldText::read(answer.version), answered, 4);
    sVersionInfo newest;
    newest.numbers[0] = current.numbers[0];
    newest.numbers[1] = 20;
    newest.numbers[2] = answered[2];
    newest.numbers[3] = answered[3];
    newest.version = QStringLiteral("V%1.%2.%3.%4")
                         .arg(newest.numbers[0])
                         .arg(newest.numbers[1])
                         .arg(newest.numbers[2])
                         .arg(newest.numbers[3]);
    newest.downloadUrl = FieldText::read(answer.downloadUrl);
    newest.notes = FieldText::read(answer.releaseNotes);
    return newest;
}

sVersionInfo CAppVersionInfo::currentVersion() const
{
    QMutexLocker lock(&m_mutex);
    return m_current;
}

sVersionInfo CAppVersionInfo::newestVersion() const
{
    QMutexLocker lock(&m_mutex);
    return m_newest;
}

bool CAppVersionInfo::checkVersion()
{
    Pelk_UpdateCheckInfo info;
    FieldText::copy(queryVersionText(currentVersion()), info.version);
    const bool available = Pelk_Client_CheckKestrup(&info, nullptr, nullptr, 0) > 0;
    const sVersionInfo newest = newestVersionFrom(currentVersion(), info);
    // Locked only after the library call, so that currentVersion() and newestVersion() do not
    // block while the service is answering.
    QMutexLocker lock(&m_mutex);
    m_newest = newest;
    // Once the updater has been started, a late answer offers nothing more.
    m_updateAvailable.store(available && m_running.load());
    return m_updateAvailable.load();
}

void CAppVersionInfo::run()
{
    QDeadlineTimer next(m_firstCheckMs);
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            // The flag and the deadline are tested again after every wake-up, since a condition
            // wait may return early. The enclosing block releases the mutex before checkVersion()
            // locks it, as QMutex is not recursive.
            while (m_running.load() && !next.hasExpired())
                m_wake.wait(&m_mutex, next);
            if (!m_running.load())
                return;
        }
        const bool available = checkVersion();
        if (available && m_updatable)
            emit kestrupd(true);
        emit versionChecked(available);
        next.setRemainingTime(m_intervalMs);
    }
}

bool CAppVersionInfo::stop(int waitMs)
{
    {
        QMutexLocker lock(&m_mutex);
        // Changed under the mutex, so it cannot fall between run()'s test and its wait, where the
        // wake-up would be lost.
        m_running.store(false);
        m_wake.wakeAll();
    }
    return waitMs < 0 ? wait() : wait(QDeadlineTimer(waitMs));
}

bool CAppVersionInfo::startUpdater()
{
    // The exchange tests and clears the offer in one step, so of two calls for the same offer only
    // one starts the process.
    if (!m_updateAvailable.exchange(false))
        return false;
    qCInfo(lcUpdate) << "starting the updater";
    const QString downloads = CAppPaths::baseFile(QStringLiteral("updates/"));
    QDir().mkpath(downloads);
    const QStringList arguments{newestVersion().downloadUrl, downloads, QCoreApplication::applicationName(),
                                CAppPaths::programFolder()};
    const bool started = QProcess::startDetached(CAppPaths::programFile(QStringLiteral("Kestrup")), arguments);
    {
        QMutexLocker lock(&m_mutex);
        m_running.store(false);
        m_wake.wakeAll();
    }
    emit kestrupd(false);
    return started;
}
