// CSqlStore: what every SQLite store of the client library has in common.
//
// How to build a store on it (devices.db, users.db, alarmSetting.db, tour.db, ... all do this):
//
//   class CTourInfoManager : public QObject, public CSqlStore, public CStoreInstance<CTourInfoManager> {
//   public:
//       explicit CTourInfoManager(const QString& dataDir)
//           : CSqlStore("tour", dataDir + "/tour.db")
//       {
//           Open({"CREATE TABLE IF NOT EXISTS Projects (...)", "CREATE TABLE IF NOT EXISTS ..."});
//       }
//   };
//   // after a login:   CTourInfoManager::openInstance(dataDir);
//   // in the exports:  if (auto store = CTourInfoManager::getInstance()) store->...;
//   // below them:      if (auto store = m_tours.Get()) store->...;
//   //                  (m_tours, a CStoreSource<CTourInfoManager>, was handed to the user's
//   //                  constructor; the lifecycle makes it over getInstance)
//
// - Open() creates the file with mode 0600 (folder must exist), opens it, checks that it
//   really is an SQLite database and runs the schema statements. A file that cannot be opened
//   or is not a database is reported once through the failure reporter (error-log line and
//   event (7, 0)); the store stays usable and its statements simply fail. The file is never
//   replaced or truncated, so nothing of a damaged file is lost.
// - A store that reads rows by column position names the columns it reads (Open's layouts). A
//   file whose table of that name holds other columns (another program's database at our
//   file's name) is refused the same way, before any schema statement could change it, and
//   no connection to it is opened again: its statements fail instead of misreading it.
// - Every statement goes through Exec() with bound values ("... WHERE Name=?"); never paste a
//   value into SQL text.
// - Qt refuses to use one connection from two threads, so each thread gets a connection of
//   its own to the same file (named "<connection>#<store>@<thread>"), opened lazily with a
//   busy time-out and dropped when the thread ends. Guard in-memory state with the store's
//   own mutex; SQLite serialises the writers.
// - CStoreInstance<T> keeps the current instance in a shared_ptr: a caller holds its copy for
//   the duration of one operation, so a re-login that opens the store on another user's
//   folder never pulls the object away from a running call.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CSqlStore
{
public:
    // Receives open failures: `logLine` for the error log (may be empty), `errorText` for the
    // operator message event. Installed once by the client context; the default writes a
    // warning to the debug output.
    using FailureReporter = std::function<void(const QString& logLine, const QString& errorText)>;
    static void SetFailureReporter(FailureReporter reporter);
    static void ReportFailure(const QString& logLine, const QString& errorText);

    CSqlStore(const QString& connectionName, const QString& filePath);
    virtual ~CSqlStore();
    CSqlStore(const CSqlStore&) = delete;
    CSqlStore& operator=(const CSqlStore&) = delete;

    const QString& FilePath() const { return m_filePath; }
    const QString& ConnectionName() const { return m_connectionName; }
    // True when the file opened as an SQLite database at construction.
    bool IsOpen() const { return m_open; }
    const QString& OpenError() const { return m_openError; }

    // This thread's connection to the store's file, opened.
    QSqlDatabase Connection() const;
    // A query on this thread's connection.
    QSqlQuery Query() const;

    // Prepares `sql`, binds `values` in order to its '?' placeholders and runs it on `query`
    // (which must come from Query()). On failure the error is in query.lastError().
    static bool Exec(QSqlQuery& query, const QString& sql, const QVariantList& values = {});
    // The same for a statement whose rows are not read.
    bool Exec(const QString& sql, const QVariantList& values = {}) const;

    // Runs `sql` once per entry of `rows` in one transaction on this thread's connection: all
    // rows are written or, when one fails, none is (the transaction is rolled back).
    bool ExecBatch(const QString& sql, const std::vector<QVariantList>& rows) const;

    // Runs `body` with a query on this thread's connection inside one transaction: committed
    // when `body` returns true, rolled back (nothing written) when it returns false or the
    // commit fails. False when the transaction cannot start or does not commit.
    bool ExecTransaction(const std::function<bool(QSqlQuery& query)>& body) const;

    // Why a statement that changes the file failed, naming the file: the system's refusal of
    // the file when there is one (no permission to write it, not a regular file, ...), else
    // the driver's text of `error`.
    QString WriteFailure(const QSqlError& error) const;

    // The SQLite extended result code of a failed statement (for example 2067 for a UNIQUE
    // constraint), or 0 when it is not known.
    static int NativeErrorCode(const QSqlError& error);

    // A table and the columns its rows are read by, in the order they are read. A column an
    // upgrade adds to files of an earlier version is not among them.
    struct TableLayout {
        QString table;
        QStringList columns;
    };

protected:
    // Opens the file and runs the schema statements. `logLinePrefix`, when not empty, is the
    // error-log line written before the failure event, with %1 for the driver's text. Each
    // table of `layouts` that the file already holds must begin with the columns given.
    bool Open(const QStringList& schema, const QString& logLineFormat = QString(),
              const std::vector<TableLayout>& layouts = {});

private:
    QString ThreadConnectionName() const;

    QString m_connectionName;
    QString m_filePath;
    quint64 m_serial;
    bool m_open = false;
    // The file is a database, but not one of this store: it is never opened again.
    std::atomic<bool> m_foreign{false};
    QString m_openError;
};

// The replaceable single instance of a store (see the note at the top).
template <typename T>
class CStoreInstance
{
public:
    static std::shared_ptr<T> getInstance()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Slot();
    }

    template <typename... Args>
    static std::shared_ptr<T> openInstance(Args&&... args)
    {
        auto fresh = std::make_shared<T>(std::forward<Args>(args)...);
        std::shared_ptr<T> old;
        {
            std::lock_guard<std::mutex> lock(Mutex());
            old = Slot();
            Slot() = fresh;
        }
        return fresh; // `old` goes here, outside the lock, unless a caller still holds it
    }

    static void destroyInstance()
    {
        std::shared_ptr<T> old;
        std::lock_guard<std::mutex> lock(Mutex());
        old.swap(Slot());
    }

private:
    // Never destroyed: a store still open when the process ends is left to the operating
    // system, since Qt's SQL registry may already be gone by then.
    static std::mutex& Mutex()
    {
        static auto* mutex = new std::mutex;
        return *mutex;
    }
    static std::shared_ptr<T>& Slot()
    {
        static auto* slot = new std::shared_ptr<T>;
        return *slot;
    }
};
