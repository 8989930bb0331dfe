// Device and alarm stores as an operator meets them: adding 1 000 devices through the exports
// and listing them, and storing and looking up the alarm reactions of 1 000 channels.
// Times are per 1 000 operations.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "exports/ClientLifecycle.h"
#include "base/util/CBaseFolder.h"
#include "handles/CClientContext.h"
#include "base/util/CWriteLogThread.h"
#include "api/PelkClient.h"
#include "storage/CAlarmManager.h"
#include "storage/CAlarmSettingsCache.h"
#include "storage/CDeviceInfoManager.h"
#include "storage/CUserInfoManager.h"

#include <string>
#include <vector>

namespace {

constexpr int kCount = 1000;

// The alarm store open at the moment, as the client context hands it to the cache.
CStoreSource<CAlarmManager> AlarmStore()
{
    // The lambda asks for the instance whenever it is invoked and holds no pointer of its own, so
    // a source made here does not tie the cache to a store opened for an earlier pass.
    return CStoreSource<CAlarmManager>([] { return CAlarmManager::getInstance(); });
}

// A fresh installation in a temporary folder with the administrator logged in.
struct Installation {
    QTemporaryDir dir;
    Installation()
    {
        // The folder is set before the login and the load, so that what they open lies in this
        // installation's own directory.
        CBaseFolder::SetPath(dir.path());
        Pelk_Client_UserLogin("admin", "tovek", 0, nullptr);
        ClientContext()->WaitLoadAll(60000);
    }
    // This body runs before the member dir is destroyed, so the singletons are torn down while
    // their folder still exists. The next Installation then starts without them.
    ~Installation()
    {
        CClientContext::Release();
        // The cache goes before the alarm store, because its source reaches that store through
        // getInstance.
        CAlarmSettingsCache::destroyInstance();
        CAlarmManager::destroyInstance();
        CDeviceInfoManager::destroyInstance();
        CUserInfoManager::destroyInstance();
        CWriteLogThread::Release(); // its file lives in the folder about to go
        CBaseFolder::SetPath(QString());
    }
};

void AddDevices()
{
    for (int i = 0; i < kCount; ++i) {
        std::string address = "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
        std::string name = "Camera " + std::to_string(i);
        Pelk_Client_AddDeviceByIP(address.c_str(), 34567, "admin", "pw", 0, name.c_str(), 0);
    }
}

void BM_AddThousandDevicesThroughExports(benchmark::State& state)
{
    for (auto _ : state) {
        // The inner block makes the installation's destructor run while the clock is stopped, so
        // only AddDevices is timed.
        state.PauseTiming();
        {
            Installation installation;
            state.ResumeTiming();
            AddDevices();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddThousandDevicesThroughExports)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListThousandDevices(benchmark::State& state)
{
    Installation installation;
    AddDevices();
    std::vector<Pelk_DeviceInfo> out(kCount);
    for (auto _ : state) {
        // The call gets the address of count and the check below reads it back, so it is set again
        // to the capacity of out on each pass.
        int count = kCount;
        benchmark::DoNotOptimize(Pelk_Client_GetLocalDeviceList(0, out.data(), &count));
        if (count != kCount)
            state.SkipWithError("not every device listed");
    }
}
BENCHMARK(BM_ListThousandDevices)->Unit(benchmark::kMillisecond);

Pelk_AlarmSettings Settings(int i)
{
    Pelk_AlarmSettings settings;
    for (int type = 0; type < PELK_ALARM_TYPES; ++type) {
        // On and off alternate by type and by channel: i = 0 has type 0 off and type 1 on, i = 1
        // the reverse.
        settings.entries[type].Enable = (i + type) % 2;
        settings.entries[type].SoundFile = "/usr/share/sounds/alarm" + std::to_string(type) + ".wav";
    }
    return settings;
}

void BM_StoreThousandChannelsAlarmSettings(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            QTemporaryDir dir;
            CAlarmManager::openInstance(dir.path());
            auto cache = CAlarmSettingsCache::openInstance(AlarmStore());
            state.ResumeTiming();
            // Sixteen channels go to each device, numbered from 1: i = 17 is device 2, channel 1,
            // and i = 999 is device 63, channel 7.
            for (int i = 0; i < kCount; ++i)
                cache->store(1 + i / 16, i % 16, Settings(i));
            state.PauseTiming();
            CAlarmSettingsCache::destroyInstance();
            CAlarmManager::destroyInstance();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreThousandChannelsAlarmSettings)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadAndLookUpThousandChannelsAlarmSettings(benchmark::State& state)
{
    QTemporaryDir dir;
    CAlarmManager::openInstance(dir.path());
    auto cache = CAlarmSettingsCache::openInstance(AlarmStore());
    for (int i = 0; i < kCount; ++i)
        cache->store(1 + i / 16, i % 16, Settings(i));
    for (auto _ : state) {
        // Opening, loading and all the lookups are timed together; the stores above ran before the
        // loop started the clock.
        auto fresh = CAlarmSettingsCache::openInstance(AlarmStore());
        fresh->load();
        Pelk_AlarmSettings out;
        for (int i = 0; i < kCount; ++i)
            benchmark::DoNotOptimize(fresh->get(1 + i / 16, i % 16, out));
    }
    CAlarmSettingsCache::destroyInstance();
    CAlarmManager::destroyInstance();
}
BENCHMARK(BM_LoadAndLookUpThousandChannelsAlarmSettings)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
