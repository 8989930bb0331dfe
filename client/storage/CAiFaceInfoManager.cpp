/*
 * Stores face records as rows of a table per day. Callers put records into a queue under
 * m_queueMutex; the worker takes them out one by one and writes them through insertAiFaceInfo with
 * that mutex released, so queueing does not wait for the database. The day table has a mutex of
 * its own, as insertAiFaceInfo can also be called directly from other threads. Feature vectors do
 * not pass through the queue and go into a single table. The destructor stops the worker after the
 * queue is drained.
 */
#include "storage/CAiFaceInfoManager.h"

#include "base/core/CMyThread.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>

#include <cmath>

namespace {

// Faces are stored with six significant digits, the precision the table has always held.
QVariant FaceFloat(float value)
{
    if (!std::isfinite(value))
        return QVariant(); // NULL: the NOT NULL column refuses the row instead of storing garbage
    // Rounding through decimal text drops the digits a float gains when widened: 0.1f becomes 0.1,
    // not 0.10000000149.
    return QString::number(static_cast<double>(value), 'g', 6).toDouble();
}

} // namespace

CAiFaceInfoManager::CAiFaceInfoManager(const QString& dataDir)
    : CSqlStore(QStringLiteral("aiface"), dataDir + QStringLiteral("/aiface.db"))
{
    // No statements are handed to Open, because the table's name depends on the date. If making
    // the table fails here, m_tableDay stays unset and the first insert tries again.
    if (Open({}))
        ensureDayTable(QDate::currentDate());
    // The worker runs from the start, also after an open failure (its inserts then fail).
    setObjectName(QStringLiteral("FaceStoreWriter"));
    start(QThread::InheritPriority);
}

CAiFaceInfoManager::~CAiFaceInfoManager()
{
    // The worker uses the queue, the mutexes and the store, so it has to end before any of them is
    // destroyed.
    stop();
}

QString CAiFaceInfoManager::TableName(const QDate& day)
{
    // Month and day are not padded: 5 March 2024 gives "aifce_2024_3_5".
    return QStringLiteral("aifce_%1_%2_%3").arg(day.year()).arg(day.month()).arg(day.day());
}

QStringList CAiFaceInfoManager::ColumnNames()
{
    // This order is binding: insertAiFaceInfo lists its values by position in the same order, so a
    // column added here needs its value at the same place there. The 18 names here, 12 and 136
    // point coordinates and the final score make 167 columns.
    QStringList names{QStringLiteral("CV_Rect_left"),
                      QStringLiteral("CV_Rect_top"),
                      QStringLiteral("CV_Rect_right"),
                      QStringLiteral("CV_Rect_bottom"),
                      QStringLiteral("CV_Rect_score"),
                      QStringLiteral("points_count"),
                      QStringLiteral("yaw"),
                      QStringLiteral("pitch"),
                      QStringLiteral("roll"),
                      QStringLiteral("eye_dist"),
                      QStringLiteral("FaceID"),
                      QStringLiteral("CV_Attribute_glasses"),
                      QStringLiteral("CV_Attribute_male"),
                      QStringLiteral("CV_Attribute_smiling"),
                      QStringLiteral("CV_Attribute_hat"),
                      QStringLiteral("CV_Attribute_age"),
                      QStringLiteral("CV_Attribute_glasses_count"),
                      QStringLiteral("CV_Attribute_male_count")};
    for (int n = 1; n <= 6; ++n)
        names << QStringLiteral("CV_Pointf_points_array_X_%1").arg(n)
              << QStringLiteral("CV_Pointf_points_array_Y_%1").arg(n);
    for (int n = 1; n <= 68; ++n)
        names << QStringLiteral("CV_Pointf_points_wholearray_X_%1").arg(n)
              << QStringLiteral("CV_Pointf_points_wholearray_Y_%1").arg(n);
    names << QStringLiteral("score");
    return names;
}

QString CAiFaceInfoManager::ColumnDefinitions()
{
    QStringList definitions;
    for (const QString& name : ColumnNames()) {
        // The prefix covers all 148 point coordinates; yaw, pitch, roll and eye_dist are among the
        // integer columns.
        const bool isFloat = name == QLatin1String("CV_Rect_score") || name == QLatin1String("score")
            || name.startsWith(QLatin1String("CV_Pointf_"));
        definitions << name + (isFloat ? QStringLiteral(" FLOAT NOT NULL") : QStringLiteral(" INTEGER NOT NULL"));
    }
    return definitions.join(QLatin1Char(','));
}

bool CAiFaceInfoManager::ensureDayTable(const QDate& day)
{
    // Held across the CREATE, so m_tableDay is compared and set as one step. Only one day is
    // remembered: records that alternate between two days run the statement each time, which IF
    // NOT EXISTS makes harmless.
    QMutexLocker lock(&m_tableMutex);
    if (m_tableDay == day)
        return true;
    // The table name is made of the date's digits only, never of outside text.
    if (!Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT,%2)")
                  .arg(TableName(day), ColumnDefinitions())))
        return false;
    // Set only after success, so a failed CREATE is tried again with the next record.
    m_tableDay = day;
    return true;
}

bool CAiFaceInfoManager::insertAiFaceInfo(const Pelk_AIFaceInfo_CV_Face& face, const QDate& when)
{
    // The worker passes no day, so a queued record goes by the date of its writing: one queued
    // just before midnight may land in the next day's table.
    const QDate day = when.isValid() ? when : QDate::currentDate();
    // A new day gets its table on its first record, not only at start.
    if (!ensureDayTable(day)) {
        qWarning().noquote() << "CAiFaceInfoManager::insertAiFaceInfo: no table for" << TableName(day);
        return false;
    }
    QVariantList values{face.CV_Rect_left,
                        face.CV_Rect_top,
                        face.CV_Rect_right,
                        face.CV_Rect_bottom,
                        FaceFloat(face.CV_Rect_score),
                        face.points_count,
                        face.yaw,
                        face.pitch,
                        face.roll,
                        face.eye_dist,
                        face.FaceID,
                        face.CV_Attribute_glasses,
                        face.CV_Attribute_male,
                        face.CV_Attribute_smiling,
                        face.CV_Attribute_hat,
                        face.CV_Attribute_age,
                        face.CV_Attribute_glasses_count,
                        face.CV_Attribute_male_count};
    for (const Pelk_FacePoint& point : face.points_array)
        values << FaceFloat(point.x) << FaceFloat(point.y);
    for (const Pelk_FacePoint& point : face.points_wholearray)
        values << FaceFloat(point.x) << FaceFloat(point.y);
    values << FaceFloat(face.score);

    QStringList marks;
    // The marks follow the number of values, the column list follows ColumnNames. Should the two
    // differ, the database refuses the statement instead of storing shifted values.
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery query = Query();
    const bool ok = Exec(query,
                         QStringLiteral("INSERT INTO %1 (%2)VALUES(%3)")
                             .arg(TableName(day), ColumnNames().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                         values);
    if (!ok)
        qWarning().noquote() << "CAiFaceInfoManager::insertAiFaceInfo" << query.lastError().text();
    return ok;
}

bool CAiFaceInfoManager::createFeatureTable()
{
    QStringList definitions;
    for (int n = 1; n <= AiFaceFeature::kValues; ++n)
        definitions << QStringLiteral("FeatureID_%1 FLOAT NOT NULL").arg(n);
    return Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS faceFeatureInfo (ID INTEGER PRIMARY KEY AUTOINCREMENT,%1)")
                    .arg(definitions.join(QLatin1Char(','))));
}

bool CAiFaceInfoManager::insertFeatureInfo(const AiFaceFeature& feature)
{
    // Runs before every insert; once the table exists the statement changes nothing.
    if (!createFeatureTable())
        return false;
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (int n = 1; n <= AiFaceFeature::kValues; ++n) {
        names << QStringLiteral("FeatureID_%1").arg(n);
        marks << QStringLiteral("?");
        // Columns count from 1 and the array from 0: FeatureID_1 takes Values[0], FeatureID_1000
        // takes Values[999]. One value that is not finite becomes NULL and has the whole row
        // refused.
        values << FaceFloat(feature.Values[n - 1]);
    }
    QSqlQuery query = Query();
    const bool ok = Exec(query,
                         QStringLiteral("INSERT INTO faceFeatureInfo (%1)VALUES(%2)")
                             .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                         values);
    if (!ok)
        qWarning().noquote() << "CAiFaceInfoManager::insertFeatureInfo" << query.lastError().text();
    return ok;
}

int CAiFaceInfoManager::addAiFaceInfo(const Pelk_AIFaceInfo_CV_Face& face)
{
    QMutexLocker lock(&m_queueMutex);
    // The queue has no upper limit, so it grows while records come faster than the worker writes
    // them.
    m_queue.push_back(face);
    m_queued.wakeOne();
    return 1;
}

int CAiFaceInfoManager::pending() const
{
    QMutexLocker lock(&m_queueMutex);
    return static_cast<int>(m_queue.size());
}

void CAiFaceInfoManager::run()
{
    for (;;) {
        Pelk_AIFaceInfo_CV_Face face;
        {
            QMutexLocker lock(&m_queueMutex);
            if (m_queue.empty()) {
                if (m_stop.load())
                    break; // everything queued before the stop is written
                // Records and the stop are announced under this mutex: sleep until one comes.
                m_queued.wait(&m_queueMutex);
                // Looks at the queue again after each wake, since a wake may also come from the
                // stop or without a cause.
                continue;
            }
            face = m_queue.front();
            m_queue.pop_front();
        }
        // The result is not used: a record whose insert fails is logged there and not queued
        // again.
        insertAiFaceInfo(face);
    }
}

void CAiFaceInfoManager::stop()
{
    {
        QMutexLocker lock(&m_queueMutex);
        // Set under the mutex, so it cannot fall between the worker's look at m_stop and its wait,
        // where the wake would be lost and the worker would sleep on.
        m_stop.store(true);
        m_queued.wakeAll();
    }
    // Waits with the mutex released, because the worker needs it to drain the queue.
    WaitForThreadEnd(*this, 2000, "face store worker");
}
