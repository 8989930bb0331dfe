#include "storage/CStorageManager.h"

#include "base/util/TextUtils.h"
#include "storage/CRecordPlanScheduler.h"
#include "storage/OpenRecordFiles.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <QSqlError>

#include <limits>

#include <unistd.h>

namespace {

const char* const kSelectRecord = "SELECT * FROM ManualRecord WHERE ";
const char* const kInsertRecord = "INSERT INTO ManualRecord (Wnd,DevID,Channel,Date,StartTime,EndTime,Type,FileSize,"
                                  "FileDriver,FilePath,Provider)VALUES(?,?,?,?,?,?,?,?,?,?,?)";

Pelk_RecordPlan PlanFromRow(const QSqlQuery& row)
{
    Pelk_RecordPlan plan;
    plan.Wnd = row.value(0).toInt();
    plan.Enable = row.value(1).toInt() != 0 ? 1 : 0;
    plan.DaysOfWeek = 1; // the column is not trusted; the scheduler does not consult it
    plan.Begin = row.value(3).toInt();
    plan.End = row.value(4).toInt();
    plan.bDaysWeek = row.value(5).toInt() != 0 ? 1 : 0;
    uint8_t* days[] = {&plan.bMon, &plan.bTue, &plan.bWedn, &plan.bThur, &plan.bFri, &plan.bSat, &plan.bSun};
    for (int i = 0; i < 7; ++i)
        *days[i] = row.value(6 + i).toInt() != 0 ? 1 : 0;
    return plan;
}

QVariantList PlanValues(const Pelk_RecordPlan& plan)
{
    return {plan.Enable != 0 ? 1 : 0,
            static_cast<int16_t>(plan.DaysOfWeek),
            plan.Begin,
            plan.End,
            plan.bDaysWeek != 0 ? 1 : 0,
            plan.bMon != 0 ? 1 : 0,
            plan.bTue != 0 ? 1 : 0,
            plan.bWedn != 0 ? 1 : 0,
            plan.bThur != 0 ? 1 : 0,
            plan.bFri != 0 ? 1 : 0,
            plan.bSat != 0 ? 1 : 0,
            plan.bSun != 0 ? 1 : 0};
}

} // namespace

CStorageManager::CStorageManager(const QString& dataDir, CPartSource<CRecordPlanScheduler> plans)
    : CSqlStore(QStringLiteral("storage"), dataDir + QStringLiteral("/storage.db")), m_plans(std::move(plans))
{
    Open({QStringLiteral(
              "CREATE TABLE IF NOT EXISTS ManualRecord (ID INTEGER PRIMARY KEY AUTOINCREMENT,Wnd INTEGER NOT "
              "NULL,DevID INTEGER NOT NULL, Channel INTEGER NOT NULL, Date INTEGER NOT NULL,StartTime INTEGER "
              "NOT NULL, EndTime INTEGER NOT NULL, Type INTEGER NOT NULL, FileSize INTEGER NOT NULL, FileDriver "
              "VARCHAR(256) NOT NULL,FilePath VARCHAR(256) NOT NULL,Provider INTEGER NOT NULL)"),
          QStringLiteral(
              "CREATE TABLE IF NOT EXISTS Plan (Wnd INTEGER PRIMARY KEY AUTOINCREMENT,Enable INTEGER NOT NULL,"
              "DaysOfWeek INTEGER NOT NULL, Begin INTEGER NOT NULL, End INTEGER NOT NULL, bDaysWeek INTEGER NOT "
              "NULL, bMon INTEGER NOT NULL, bTue INTEGER NOT NULL, bWedn INTEGER NOT NULL, bThur INTEGER NOT "
              "NULL, bFri INTEGER NOT NULL, bSat INTEGER NOT NULL, bSun INTEGER NOT NULL)"),
          // The searches of a channel's recordings run on every record search and playback.
          QStringLiteral("CREATE INDEX IF NOT EXISTS ManualRecordChannel ON ManualRecord (DevID, Channel, StartTime)"),
          // The longest file of a channel, read from this index in one step, gives the search its
          // lower bound on StartTime; SQLite keeps it up to date for every writer of the file.
          QStringLiteral("CREATE INDEX IF NOT EXISTS ManualRecordChannelSpan ON ManualRecord (DevID, Channel, "
                         "EndTime - StartTime)")});
    m_writer = std::thread([this] { writerLoop(); });
}

CStorageManager::~CStorageManager()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stopWriter = true;
    }
    m_queueWake.notify_all();
    if (m_writer.joinable())
        m_writer.join();
    flushRecordFiles();
}

void CStorageManager::writerLoop()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    for (;;) {
        m_queueWake.wait(lock, [this] { return m_stopWriter || !m_queued.empty(); });
        if (m_stopWriter)
            return; // the destructor writes the rest on its own thread
        // A burst gathers until it is full or its first row has waited long enough.
        m_queueWake.wait_for(lock, kBurstWait, [this] { return m_stopWriter || m_queued.size() >= kBurstRows; });
        lock.unlock();
        {
            QMutexLocker files(&m_fileMutex);
            writeQueuedLocked();
        }
        lock.lock();
    }
}

void CStorageManager::flushRecordFiles()
{
    QMutexLocker lock(&m_fileMutex);
    writeQueuedLocked();
}

void CStorageManager::writeQueuedLocked()
{
    std::vector<QueuedRow> rows;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        rows.swap(m_queued);
    }
    if (rows.empty())
        return;
    const bool committed = ExecTransaction([&rows](QSqlQuery& query) {
        if (!query.prepare(QString::fromLatin1(kInsertRecord)))
            return false;
        for (const QueuedRow& row : rows) {
            const RecordFileItem& item = row.item;
            for (const QVariant& value :
                 {QVariant(item.Wnd), QVariant(static_cast<qlonglong>(item.DevID)), QVariant(item.Channel),
                  QVariant(DateOf(item.StartTime)), QVariant(item.StartTime), QVariant(item.EndTime),
                  QVariant(item.Type), QVariant(item.FileSize), QVariant(row.root), QVariant(FieldText(item.FilePath)),
                  QVariant(item.Provider)})
                query.addBindValue(value);
            // One row the database refuses must not cost the rest of its burst.
            if (!query.exec())
                qWarning().noquote() << "recording index: insert failed:" << query.lastError().text();
        }
        return true;
    });
    if (!committed) {
        qWarning().noquote() << "recording index:" << rows.size() << "rows could not be written";
        return;
    }
    // The recorder indexes a file it has just closed: seen here, a search need not look again.
    for (const QueuedRow& row : rows) {
        const QString path = FieldText(row.item.FilePath);
        if (QFileInfo::exists(path))
            m_presence.notePresent(path);
    }
}

int CStorageManager::DateOf(int64_t startTime)
{
    const QDate date = QDateTime::fromSecsSinceEpoch(startTime).date();
    return date.year() * 10000 + date.month() * 100 + date.day();
}

RecordFileItem CStorageManager::ItemFromRow(const QSqlQuery& row)
{
    RecordFileItem item;
    item.Wnd = static_cast<uint8_t>(row.value(1).toInt());
    item.DevID = static_cast<uint32_t>(row.value(2).toLongLong());
    item.Channel = static_cast<uint8_t>(row.value(3).toInt());
    item.StartTime = row.value(5).toInt();
    item.EndTime = row.value(6).toInt();
    item.Type = static_cast<uint8_t>(row.value(7).toInt());
    item.FileSize = row.value(8).toInt();
    CopyTextBounded(row.value(10).toString(), item.FilePath);
    item.Provider = row.value(11).toInt();
    return item;
}

bool CStorageManager::insertRecordFile(const RecordFileItem& item)
{
    if (!IsOpen())
        return false;
    const QString path = FieldText(item.FilePath);
    CRecordPlanScheduler* plans = m_plans.Get();
    QString root = plans ? CRecordPlanScheduler::RootOf(path, plans->RecordRoots()) : QString();
    if (root.isNull())
        root = QLatin1String(""); // an empty text, not NULL: the column is NOT NULL
    std::size_t queued = 0;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queued.push_back({item, root});
        queued = m_queued.size();
    }
    // The writer sleeps until a burst starts, then until it is full or its time is up.
    if (queued == 1 || queued >= kBurstRows)
        m_queueWake.notify_one();
    return true;
}

bool CStorageManager::deleteRecordFile(const QString& path)
{
    QMutexLocker lock(&m_fileMutex);
    writeQueuedLocked();
    m_presence.forget(path);
    return Exec(QStringLiteral("DELETE From ManualRecord WHERE FilePath=?"), {path});
}

bool CStorageManager::hasRecordFile(const QString& path)
{
    QMutexLocker lock(&m_fileMutex);
    writeQueuedLocked();
    QSqlQuery query = Query();
    return Exec(query, QStringLiteral("SELECT 1 FROM ManualRecord WHERE FilePath=? LIMIT 1"), {path}) && query.next();
}

bool CStorageManager::getRecordTime(uint32_t devId, int channel, int startTime, int64_t& start, int64_t& end)
{
    QMutexLocker lock(&m_fileMutex);
    writeQueuedLocked();
    QSqlQuery query = Query();
    if (!Exec(query,
              QStringLiteral("SELECT StartTime,EndTime FROM ManualRecord WHERE DevID == ? AND Channel == ? AND "
                             "StartTime == ? AND EndTime > ?"),
              {static_cast<qlonglong>(devId), channel, startTime, startTime})
        || !query.next())
        return false;
    start = query.value(0).toInt();
    end = query.value(1).toInt();
    return true;
}

int CStorageManager::queryRecordFilesByChannel(uint32_t devId, int channel, int64_t begin, int64_t end,
                                               QList<RecordFileItem>& out, int type)
{
    out.clear();
    // A file that ends at or after `begin` started no earlier than `begin` minus the channel's
    // longest file, so the search reads only the index entries of the range, not the channel's
    // whole past. The longest span comes from its own index in one step.
    QString sql = QString::fromLatin1(kSelectRecord)
        + QStringLiteral("DevID==? AND Channel== ? AND StartTime<=? AND EndTime>=? AND StartTime>=? - "
                         "(SELECT ifnull(max(EndTime - StartTime), 0) FROM ManualRecord WHERE DevID==? AND "
                         "Channel==?)");
    QVariantList values{static_cast<qlonglong>(devId),
                        channel,
                        static_cast<qlonglong>(end),
                        static_cast<qlonglong>(begin),
                        static_cast<qlonglong>(begin),
                        static_cast<qlonglong>(devId),
                        channel};
    if (type != 0) {
        sql += QStringLiteral(" AND Type == ?");
        values << type;
    }
    QMutexLocker lock(&m_fileMutex);
    writeQueuedLocked();
    QSqlQuery query = Query();
    query.setForwardOnly(true);
    if (!Exec(query, sql, values))
        return 0;
    while (query.next())
        out.append(ItemFromRow(query));
    // Motion-alarm files are listed even when gone: playback looks their span up itself.
    keepPresent(out, true);
    lock.unlock();
    // The files being written, with their end so far, unless a row holds them already (the
    // close indexed the file and its note is about to go).
    QSet<QString> listed;
    for (const RecordFileItem& item : out)
        listed.insert(FieldText(item.FilePath));
    for (const RecordFileItem& item : open_record_files::Overlapping(devId, channel, begin, end, type)) {
        if (!listed.contains(FieldText(item.FilePath)))
            out.append(item);
    }
    return static_cast<int>(out.size());
}

void CStorageManager::keepPresent(QList<RecordFileItem>& rows, bool keepMotion)
{
    QStringList paths;
    paths.reserve(rows.size());
    for (const RecordFileItem& item : rows)
        paths.append(FieldText(item.FilePath));
    const std::vector<bool> present = m_presence.present(paths);
    QList<RecordFileItem> kept;
    kept.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        if (present[static_cast<std::size_t>(i)] || (keepMotion && rows[i].Type == 2))
            kept.append(rows[i]);
    }
    rows.swap(kept);
}

int CStorageManager::queryRecordFilesByWnd(int wnd, int64_t begin, int64_t end, QList<RecordFileItem>& out)
{
    out.clear();
    QMutexLocker lock(&m_fileMutex);
    writeQueuedLocked();
    QSqlQuery query = Query();
    query.setForwardOnly(true);
    if (!Exec(query, QString::fromLatin1(kSelectRecord) + QStringLiteral("Wnd==? AND StartTime<=? AND EndTime>=?"),
              {wnd, static_cast<qlonglong>(end), static_cast<qlonglong>(begin)}))
        return 0;
    while (query.next())
        out.append(ItemFromRow(query));
    keepPresent(out, false);
    return static_cast<int>(out.size());
}

int CStorageManager::queryOldestRecordFiles(QList<RecordFileItem>& out, const QStringList& roots)
{
    for (const auto& row : selectOldestRows(roots, 0, 0))
        out.append(row.second);
    return static_cast<int>(out.size());
}

namespace {

// The conditions "the file lies under one of the roots" (whole directory roots) and their
// values; no condition for no root.
void RootConditions(const QStringList& roots, QStringList& conditions, QVariantList& values)
{
    for (const QString& raw : roots) {
        const QString root = CRecordPlanScheduler::NormalizeRoot(raw);
        if (root.isEmpty())
            continue;
        const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        conditions << QStringLiteral("substr(FilePath, 1, ?) = ?");
        values << prefix.size() << prefix;
    }
}

} // namespace

QList<QPair<qint64, RecordFileItem>> CStorageManager::selectOldestRows(const QStringList& roots, qint64 afterStart,
                                                                       qint64 afterId)
{
    QList<QPair<qint64, RecordFileItem>> rows;
    QStringList conditions;
    QVariantList values;
    RootConditions(roots, conditions, values);
    if (conditions.isEmpty())
        return rows;
    values << afterStart << afterStart << afterId;

    QMutexLocker lock(&m_fileMutex);
    writeQueuedLocked();
    QSqlQuery query = Query();
    query.setForwardOnly(true);
    // Oldest by start: a recording a restart's recovery indexed late is as old as its start.
    if (!Exec(query,
              QStringLiteral("select * from ManualRecord Where (") + conditions.join(QStringLiteral(" or "))
                  + QStringLiteral(
                      ") and (StartTime > ? or (StartTime = ? and ID > ?)) order by StartTime, ID limit 0,10"),
              values))
        return rows;
    while (query.next())
        rows.append({query.value(0).toLongLong(), ItemFromRow(query)});
    return rows;
}

qint64 CStorageManager::recordedBytes(const QString& root)
{
    QStringList conditions;
    QVariantList values;
    RootConditions({root}, conditions, values);
    if (conditions.isEmpty())
        return 0;
    QMutexLocker lock(&m_fileMutex);
    writeQueuedLocked();
    QSqlQuery query = Query();
    if (!Exec(query, QStringLiteral("select ifnull(sum(FileSize), 0) from ManualRecord where ") + conditions.front(),
              values)
        || !query.next())
        return 0;
    return query.value(0).toLongLong() * 1024;
}

CStorageManager::Freed CStorageManager::freeRecordSpace(const QString& root, qint64 wantedBytes,
                                                        const QStringList& keep, int maxFiles)
{
    Freed freed;
    const QString disk = CRecordPlanScheduler::NormalizeRoot(root);
    if (disk.isEmpty() || wantedBytes <= 0 || maxFiles <= 0)
        return freed;
    QSet<QString> kept;
    for (const QString& path : keep)
        kept.insert(QDir::cleanPath(path));
    // Files that cannot be removed keep their rows and are passed over: the selection goes on
    // past them, so a few stuck files never stop the cleaner while the disk fills up.
    qint64 afterStart = std::numeric_limits<qint64>::min();
    qint64 afterId = 0;
    while (freed.bytes < wantedBytes && freed.files < maxFiles) {
        const QList<QPair<qint64, RecordFileItem>> rows = selectOldestRows({disk}, afterStart, afterId);
        if (rows.isEmpty())
            break;
        for (const auto& [id, item] : rows) {
            afterStart = item.StartTime;
            afterId = id;
            if (freed.bytes >= wantedBytes || freed.files >= maxFiles)
                break;
            const QString path = FieldText(item.FilePath);
            if (kept.contains(QDir::cleanPath(path)))
                continue;
            // Only a file of its own on the disk frees room there (a row whose path leads
            // elsewhere loses only its row, a link only itself). The disk may be shared by the
            // users of the machine: another user's recording (filed here by an older version's
            // recovery) is never deleted, only its row.
            const QFileInfo file(path);
            const bool own = !CRecordPlanScheduler::RootOf(QDir::cleanPath(path), {disk}).isEmpty() && file.isFile()
                && !file.isSymLink();
            if (own && file.ownerId() != ::geteuid()) {
                deleteRecordFile(path);
                continue;
            }
            const qint64 size = own ? file.size() : 0;
            if (removeRecordFile(path, {disk}) && size > 0) {
                ++freed.files;
                freed.bytes += size;
            }
        }
    }
    return freed;
}

bool CStorageManager::removeRecordFile(const QString& path, const QStringList& roots)
{
    // Only indexed recordings that really lie under a record disk are touched; ".." tricks in
    // a stored path are resolved before the check. A row outside goes alone.
    if (CRecordPlanScheduler::RootOf(QDir::cleanPath(path), roots).isEmpty())
        return deleteRecordFile(path);
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        if (info.isDir() && !info.isSymLink())
            return false;
        if (!QFile::remove(path))
            return false;
    }
    return deleteRecordFile(path);
}

bool CStorageManager::insertPlan(const Pelk_RecordPlan& plan)
{
    QVariantList values{plan.Wnd};
    values << PlanValues(plan);
    return Exec(QStringLiteral("INSERT INTO Plan (Wnd,Enable,DaysOfWeek,Begin,End,bDaysWeek,bMon,bTue,bWedn,bThur,bFri,"
                               "bSat,bSun)VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                values);
}

bool CStorageManager::updatePlan(const Pelk_RecordPlan& plan)
{
    QVariantList values = PlanValues(plan);
    values << plan.Wnd;
    QSqlQuery query = Query();
    return Exec(query,
                QStringLiteral("UPDATE Plan SET Enable=?,DaysOfWeek=?,Begin=?,End=?,bDaysWeek=?,bMon=?,bTue=?,bWedn=?,"
                               "bThur=?,bFri=?,bSat=?,bSun=? WHERE Wnd=?"),
                values)
        && query.numRowsAffected() > 0;
}

bool CStorageManager::getPlan(int wnd, Pelk_RecordPlan& out)
{
    QSqlQuery query = Query();
    if (!Exec(query, QStringLiteral("SELECT * FROM Plan WHERE Wnd=?"), {wnd}) || !query.next())
        return false;
    out = PlanFromRow(query);
    out.Wnd = wnd;
    return true;
}

bool CStorageManager::loadAllPlans()
{
    QSqlQuery query = Query();
    if (!Exec(query, QStringLiteral("SELECT * FROM Plan")))
        return false;
    CRecordPlanScheduler* scheduler = m_plans.Get();
    if (!scheduler)
        return false;
    QMutexLocker lock(&scheduler->Mutex());
    while (query.next()) {
        const Pelk_RecordPlan plan = PlanFromRow(query);
        auto& item = scheduler->m_plans[plan.Wnd];
        if (!item)
            item = std::make_shared<CRecordPlanItem>(plan.Wnd);
        item->SetLoaded(plan);
    }
    return true;
}
