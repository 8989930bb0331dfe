#include "ground/CSqlLogManager.h"

#include "CDataFile.h"

#include "ground/CAppPaths.h"
#include "ground/COperatorNotice.h"
#include "ground/FieldText.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Texts are read no longer than the record's fields hold: an operator reads a row's whole text
// (a German text of 64 characters was cut mid-word), and a row written by another program
// cannot make a page read more.
constexpr int kInfoReadChars = static_cast<int>(sizeof(Pelk_LogInfo::Info)) - 1;
constexpr int kNameReadChars = static_cast<int>(sizeof(Pelk_LogInfo::DeviceName)) - 1;

const char* const kCreateOperate =
    "create table operateLogInfo(id INTEGER primary key AUTOINCREMENT,time DateTime,DeviceID int,ChannelID int,"
    "LogType int,SubLogType int, DeviceName varchar(64),Info varchar(256),Status int)";
const char* const kCreateAlarm =
    "create table alarmLogInfo(id INTEGER primary key AUTOINCREMENT, time DateTime,DeviceID int,ChannelID int,"
    "LogType int,SubLogType int, DeviceName varchar(64),Info varchar(256),Status int)";
const char* const kInsertOperate =
    "INSERT INTO operateLogInfo(time,DeviceID,ChannelID,LogType,SubLogType, DeviceName,Info,Status)VALUES "
    "(:time,:DeviceID,:ChannelID,:LogType,:SubLogType, :DeviceName,:Info,:Status)";
const char* const kInsertAlarm =
    "INSERT INTO alarmLogInfo(time,DeviceID,ChannelID,LogType,SubLogType, DeviceName,Info,Status)VALUES "
    "(:time,:DeviceID,:ChannelID,:LogType,:SubLogType,:DeviceName,:Info,:Status)";

std::mutex g_instanceMutex;
CSqlLogManager* g_instance = nullptr;

// A connection of the calling thread to the log file, removed when the object goes away.
class CConnection
{
public:
    CConnection(const QString& file, const QString& role)
        : m_name(QStringLiteral("logs-%1-%2-%3")
                     .arg(role)
                     .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()))
                     .arg(s_serial.fetch_add(1)))
    {
        if (file.isEmpty())
            return;
        QDir().mkpath(QFileInfo(file).absolutePath());
        // SQLite follows a link, and makes the log where a dangling one leads: a regular file
        // (or none yet) only. Owner-only before SQLite makes it (its journals take the file's
        // rights): the log names the devices, users and alarms of the site, as the other stores
        // do.
        if (CDataFile::StoreFileAccess(file, true, &m_failure) == CDataFile::StoreUnusable)
            return;
        // A file this user may only read is opened for reading: the log shows, and the failure
        // says why no new entry is kept.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        if (!db.open()) {
            m_failure = db.lastError().text().trimmed();
            return;
        }
        QSqlQuery query(db);
        // The tables exist from an earlier run: the create statements fail harmlessly.
        query.exec(QString::fromLatin1(kCreateOperate));
        query.exec(QString::fromLatin1(kCreateAlarm));
        // A search of a time span reads its rows from these indexes in time order, so the
        // last day costs the same however long the history is. A file of an older version
        // gets them here, once.
        query.exec(QStringLiteral("create index if not exists operateLogInfoTypeTime on operateLogInfo(LogType, "
                                  "datetime(time))"));
        query.exec(QStringLiteral("create index if not exists alarmLogInfoTypeTime on alarmLogInfo(LogType, "
                                  "datetime(time))"));
        // A damaged file opens, but cannot be read.
        m_ok = query.exec(QStringLiteral("select count(*) from sqlite_master"));
        if (!m_ok)
            m_failure = query.lastError().text().trimmed();
    }
    ~CConnection() { QSqlDatabase::removeDatabase(m_name); }
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    bool ok() const { return m_ok; }
    // Why the file could not be used, or only read, for the operator; empty when it can be
    // read and written, or for no file.
    QString failure() const { return m_failure; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }
    QString name() const { return m_name; }

private:
    // Two managers may keep page connections on one thread; each name is unique.
    static inline std::atomic<quint64> s_serial{0};
    QString m_name;
    bool m_ok = false;
    QString m_failure;
};

const char* TableOf(int logType)
{
    return logType == PELK_LOG_OPERATION ? "operateLogInfo" : "alarmLogInfo";
}

QString SqlTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The number written by `count` digits of `text` from `from`, or -1 when one is not a digit.
int StoredDigits(QStringView text, qsizetype from, int count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

void SetTimeFields(Pelk_LogInfo& record, int year, int month, int day, int hour, int minute, int second)
{
    record.year = year;
    record.month = month;
    record.day = day;
    record.hour = hour;
    record.minute = minute;
    record.second = second;
}

// The text Qt writes, "yyyy-MM-ddTHH:mm:ss" (with or without milliseconds), read field by field:
// a page reads a time on every row, and taking it apart directly costs a fraction of parsing a
// date and a time object from it. False when the text has another shape or is no valid time.
bool ReadStoredTimeFields(QStringView text, Pelk_LogInfo& record)
{
    if (text.size() < 19 || text[4] != u'-' || text[7] != u'-' || (text[10] != u'T' && text[10] != u' ')
        || text[13] != u':' || text[16] != u':')
        return false;
    const int year = StoredDigits(text, 0, 4);
    const int month = StoredDigits(text, 5, 2);
    const int day = StoredDigits(text, 8, 2);
    const int hour = StoredDigits(text, 11, 2);
    const int minute = StoredDigits(text, 14, 2);
    const int second = StoredDigits(text, 17, 2);
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return false;
    SetTimeFields(record, year, month, day, hour, minute, second);
    return true;
}

// The row's time as stored (Qt writes ISO 8601 text) into the record's date and time fields.
// The fields are the stored wall-clock time: the text is read as date and time of day, which
// needs no time-zone lookup per row (a local date-time resolves its zone on every row).
void FillTime(const QVariant& stored, Pelk_LogInfo& record)
{
    const QString text = stored.toString();
    if (ReadStoredTimeFields(text, record))
        return;
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    QTime time = text.size() >= 19 ? QTime::fromString(text.mid(11, 8), Qt::ISODate) : QTime();
    if (!date.isValid() || !time.isValid()) {
        const QDateTime whole = stored.toDateTime();
        if (!whole.isValid())
            return;
        date = whole.date();
        time = whole.time();
    }
    SetTimeFields(record, date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

// The select of the page query and the export: rows of one table in the time range (to the
// second, both ends included), of the log type and, with a filter, its kind (the filter counts
// from 1, alarm types from 0), in time order and by id among rows of the same second. The
// order is the one of the index on (LogType, datetime(time)): a page seeks to its first row
// and reads no further than its size. Info and DeviceName (the name the device had when the
// row was written; null in rows older than that) are read bounded. The last
// column is the row's normalised time, the key the next page starts after. A page's key and
// size are bound values, so one prepared statement serves every page. The key a page starts
// after is worked out from its rows' stored times (TimeKey), not selected: datetime() on every
// row would cost more than the rest of the row.
QString SelectText(int logType, int filter, const QString& keyCondition, bool limited)
{
    QString text = QStringLiteral("select id,time,DeviceID,ChannelID,LogType,SubLogType,%3,"
                                  "substr(Info,1,%1),Status from %2 where LogType = :type and "
                                  "datetime(time) between :begin and :end")
                       .arg(kInfoReadChars)
                       .arg(QLatin1String(TableOf(logType)))
                       .arg(QStringLiteral("substr(DeviceName,1,%1)").arg(kNameReadChars));
    if (filter != 0)
        text += QStringLiteral(" and SubLogType = :sub");
    if (!keyCondition.isEmpty())
        text += QStringLiteral(" and ") + keyCondition;
    text += QStringLiteral(" order by datetime(time), id");
    if (limited)
        text += QStringLiteral(" limit :limit");
    return text;
}

void BindSelect(QSqlQuery& query, const QDateTime& begin, const QDateTime& end, int logType, int filter)
{
    query.bindValue(QStringLiteral(":begin"), SqlTime(begin));
    query.bindValue(QStringLiteral(":end"), SqlTime(end));
    query.bindValue(QStringLiteral(":type"), logType);
    if (filter != 0)
        query.bindValue(QStringLiteral(":sub"), logType == PELK_LOG_OPERATION ? filter : filter - 1);
}

// The row's fields; `storedTime` gets its time as stored.
Pelk_LogInfo RecordOf(const QSqlQuery& query, QString* storedTime = nullptr)
{
    Pelk_LogInfo record;
    record.id = query.value(0).toInt();
    const QVariant stored = query.value(1);
    FillTime(stored, record);
    if (storedTime)
        *storedTime = stored.toString();
    record.DeviceID = query.value(2).toInt();
    record.ChannelID = query.value(3).toInt();
    record.LogType = query.value(4).toInt();
    record.SubLogType = query.value(5).toInt();
    record.Status = query.value(8).toInt();
    return record;
}

// The key of a row whose time is stored as `stored`: the time as datetime() gives it, the order
// of the index. Qt's own text ("yyyy-MM-ddTHH:mm:ss", with or without milliseconds) maps to it
// directly; SQLite is asked for any other shape (a zone, another fraction). Empty when the
// stored text is no time.
QString TimeKey(const QString& stored, const QSqlDatabase& db)
{
    const bool plainShape =
        stored.size() == 19 || (stored.size() == 23 && stored[19] == u'.' && StoredDigits(stored, 20, 3) >= 0);
    Pelk_LogInfo fields;
    if (plainShape && ReadStoredTimeFields(stored, fields)) {
        QString key = stored.left(19);
        key[10] = u' ';
        return key;
    }
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("select datetime(:time)")))
        return QString();
    query.bindValue(QStringLiteral(":time"), stored);
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

} // namespace

// The page connection and the thread that opened it: another thread gets a connection of its
// own for its call, as a connection serves only the thread that opened it.
// It keeps the page statements it prepared, one per statement text, so a page binds its values
// and steps instead of parsing and planning its select again.
class CSqlLogManager::PageConnection
{
public:
    explicit PageConnection(const QString& file)
        : m_thread(QThread::currentThreadId()), m_connection(file, QStringLiteral("page"))
    {
    }
    bool ownedByThisThread() const { return m_thread == QThread::currentThreadId(); }
    CConnection& connection() { return m_connection; }

    // The statement prepared from `text` on this connection, or null when it does not prepare.
    QSqlQuery* statement(const QString& text)
    {
        auto it = m_statements.find(text);
        if (it != m_statements.end())
            return it->second.get();
        auto query = std::make_unique<QSqlQuery>(m_connection.database());
        // Rows are read once, in order: nothing is kept for scrolling back.
        query->setForwardOnly(true);
        if (!query->prepare(text))
            return nullptr;
        return m_statements.emplace(text, std::move(query)).first->second.get();
    }

private:
    Qt::HANDLE m_thread;
    CConnection m_connection;
    // Declared after the connection, so the statements go before it is removed.
    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
};

CSqlLogManager* CSqlLogManager::instance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) {
        const QString folder = CAppPaths::loggedInUserFolder();
        // Before a login there is no user folder: the manager cannot open and refuses records.
        g_instance = new CSqlLogManager(folder.isEmpty() ? QString() : folder + QStringLiteral("/logs.db"));
    }
    return g_instance;
}

void CSqlLogManager::release()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

CSqlLogManager::CSqlLogManager(const QString& databaseFile, QObject* parent)
    : QThread(parent), m_databaseFile(databaseFile)
{
    setObjectName(QStringLiteral("LogsDbWriter"));
    start();
}

CSqlLogManager::~CSqlLogManager()
{
    shutdown();
    m_pageConnection.reset();
}

int CSqlLogManager::addLog(const Pelk_LogInfo& record)
{
    if (m_state.load() == Failed)
        return -1;
    QMutexLocker lock(&m_mutex);
    if (m_stop)
        return -1;
    if (m_queue.size() >= kMaxQueued) {
        m_queue.removeFirst();
        m_dropped.fetch_add(1);
        ++m_done;
    }
    m_queue.append(record);
    ++m_accepted;
    m_queued.wakeOne();
    return 1;
}

void CSqlLogManager::setKeepDays(int days)
{
    m_keepDays.store(days);
    m_keepDaysChanged.store(true);
    // The writer sleeps until there is work; the clean-up is work.
    QMutexLocker lock(&m_mutex);
    m_queued.wakeOne();
}

void CSqlLogManager::shutdown()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_queued.wakeAll();
    }
    wait();
}

bool CSqlLogManager::waitUntilWritten(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (m_done < m_accepted) {
        if (!isRunning() || !m_handled.wait(&m_mutex, deadline))
            return m_done >= m_accepted;
    }
    return true;
}

void CSqlLogManager::run()
{
    CConnection connection(m_databaseFile, QStringLiteral("writer"));
    if (m_databaseFile.isEmpty() || !connection.ok()) {
        qWarning() << "logs.db cannot be opened:" << m_databaseFile << connection.failure();
        // Nothing of the session's operations and alarms is kept until the file is mended: the
        // operator reads which file and why, as for every other store.
        if (!m_databaseFile.isEmpty())
            COperatorNotice::raiseLasting(QStringLiteral("%1: %2").arg(m_databaseFile, connection.failure()));
        m_state.store(Failed);
        QMutexLocker lock(&m_mutex);
        m_dropped.fetch_add(static_cast<uint64_t>(m_queue.size()));
        m_queue.clear();
        m_done = m_accepted;
        m_handled.wakeAll();
        return;
    }
    if (!connection.failure().isEmpty())
        COperatorNotice::raiseLasting(
            QStringLiteral("%1: %2; new entries are not kept").arg(m_databaseFile, connection.failure()));
    m_state.store(Open);

    for (;;) {
        QList<Pelk_LogInfo> batch;
        bool stop = false;
        {
            QMutexLocker lock(&m_mutex);
            // An idle writer sleeps until a record, a clean-up or the stop arrives: each is
            // announced under the mutex, so none is missed between this test and the wait.
            while (m_queue.isEmpty() && !m_stop && !m_keepDaysChanged.load())
                m_queued.wait(&m_mutex);
            batch.swap(m_queue);
            stop = m_stop;
        }
        if (m_keepDaysChanged.exchange(false))
            removeOldRows(connection.name());
        // At shut-down this is the whole rest of the queue, in one transaction.
        writeBatch(connection.name(), batch);
        {
            QMutexLocker lock(&m_mutex);
            m_done += static_cast<uint64_t>(batch.size());
            m_handled.wakeAll();
            if (stop && m_queue.isEmpty())
                break;
        }
    }
    m_state.store(Stopped);
}

void CSqlLogManager::writeBatch(const QString& connection, const QList<Pelk_LogInfo>& batch)
{
    if (batch.isEmpty())
        return;
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    db.transaction();
    QSqlQuery operate(db);
    QSqlQuery alarm(db);
    operate.prepare(QString::fromLatin1(kInsertOperate));
    alarm.prepare(QString::fromLatin1(kInsertAlarm));
    for (const Pelk_LogInfo& record : batch) {
        if (record.LogType != PELK_LOG_OPERATION && record.LogType != PELK_LOG_ALARM)
            continue;
        const bool isOperation = record.LogType == PELK_LOG_OPERATION;
        QSqlQuery& insert = isOperation ? operate : alarm;
        insert.bindValue(
            QStringLiteral(":time"),
            QDateTime(QDate(record.year, record.month, record.day), QTime(record.hour, record.minute, record.second)));
        insert.bindValue(QStringLiteral(":DeviceID"), record.DeviceID);
        insert.bindValue(QStringLiteral(":ChannelID"), record.ChannelID);
        insert.bindValue(QStringLiteral(":LogType"), record.LogType);
        insert.bindValue(QStringLiteral(":SubLogType"), record.SubLogType);
        const QString deviceName = FieldText::read(record.DeviceName);
        insert.bindValue(QStringLiteral(":DeviceName"), deviceName.isEmpty() ? QVariant() : QVariant(deviceName));
        // An alarm row has its text too where it has one (this client's disk alarms name the disk).
        insert.bindValue(QStringLiteral(":Info"), FieldText::read(record.Info));
        insert.bindValue(QStringLiteral(":Status"), isOperation ? 0 : record.Status);
        if (insert.exec()) {
            m_written.fetch_add(1);
        } else {
            // One bad row must not stop the log; the text of the row is not repeated here.
            m_failed.fetch_add(1);
            qWarning() << "logs.db insert failed:" << insert.lastError().text();
        }
    }
    if (!db.commit())
        qWarning() << "logs.db commit failed:" << db.lastError().text();
}

void CSqlLogManager::removeOldRows(const QString& connection)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    const int keepDays = m_keepDays.load();
    for (const char* table : {"operateLogInfo", "alarmLogInfo"}) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("select (select time from %1 order by id limit 1),"
                                       "(select time from %1 order by id desc limit 1)")
                            .arg(QLatin1String(table)))
            || !query.next())
            continue;
        const QDateTime first = query.value(0).toDateTime();
        const QDateTime last = query.value(1).toDateTime();
        if (!first.isValid() || !last.isValid())
            continue;
        const qint64 span = first.daysTo(last);
        if (span <= keepDays)
            continue;
        QSqlQuery remove(db);
        remove.prepare(QStringLiteral("DELETE FROM %1 WHERE datetime(time) < :time").arg(QLatin1String(table)));
        remove.bindValue(QStringLiteral(":time"), SqlTime(first.addDays(span - keepDays)));
        if (!remove.exec())
            qWarning() << "logs.db clean-up failed:" << remove.lastError().text();
    }
}

void CSqlLogManager::queryLogInfo(int pageSize, const QDateTime& begin, const QDateTime& end, int logType, int filter,
                                  int move)
{
    if (logType != m_lastLogType || move == 0) {
        m_page = 0;
        std::fill(std::begin(m_firstId), std::end(m_firstId), 0);
        std::fill(std::begin(m_lastId), std::end(m_lastId), 0);
        std::fill(std::begin(m_firstTime), std::end(m_firstTime), QString());
        std::fill(std::begin(m_lastTime), std::end(m_lastTime), QString());
        m_lastLogType = logType;
    }
    // A page starts at the row after the last of the page before (next) or at the first row of
    // the page it returns to (previous): a key of time and id, so the select seeks to it in the
    // index instead of walking the rows before it.
    QString keyCondition;
    int keyId = 0;
    QString keyTime;
    if (move == 2) {
        if (m_page + 1 < kPages) {
            ++m_page;
        } else {
            // The oldest remembered page is forgotten so that paging forward never ends.
            std::copy(std::begin(m_firstId) + 1, std::end(m_firstId), std::begin(m_firstId));
            std::copy(std::begin(m_lastId) + 1, std::end(m_lastId), std::begin(m_lastId));
            std::copy(std::begin(m_firstTime) + 1, std::end(m_firstTime), std::begin(m_firstTime));
            std::copy(std::begin(m_lastTime) + 1, std::end(m_lastTime), std::begin(m_lastTime));
        }
        m_firstId[m_page] = m_firstId[m_page - 1];
        m_lastId[m_page] = m_lastId[m_page - 1];
        m_firstTime[m_page] = m_firstTime[m_page - 1];
        m_lastTime[m_page] = m_lastTime[m_page - 1];
        keyId = m_lastId[m_page];
        keyTime = m_lastTime[m_page];
        keyCondition = QStringLiteral("(id > :id or datetime(time) > :keyAfter)");
    } else if (move == 1) {
        if (m_page > 0) {
            m_firstId[m_page] = 0;
            m_lastId[m_page] = 0;
            m_firstTime[m_page].clear();
            m_lastTime[m_page].clear();
            --m_page;
        }
        keyId = m_firstId[m_page];
        keyTime = m_firstTime[m_page];
        keyCondition = QStringLiteral("(id >= :id or datetime(time) > :keyAfter)");
    }
    // A page that found nothing has no key: the next one starts at the range's begin again.
    // Rows are mostly written in time order, so the id decides the key condition on nearly
    // every row and datetime() is rarely computed for it.
    if (keyTime.isEmpty())
        keyCondition.clear();

    int count = 0;
    if (pageSize > 0 && (logType == PELK_LOG_OPERATION || logType == PELK_LOG_ALARM)) {
        // A file that failed to open is tried again with the next page.
        if (!m_pageConnection || (m_pageConnection->ownedByThisThread() && !m_pageConnection->connection().ok()))
            m_pageConnection = std::make_unique<PageConnection>(m_databaseFile);
        const QString text = SelectText(logType, filter, keyCondition, true);
        std::unique_ptr<CConnection> foreign;
        std::unique_ptr<QSqlQuery> foreignQuery;
        QSqlQuery* query = nullptr;
        if (m_pageConnection->ownedByThisThread()) {
            if (m_pageConnection->connection().ok())
                query = m_pageConnection->statement(text);
        } else {
            foreign = std::make_unique<CConnection>(m_databaseFile, QStringLiteral("query"));
            foreignQuery = std::make_unique<QSqlQuery>(foreign->database());
            foreignQuery->setForwardOnly(true);
            if (foreign->ok() && foreignQuery->prepare(text))
                query = foreignQuery.get();
        }
        if (query) {
            BindSelect(*query, begin, end, logType, filter);
            if (!keyCondition.isEmpty()) {
                // The key is the page's one lower bound: given the range's begin as well, SQLite
                // seeks to the begin and walks every row before the key. A range moved since
                // the page before still bounds the page.
                query->bindValue(QStringLiteral(":begin"), std::max(SqlTime(begin), keyTime));
                query->bindValue(QStringLiteral(":keyAfter"), keyTime);
                query->bindValue(QStringLiteral(":id"), keyId);
            }
            query->bindValue(QStringLiteral(":limit"), pageSize);
            query->exec();
            QString firstStored;
            QString lastStored;
            while (query->next()) {
                Pelk_LogInfo record = RecordOf(*query, &lastStored);
                FieldText::copy(query->value(7).toString(), record.Info, kInfoReadChars);
                FieldText::copy(query->value(6).toString(), record.DeviceName);
                if (count == 0) {
                    m_firstId[m_page] = record.id;
                    firstStored = lastStored;
                }
                m_lastId[m_page] = record.id;
                ++count;
                emit queryLogInfoResult(record);
            }
            // The kept statement lets its read go, so the writer is never held up by a page.
            query->finish();
            if (count > 0) {
                const QSqlDatabase db = foreign ? foreign->database() : m_pageConnection->connection().database();
                m_firstTime[m_page] = TimeKey(firstStored, db);
                m_lastTime[m_page] = TimeKey(lastStored, db);
            }
        }
    }
    emit getQueryLogInfoNumResult(m_page, filter != 0 ? count : pageSize, m_firstId[m_page], m_lastId[m_page]);
}

void CSqlLogManager::backupLogInfo(const QDateTime& begin, const QDateTime& end, int logType, int filter)
{
    if (logType == PELK_LOG_OPERATION || logType == PELK_LOG_ALARM) {
        CConnection connection(m_databaseFile, QStringLiteral("export"));
        QSqlQuery query(connection.database());
        if (connection.ok() && query.prepare(SelectText(logType, filter, QString(), false))) {
            BindSelect(query, begin, end, logType, filter);
            if (!query.exec())
                query.clear();
            else
                emit emitCreateExcel();
            int n = 0;
            while (query.next()) {
                Pelk_LogInfo record = RecordOf(query);
                FieldText::copy(query.value(7).toString(), record.Info, kInfoReadChars);
                if (filter != 0)
                    FieldText::copy(query.value(6).toString(), record.DeviceName);
                else
                    record.Status = 0;
                emit emitGetBackupLogInfo(record, ++n);
            }
        }
    }
    emit emitCloseExcel();
}
