// CRecordPlanManager: recordplan.db in the user's data folder: the device channels a
// recording-side process is to record (table Devices, one row per record slot 1..36) and the
// record times of each channel (table Time, one row per channel and week day, six periods).
//
// Two processes of one installation share the file. The GUI process (role 0) writes through
// two queues that the worker thread drains; the recording process (role 1) re-reads. They
// signal each other through RecordPlan/RecordPlanType of the global config.ini:
//   0 idle (the GUI's worker may write), 1 slots changed (after slot 36 was saved),
//   3 times changed, 4 the recording side has re-read; either side's poll returns it to 0.
// Declared and not reached: no recording-side process exists in this installation and the
// client records by its own plans (the record-plan scheduler); the store is kept, with its tests,
// for the second process that shares recordplan.db.
#pragma once

#include "api/PelkClient.h"
#include "storage/CSqlStore.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>

class CRecordPlanManager : public QThread, public CSqlStore, public CStoreInstance<CRecordPlanManager>
{
    Q_OBJECT
public:
    static constexpr int kSlots = 36;
    // While records wait for the other process, the worker reads the hand-shake this often.
    static constexpr int kHandshakeLookMs = 200;
    enum Source { FromTable = 0, FromCache = 1 };

    // `processRole` 0 GUI, 1 recording side; tables are created only for a local account.
    CRecordPlanManager(const QString& dataDir, int processRole, int accountKind);
    ~CRecordPlanManager() override;

    // What the recording side does when a re-read changes its slots; set by the owner.
    std::function<void(int wnd)> m_stopWindow;
    std::function<void(const Pelk_RecordPlanDevice& device, int wnd)> m_startWindow;
    std::function<void()> m_devicesChanged;

    // Producers: queue a copy for the worker.
    void queueDevice(const Pelk_RecordPlanDevice& device);
    void queueTimes(const Pelk_RecordPlanTime& times);

    void stopWorker();
    // Runs one hand-shake step on the poll thread (waits for the previous one first).
    void restartPoll();
    void stopPoll();
    // One hand-shake step, by process role.
    void pollPlanType();

    // The hand-shake value (0 when absent) in <base>/config.ini.
    static int readPlanType();
    static void writePlanType(int value);

    bool saveDevice(Pelk_RecordPlanDevice& device);
    bool updateDevice(const Pelk_RecordPlanDevice& device);
    bool deleteDevice(const Pelk_RecordPlanDevice& device);
    bool saveTimes(const Pelk_RecordPlanTime& times);
    bool updateTimes(const Pelk_RecordPlanTime& times);
    bool deleteTimes(int deviceId, int channel);
    bool readAllDevices();
    bool readAllTimes();
    void applyLoadedDevices();
    bool hasDevice(int deviceId, int source);
    int getDeviceRowID(int deviceId, int recordChannel, int source);
    int getAllDevices(Pelk_RecordPlanDevice* out, int capacity);
    int getTimes(Pelk_RecordPlanTime& out, int deviceId, int channel, int source);
    void applySlotChange(const Pelk_RecordPlanDevice* oldSlot, const Pelk_RecordPlanDevice* newSlot);

    int pendingDevices() const;
    int pendingTimes() const;

protected:
    void run() override;

private:
    bool createTable(int kind);
    static void WriteErrorLog(const QString& line);
    static Pelk_RecordPlanDevice DeviceFromRow(const QSqlQuery& row);
    bool writeDay(QSqlQuery& query, const Pelk_RecordPlanTime& times, int day, bool insertWhenMissing);
    void wakeWorker();
    bool hasQueued() const;

    int m_processRole;
    int m_accountKind;
    std::atomic<bool> m_stop{false};
    mutable QMutex m_deviceQueueMutex;
    std::deque<Pelk_RecordPlanDevice> m_deviceQueue;
    mutable QMutex m_timeQueueMutex;
    std::deque<Pelk_RecordPlanTime> m_timeQueue;
    QMutex m_wakeMutex;
    QWaitCondition m_wake;
    std::map<int, Pelk_RecordPlanDevice> m_loaded;
    std::map<int, Pelk_RecordPlanDevice> m_deviceCache;
    QMutex m_deviceCacheMutex;
    std::map<QString, Pelk_RecordPlanTime> m_timeCache;
    QMutex m_timeCacheMutex;
    std::unique_ptr<QThread> m_pollThread;
};
