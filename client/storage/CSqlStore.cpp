#include "storage/CSqlStore.h"

#include "base/settings/CDataFile.h"

#include <QDebug>
#include <QFile>
#include <QSqlDriver>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

std::mutex g_reporterMutex;
CSqlStore::FailureReporter g_reporter;
std::atomic<quint64> g_nextSerial{1};

// Removes the connections a thread opened when that thread ends, on that thread, as Qt asks.
//
// A QThread reports itself finished (and its wait() returns) before the C++ thread-local
// destructors of its native thread run, so for a QThread the clean-up hangs on its finished
// signal, which runs on the thread itself before wait() returns. Otherwise the clean-up could
// still be running while the owner destroys the store or the process exits and Qt's connection
// table goes away under it. Other threads (std::thread, the main thread) are joined or exit
// only after their thread-local destructors, so the destructor does the work there and drops
// the hook first.
void RemoveConnections(std::vector<QString>& names)
{
    for (const QString& name : names) {
        if (QSqlDatabase::contains(name)) {
            {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
    names.clear();
}

struct ThreadConnections {
    // Shared with the finished-signal hook, which runs on this thread before this object's
    // end for a QThread, and never for other threads once the hook is disconnected below.
    struct State {
        std::vector<QString> names;
        bool removedOnFinish = false;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    QMetaObject::Connection hook;

    void Track(const QString& name)
    {
        state->names.push_back(name);
        if (hook)
            return;
        QThread* thread = QThread::currentThread();
        if (!thread)
            return;
        hook = QObject::connect(
            thread, &QThread::finished, thread,
            [shared = state]() {
                RemoveConnections(shared->names);
                shared->removedOnFinish = true;
            },
            Qt::DirectConnection);
    }

    ~ThreadConnections()
    {
        // After the finished hook ran, the QThread object may already be going away on its
        // owner's thread: touch nothing of Qt's then.
        if (state->removedOnFinish)
            return;
        QObject::disconnect(hook);
        RemoveConnections(state->names);
    }
};

thread_local ThreadConnections t_connections;

} // namespace

void CSqlStore::SetFailureReporter(FailureReporter reporter)
{
    std::lock_guard<std::mutex> lock(g_reporterMutex);
    g_reporter = std::move(reporter);
}

void CSqlStore::ReportFailure(const QString& logLine, const QString& errorText)
{
    FailureReporter reporter;
    {
        std::lock_guard<std::mutex> lock(g_reporterMutex);
        reporter = g_reporter;
    }
    if (reporter) {
        reporter(logLine, errorText);
        return;
    }
    if (!logLine.isEmpty())
        qWarning().noquote() << logLine;
    qWarning().noquote() << errorText;
}

CSqlStore::CSqlStore(const QString& connectionName, const QString& filePath)
    : m_connectionName(connectionName), m_filePath(filePath), m_serial(g_nextSerial++)
{
}

CSqlStore::~CSqlStore()
{
    // This thread's connection can go now; other threads drop theirs when they end.
    QString name = ThreadConnectionName();
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QString CSqlStore::ThreadConnectionName() const
{
    return QStringLiteral("%1#%2@%3")
        .arg(m_connectionName)
        .arg(m_serial)
        .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

QSqlDatabase CSqlStore::Connection() const
{
    const QString name = ThreadConnectionName();
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen() && !m_foreign && CDataFile::IsRegularOrMissing(m_filePath))
            db.open(); // a file that failed before is tried again, silently
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    t_connections.Track(name);
    db.setDatabaseName(m_filePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    // What replaced the store's file since it was opened is not followed by a new connection.
    if (!m_foreign && CDataFile::IsRegularOrMissing(m_filePath))
        db.open();
    return db;
}

QSqlQuery CSqlStore::Query() const
{
    return QSqlQuery(Connection());
}

bool CSqlStore::Exec(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!query.prepare(sql))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

bool CSqlStore::Exec(const QString& sql, const QVariantList& values) const
{
    QSqlQuery query = Query();
    return Exec(query, sql, values);
}

bool CSqlStore::ExecBatch(const QString& sql, const std::vector<QVariantList>& rows) const
{
    return ExecTransaction([&](QSqlQuery& query) {
        if (!query.prepare(sql))
            return false;
        for (const QVariantList& row : rows) {
            for (const QVariant& value : row)
                query.addBindValue(value);
            if (!query.exec())
                return false;
        }
        return true;
    });
}

bool CSqlStore::ExecTransaction(const std::function<bool(QSqlQuery& query)>& body) const
{
    QSqlDatabase db = Connection();
    if (!db.transaction())
        return false;
    bool ok = false;
    {
        QSqlQuery query(db);
        ok = body(query);
        query.finish(); // no statement of ours is still active when the commit runs
    }
    if (ok && db.commit())
        return true;
    db.rollback();
    return false;
}

QString CSqlStore::WriteFailure(const QSqlError& error) const
{
    QString refusal;
    if (CDataFile::StoreFileAccess(m_filePath, true, &refusal) == CDataFile::StoreReadWrite)
        refusal = error.text().trimmed();
    return QStringLiteral("%1: %2").arg(m_filePath, refusal);
}

int CSqlStore::NativeErrorCode(const QSqlError& error)
{
    bool ok = false;
    int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code : 0;
}

namespace {

// Why the tables of `db` cannot be read as `layouts` says, or an empty text when they can.
// Names are compared without regard to case, as SQLite does.
QString LayoutMismatch(QSqlDatabase& db, const std::vector<CSqlStore::TableLayout>& layouts)
{
    QStringList reasons;
    for (const CSqlStore::TableLayout& layout : layouts) {
        QSqlQuery query(db);
        // The table names are the store's own constants, never a value from outside.
        if (!query.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(layout.table))) {
            reasons << query.lastError().text().trimmed();
            continue;
        }
        QStringList held;
        while (query.next())
            held << query.value(1).toString();
        if (held.isEmpty())
            continue; // made by the schema statements
        QStringList missing;
        bool inOrder = held.size() >= layout.columns.size();
        for (int i = 0; i < layout.columns.size(); ++i) {
            const QString& column = layout.columns[i];
            if (!held.contains(column, Qt::CaseInsensitive))
                missing << column;
            else if (i >= held.size() || held[i].compare(column, Qt::CaseInsensitive) != 0)
                inOrder = false;
        }
        if (!missing.isEmpty())
            reasons << QStringLiteral("table %1 lacks the columns %2")
                           .arg(layout.table, missing.join(QStringLiteral(", ")));
        else if (!inOrder)
            reasons << QStringLiteral("table %1 holds its columns in another order than %2")
                           .arg(layout.table, layout.columns.join(QStringLiteral(", ")));
    }
    if (reasons.isEmpty())
        return QString();
    return QStringLiteral("not a store of this program: ") + reasons.join(QStringLiteral("; "));
}

} // namespace

bool CSqlStore::Open(const QStringList& schema, const QString& logLineFormat, const std::vector<TableLayout>& layouts)
{
    // SQLite follows a link, and makes the database where a dangling one leads, with its own
    // rights: only a regular file (or none yet) is a store. It is made owner-only before SQLite
    // opens it, so the database never exists with wider rights.
    QString refusal;
    const CDataFile::eStoreAccess access = CDataFile::StoreFileAccess(m_filePath, true, &refusal);
    QSqlDatabase db = Connection();
    QString failure;
    if (access == CDataFile::StoreUnusable) {
        failure = refusal;
    } else if (!db.isOpen()) {
        failure = db.lastError().text();
    } else {
        // SQLite opens any file lazily; the first read tells whether it is a database at all.
        {
            QSqlQuery probe(db);
            if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                failure = probe.lastError().text();
        }
        if (failure.isEmpty()) {
            failure = LayoutMismatch(db, layouts);
            // Left as it is: no schema statement, no upgrade, no statement of the store.
            m_foreign = !failure.isEmpty();
            if (m_foreign)
                db.close();
        }
    }
    if (!failure.isEmpty()) {
        m_openError = QStringLiteral("%1: %2").arg(m_filePath, failure.trimmed());
        ReportFailure(logLineFormat.isEmpty() ? QString() : logLineFormat.arg(failure.trimmed()), m_openError);
        return false;
    }
    m_open = true;
    // SQLite opens a file it may not write for reading: what it holds is shown, but no change
    // is kept, which the operator must know before making one.
    if (access == CDataFile::StoreReadOnly) {
        const QString kept = QStringLiteral("%1; changes are not kept").arg(refusal);
        ReportFailure(logLineFormat.isEmpty() ? QString() : logLineFormat.arg(kept),
                      QStringLiteral("%1: %2").arg(m_filePath, kept));
    }
    for (const QString& statement : schema) {
        QSqlQuery query(db);
        if (!query.exec(statement))
            qWarning().noquote() << "schema statement failed:" << query.lastError().text();
    }
    return true;
}
