/*
 * Checks a SQLite-backed face store, each test giving it a fresh temporary directory. Records
 * reach the database in two ways: direct inserts, whose result can be checked at once, and a queue
 * that a background worker empties into the current day's table. Tests of the queue must therefore
 * either poll until the rows appear or call stop() before counting. Counts go through a query on
 * the store's own connection, so they show what was really written rather than what was accepted.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

#include <limits>
#include <memory>

#include "storage/CAiFaceInfoManager.h"
#include "ThreadWakeups.h"

namespace {

// Returns -1 when the query fails, for instance because the day has no table, so that case stays
// distinct from an existing but empty table, which gives 0.
int Rows(CAiFaceInfoManager& store, const QDate& day)
{
    QSqlQuery query = store.Query();
    if (!query.exec("SELECT count(*) FROM " + CAiFaceInfoManager::TableName(day)) || !query.next()) {
        return -1;
    }
    return query.value(0).toInt();
}

// Today's rows once the worker has written at least `rows` of them, or after a generous wait.
int RowsWritten(CAiFaceInfoManager& store, int rows)
{
    QDeadlineTimer patience(30000);
    // A result of -1 is also below `rows`, so a failed count is simply tried again until the time
    // runs out.
    while (Rows(store, QDate::currentDate()) < rows && !patience.hasExpired()) {
        QThread::msleep(10);
    }
    // Counts afresh instead of returning `rows`, so a timeout or a surplus row shows up in the
    // caller's comparison.
    return Rows(store, QDate::currentDate());
}

} // namespace

TEST(AiFaceStore, DayTableHasIdAnd167ColumnsInOrder)
{
    // Declared before the store so that it is destroyed after it: the database is closed before
    // its directory is removed.
    QTemporaryDir dir;
    CAiFaceInfoManager store(dir.path());
    EXPECT_EQ(CAiFaceInfoManager::TableName(QDate(2024, 3, 7)), "aifce_2024_3_7");
    QSqlQuery query = store.Query();
    ASSERT_TRUE(query.exec("PRAGMA table_info(" + CAiFaceInfoManager::TableName(QDate::currentDate()) + ")"));
    QStringList names;
    while (query.next()) {
        names << query.value(1).toString();
    }
    ASSERT_EQ(names.size(), 168);
    EXPECT_EQ(names[0], "ID");
    EXPECT_EQ(names[18], "CV_Attribute_male_count");
    EXPECT_EQ(names[19], "CV_Pointf_points_array_X_1");
    // The twelve columns 19 to 30 belong to the shorter point array. The whole array then fills 31
    // to 166, which is 136 columns, or an X and a Y for 68 points.
    EXPECT_EQ(names[31], "CV_Pointf_points_wholearray_X_1");
    EXPECT_EQ(names[166], "CV_Pointf_points_wholearray_Y_68");
    EXPECT_EQ(names[167], "score");
}

TEST(AiFaceStore, NewDayGetsItsTableOnItsFirstRecord)
{
    QTemporaryDir dir;
    CAiFaceInfoManager store(dir.path());
    Pelk_AIFaceInfo_CV_Face face;
    face.CV_Rect_score = 0.123456789f;
    face.CV_Attribute_age = 31;
    const QDate monday(2030, 1, 7);
    const QDate tuesday(2030, 1, 8);
    EXPECT_TRUE(store.insertAiFaceInfo(face, monday));
    EXPECT_TRUE(store.insertAiFaceInfo(face, tuesday));
    EXPECT_TRUE(store.insertAiFaceInfo(face, tuesday));
    EXPECT_EQ(Rows(store, monday), 1);
    EXPECT_EQ(Rows(store, tuesday), 2);

    QSqlQuery query = store.Query();
    ASSERT_TRUE(query.exec("SELECT CV_Rect_score, CV_Attribute_age FROM " + CAiFaceInfoManager::TableName(monday)));
    ASSERT_TRUE(query.next());
    // The value comes back rounded to six decimals: 0.123456789 is stored as 0.123457.
    EXPECT_DOUBLE_EQ(query.value(0).toDouble(), 0.123457);
    EXPECT_EQ(query.value(1).toInt(), 31);

    face.score = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(store.insertAiFaceInfo(face, monday)); // refused, not stored as garbage
    EXPECT_EQ(Rows(store, monday), 1);
}

TEST(AiFaceStore, StopWritesEverythingQueuedFirst)
{
    QTemporaryDir dir;
    CAiFaceInfoManager store(dir.path());
    Pelk_AIFaceInfo_CV_Face face;
    for (int i = 0; i < 50; ++i) {
        face.FaceID = i;
        EXPECT_EQ(store.addAiFaceInfo(face), 1);
    }
    // No polling is needed after this, because stop() returns only once the queued records are in
    // the table.
    store.stop();
    EXPECT_EQ(store.pending(), 0);
    EXPECT_EQ(Rows(store, QDate::currentDate()), 50);
}

TEST(AiFaceStore, TheWorkerRunsFromTheStart)
{
    QTemporaryDir dir;
    CAiFaceInfoManager store(dir.path());
    Pelk_AIFaceInfo_CV_Face face;
    face.FaceID = 7;
    store.addAiFaceInfo(face);
    EXPECT_EQ(RowsWritten(store, 1), 1); // written without anyone starting it
}

TEST(AiFaceStore, AnIdleWorkerSleepsUntilARecordArrives)
{
    QTemporaryDir dir;
    CAiFaceInfoManager store(dir.path());
    // A worker that looked at its queue on a clock would wake several times in a second.
    const long long wakeups = ThreadWakeupsWhileIdle("FaceStoreWriter", 1000);
    EXPECT_GE(wakeups, 0) << "no thread of that name";
    // One wakeup is tolerated, since the thread may still be settling into its wait when counting
    // begins.
    EXPECT_LE(wakeups, 1);
    Pelk_AIFaceInfo_CV_Face face;
    face.FaceID = 8;
    store.addAiFaceInfo(face);
    EXPECT_EQ(RowsWritten(store, 1), 1);
}

TEST(AiFaceStore, GoingAwayWaitsForAWorkerHeldUpByTheFile)
{
    QTemporaryDir dir;
    auto store = std::make_unique<CAiFaceInfoManager>(dir.path());
    {
        // Another program holds the file for longer than the store's bounded wait.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "face-blocker");
        other.setDatabaseName(dir.path() + "/aiface.db");
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
        Pelk_AIFaceInfo_CV_Face face;
        store->addAiFaceInfo(face);
        QDeadlineTimer patience(30000);
        // A record leaves the pending count when the worker takes it, not when it is written, so
        // zero here means the worker is busy with it.
        while (store->pending() > 0 && !patience.hasExpired()) {
            QThread::msleep(10);
        }
        ASSERT_EQ(store->pending(), 0); // the worker has the record and waits for the file
        // The lock is released only after this returns, so the worker's wait for the file has to
        // end by itself or the test would hang.
        store.reset();                  // must wait for the worker, not destroy it running
        lock.exec("ROLLBACK");
        other.close();
    }
    QSqlDatabase::removeDatabase("face-blocker");
}

TEST(AiFaceStore, FeatureVectorsGoIntoTheirOwnTableInOrder)
{
    QTemporaryDir dir;
    CAiFaceInfoManager store(dir.path());
    AiFaceFeature feature;
    feature.Reserved = 77; // not stored
    for (int i = 0; i < AiFaceFeature::kValues; ++i) {
        // Eighths are exact in binary floating point, so the comparisons below need no rounding.
        // Values[i] lands in column i + 1, after the leading column: Values[999] is 124.875 and is
        // read from column 1000.
        feature.Values[i] = static_cast<float>(i) / 8.0f;
    }
    ASSERT_TRUE(store.insertFeatureInfo(feature));
    ASSERT_TRUE(store.insertFeatureInfo(feature)); // the table is made once and kept

    QSqlQuery query = store.Query();
    ASSERT_TRUE(query.exec("SELECT * FROM faceFeatureInfo"));
    ASSERT_TRUE(query.next());
    ASSERT_EQ(query.record().count(), 1 + AiFaceFeature::kValues);
    EXPECT_EQ(query.record().fieldName(1), "FeatureID_1");
    EXPECT_EQ(query.record().fieldName(1000), "FeatureID_1000");
    EXPECT_DOUBLE_EQ(query.value(1).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(query.value(1000).toDouble(), 999.0 / 8.0);

    feature.Values[500] = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(store.insertFeatureInfo(feature)); // refused, not stored as garbage
    ASSERT_TRUE(query.exec("SELECT count(*) FROM faceFeatureInfo") && query.next());
    EXPECT_EQ(query.value(0).toInt(), 2);
}
