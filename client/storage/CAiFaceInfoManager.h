// CAiFaceInfoManager: detected faces written into aiface.db in the user's data folder, one
// table per calendar day ("aifce_<year>_<month>_<day>"), through a queue that its own worker
// thread, started with the store, drains.
// Declared and not reached: no device reports detected faces, so nothing queues one; kept, with
// its tests, for the face lists of the GUI that are kept for the same reason.
#pragma once

#include "api/PelkClient.h"
#include "storage/CSqlStore.h"

#include <QDate>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <deque>

// One face feature vector as a recogniser hands it over: a leading word that is not stored,
// then the 1000 feature values.
struct AiFaceFeature {
    static constexpr int kValues = 1000;
    int32_t Reserved = 0;
    float Values[kValues] = {};
};
static_assert(sizeof(AiFaceFeature) == 4004, "feature record is a word and 1000 floats");

class CAiFaceInfoManager : public QThread, public CSqlStore, public CStoreInstance<CAiFaceInfoManager>
{
    Q_OBJECT
public:
    explicit CAiFaceInfoManager(const QString& dataDir);
    ~CAiFaceInfoManager() override;

    // Queues a copy of the record for the worker; 1.
    int addAiFaceInfo(const Pelk_AIFaceInfo_CV_Face& face);
    // Writes the record into the table of `day` (today when invalid), creating the table when
    // the day has none yet. True when the row was written.
    bool insertAiFaceInfo(const Pelk_AIFaceInfo_CV_Face& face, const QDate& day = QDate());
    // The feature table faceFeatureInfo (ID and FeatureID_1 … FeatureID_1000) is made on
    // demand: nothing needs it unless a recogniser stores feature vectors.
    bool createFeatureTable();
    // Writes one feature vector as a row of faceFeatureInfo (made first when missing).
    bool insertFeatureInfo(const AiFaceFeature& feature);
    // Ends the worker after it has written what is queued; a worker stuck on the file is
    // reported after 2 s and waited for.
    void stop();
    int pending() const;

    static QString TableName(const QDate& day);
    // Column definitions of a day table (ID excluded), in table order.
    static QString ColumnDefinitions();
    // Column names of a day table (ID excluded), in table order.
    static QStringList ColumnNames();

protected:
    void run() override;

private:
    bool ensureDayTable(const QDate& day);

    std::atomic<bool> m_stop{false};
    mutable QMutex m_queueMutex;
    QWaitCondition m_queued;
    std::deque<Pelk_AIFaceInfo_CV_Face> m_queue;
    QMutex m_tableMutex;
    QDate m_tableDay; // the day whose table is known to exist
};
