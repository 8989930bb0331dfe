// The shared models at the size the loader allows, over the real library: 1000 devices of 16
// channels in 128 groups, stored before the login so the library reads them as it would any
// user's list. Each step runs once and is timed on its own: loading every model, every device
// connecting, 16 000 channel lookups, 1000 LAN records against the 1000 added devices, tree 0
// filtered through the filtered tree view, and 30 000 alarms. Goal: load plus connect under 1 s, every other step under 200 ms.
#include "widgets/CDeviceListModel.h"
#include "widgets/CModelManager.h"
#include "widgets/CAlarmListModel.h"
#include "widgets/CLanSearchModel.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CMyFilterTreeView.h"
#include "widgets/ItemRoles.h"

#include "ground/CGlobalLogic.h"
#include "ground/FieldText.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// With the default group these are the 128 groups the facade's loader reads.
constexpr int kGroups = 127;
constexpr int kDevices = 1000;
constexpr int kChannels = 16;
constexpr int kAlarms = 30000;

// Addresses of the benchmarking range: nothing answers there, so no device logs in on its own.
QString address(int i, int net)
{
    return QStringLiteral("198.%1.%2.%3").arg(net).arg(i / 250).arg(i % 250 + 1);
}

bool writeDeviceStore(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-devices"));
        db.setDatabaseName(folder + QStringLiteral("/devices.db"));
        ok = db.open();
        QSqlQuery query(db);
        ok = ok
            && query.exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS Devices (ID INTEGER PRIMARY KEY AUTOINCREMENT,GroupID INTEGER NOT NULL,"
                "Name VARCHAR(64) NOT NULL,Address VARCHAR(32),Port INTEGER NOT NULL,CloudID VARCHAR(64),"
                "MAC VARCHAR(32),UserName VARCHAR(64) NOT NULL,Password VARCHAR(64),AnalogChan INTEGER,"
                "DigitalChan INTEGER,AlarmChan INTEGER,DeviceType INTEGER,LoginType INTEGER NOT NULL,"
                "Vendor INTEGER,AlarmInputChan INTEGER)"))
            && query.exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS Groups (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT NULL)"));
        db.transaction();
        for (int g = 1; ok && g <= kGroups; ++g) {
            query.prepare(QStringLiteral("INSERT INTO Groups (ID, Name) VALUES (?, ?)"));
            query.addBindValue(g);
            query.addBindValue(QStringLiteral("Group %1").arg(g));
            ok = query.exec();
        }
        for (int i = 0; ok && i < kDevices; ++i) {
            query.prepare(QStringLiteral(
                "INSERT INTO Devices (GroupID, Name, Address, Port, CloudID, MAC, UserName, Password, AnalogChan, "
                "DigitalChan, AlarmChan, DeviceType, LoginType, Vendor, AlarmInputChan) "
                "VALUES (?, ?, ?, 34567, ?, ?, 'admin', '', ?, 0, 1, 1, 0, 0, 4)"));
            query.addBindValue(1 + i % kGroups);
            query.addBindValue(QStringLiteral("Device %1").arg(i));
            query.addBindValue(address(i, 18));
            query.addBindValue(QStringLiteral("bench%1").arg(i, 12, 10, QLatin1Char('0')));
            query.addBindValue(QStringLiteral("00:12:31:00:%1:%2")
                                   .arg(i / 256, 2, 16, QLatin1Char('0'))
                                   .arg(i % 256, 2, 16, QLatin1Char('0')));
            query.addBindValue(kChannels);
            ok = query.exec();
        }
        ok = db.commit() && ok;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-devices"));
    return ok;
}

struct World {
    std::unique_ptr<QTemporaryDir> base = std::make_unique<QTemporaryDir>();
    CGlobalLogic* facade = nullptr;
    CModelManager* manager = nullptr;
    QList<int> devices;
    bool ready = false;
};

World& world()
{
    static World instance;
    return instance;
}

void reportMs(benchmark::State& state, const QElapsedTimer& clock)
{
    state.counters["ms"] = static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void BM_LoadAllModels(benchmark::State& state)
{
    World& w = world();
    if (!w.ready) {
        state.SkipWithError("the library did not load the stored devices");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        w.facade->loadDevices();
        reportMs(state, clock);
    }
    const CDeviceListModel* added = w.manager->deviceList(ModelNo::AddedDeviceList);
    for (int row = 0; row < added->rowCount(); ++row)
        w.devices << added->idAt(row);
    state.counters["devices"] = w.devices.size();
}
BENCHMARK(BM_LoadAllModels)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ConnectAll(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int device : w.devices)
            emit w.facade->deviceConnected(device);
        reportMs(state, clock);
    }
    int channels = 0;
    for (int device : w.devices) {
        if (const QStandardItem* item = w.manager->trees()->findDeviceItem(ModelNo::DeviceTree, device))
            channels += item->rowCount();
    }
    state.counters["tree0_channels"] = channels;
}
BENCHMARK(BM_ConnectAll)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FindChannelItem(benchmark::State& state)
{
    World& w = world();
    int found = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int device : w.devices) {
            for (int channel = 0; channel < kChannels; ++channel)
                found += w.manager->trees()->findChannelItem(ModelNo::DeviceTree, device, channel, NodeKind::Channel)
                    ? 1
                    : 0;
        }
        reportMs(state, clock);
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_FindChannelItem)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LanRecordsAgainstAddedDevices(benchmark::State& state)
{
    World& w = world();
    std::vector<Pelk_LanDeviceInfo> records(kDevices);
    for (int i = 0; i < kDevices; ++i) {
        // Every other record is one of the added devices.
        FieldText::copy(address(i, i % 2 == 0 ? 18 : 19), records[static_cast<size_t>(i)].ipAddress);
        FieldText::copy(QStringLiteral("lan%1").arg(i), records[static_cast<size_t>(i)].serialNumber);
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        w.manager->lanSearch()->onStartSearchDevice();
        for (const Pelk_LanDeviceInfo& record : records)
            emit w.facade->searchedOneDevice(record, 0);
        reportMs(state, clock);
    }
    state.counters["rows"] = w.manager->model(ModelNo::LanSearchList)->rowCount();
}
BENCHMARK(BM_LanRecordsAgainstAddedDevices)->Iterations(1)->Unit(benchmark::kMillisecond);

// The operator types a device's name: every group, device and channel row is matched once, then
// the top level is expanded; then the filter is cleared again.
void BM_FilterDeviceTree(benchmark::State& state)
{
    World& w = world();
    CMyFilterTreeView view;
    view.setModel(w.manager->model(ModelNo::DeviceTree));
    int shown = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        view.searchActived(QStringLiteral("Group 1"));
        shown = view.model()->rowCount();
        view.searchActived(QString());
        reportMs(state, clock);
    }
    state.counters["groups_shown"] = shown;
}
BENCHMARK(BM_FilterDeviceTree)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Alarms(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kAlarms; ++i) {
            Pelk_LogInfo info;
            info.LogType = 1;
            info.SubLogType = i % 5;
            info.DeviceID = w.devices.isEmpty() ? 0 : w.devices[i % w.devices.size()];
            info.ChannelID = i % kChannels;
            info.year = 2026;
            info.month = 3;
            info.day = 14;
            w.manager->alarms()->onAlarmInfo(info);
        }
        reportMs(state, clock);
    }
    state.counters["rows"] = w.manager->model(ModelNo::AlarmList)->rowCount();
}
BENCHMARK(BM_Alarms)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    World& w = world();
    qputenv("ORVANE_HOME", w.base->path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // The user's store is in place before the login reads it.
    if (writeDeviceStore(w.base->path() + QStringLiteral("/data/users/admin"))) {
        w.facade = CGlobalLogic::instance();
        w.manager = CModelManager::instance();
        w.ready = w.facade && w.facade->userLogin(QStringLiteral("admin"), QStringLiteral("tovek"), 0, QString()) == 1;
        // The login's load pass reads the list on the library's own thread.
        QElapsedTimer waited;
        waited.start();
        Pelk_DeviceInfo first;
        while (w.ready && w.facade->getFirstDevice(&first) < 1 && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        w.ready = w.ready && w.facade->getFirstDevice(&first) >= 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CModelManager::destroyInstance();
    CGlobalLogic::destroyInstance();
    return 0;
}
