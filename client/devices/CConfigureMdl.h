#pragma once
// The configure module (module 4): reads and writes device configuration blocks by
// configuration id through each device's configuration adapter, drives PTZ moves, presets
// and cruises, runs firmware upgrades, pages through a device's own log, and answers the
// smaller requests of the configuration pages (channel names, fish-eye mode, adapter release,
// the device's raw blocks). Everything runs on the module's thread except the upgrade's
// progress callback (on the SDK's thread) and the digital-channel calls of the synchronous
// exports (on the caller's).

#include "base/core/CProcessBase.h"
#include "base/core/CPartSource.h"
#include "api/PelkClient.h"
#include "devices/CPtzPresetStore.h"
#include "devices/CVarnelAdapter.h"
#include "devices/IDeviceRecords.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

class ISocketInterFace;

class CConfigureMdl : public CProcessBase
{
public:
    // Entries of a device-log page, and the page's size on the wire.
    static constexpr int kLogPageEntries = 128;
    static constexpr int kLogEntrySize = 160;
    static constexpr int kLogPageSize = 4 + kLogPageEntries * kLogEntrySize;
    static constexpr int kLogQuerySize = 72;

    // What the module uses: the device records it configures and the PTZ preset tables.
    struct Parts {
        CPartSource<IDeviceRecords> records;
        CPartSource<CPtzPresetStore> presets;
    };

    CConfigureMdl(CProcessBase* owner, Parts parts);
    ~CConfigureMdl() override;

    // Puts the module, built with `parts`, into the router (the library's lifecycle does).
    static void Register(Parts parts);
    // A digital-channel read or write on the running module, on the caller's thread (the
    // configure handle's synchronous exports run it); "not supported" while no module runs.
    // `channel` is the digital channel a write is for (-1 every channel).
    static int DigitalChannelAccess(int deviceId, int channel, void* block, bool write);

    int HandleRequest(const ModuleMessage& msg) override;
    int HandleNotification(const ModuleMessage& msg) override;
    int HandleReply(const ModuleMessage& reply, const ModuleMessage& request) override;

    // The digital-channel block (id 61) of the synchronous exports, on the caller's thread.
    // -1 for a null block, else the mapped result of the configuration library. A write whose
    // channel (every channel for -1) would pull a camera the decoder's vendor cannot pull from
    // is refused with PELK_ERR_DECODER_SOURCE before anything reaches the decoder.
    int GetDigitalChannelConfig(int deviceId, void* block);
    int SetDigitalChannelConfig(int deviceId, int channel, const void* block);

    // Fills SubLogType, Status, DeviceName and Info of `record` from one entry of a device's
    // log. The three texts are read no further than their fields (24, 64 and 32 bytes); the
    // record's texts are always terminated.
    static void ParseDeviceLogEntry(const char* type, const char* data, const char* user, Pelk_LogInfo& record);

    // The percent of an upgrade's transfer: sent x 100 / total, in 64 bits, within 0 to 100.
    static int UpgradePercent(int64_t sent, int64_t total);

    std::size_t AdapterCount();

private:
    struct CachedLogEntry {
        int32_t group = 0;
        int32_t status = 0;
        char deviceName[64] = {};
        char info[256] = {};
        int64_t time = 0;
    };
    using LogPage = std::vector<CachedLogEntry>;

    // ---- configuration blocks
    CVarnelAdapter* GetOrCreateAdapter(int deviceId);
    int ReadConfig(const ModuleMessage& msg);
    int WriteConfig(const ModuleMessage& msg);
    int StreamBitRates(const ModuleMessage& msg, bool frameChanged);
    void PostEncodeBitRates(int deviceId, int channel, const unsigned char* encode);
    int ChannelNames(const ModuleMessage& msg);
    int ReleaseAdapter(int deviceId);
    int FishEye(const ModuleMessage& msg);
    // The device's own blocks (274-279) and the query that logs the device in first (281).
    int RawBlock(const ModuleMessage& msg, bool resumed = false);
    int LanSearch();

    // ---- PTZ
    int PtzCommand(const ModuleMessage& msg);
    // Sends one command of 253-261 and keeps what the device accepted; 0 or -1.
    int SendPtz(const ModuleMessage& msg);
    // Notification 25 for the request: its command, the preset or cruise it named, the result.
    void ReportPtz(const ModuleMessage& msg, int result);
    int Cruise(const ModuleMessage& msg, bool resumed);
    // Parks the request and asks the login module for its device; a request resumed after a
    // login is never parked again.
    void ParkForLogin(const ModuleMessage& msg);

    // ---- upgrade
    int StartUpgrade(const ModuleMessage& msg);
    static void UpgradeProgressCallback(int loginHandle, int channelHandle, int total, int sent, void* user);
    void OnUpgradeProgress(int loginHandle, int channelHandle, int total, int sent);
    void PostUpgrade(int deviceId, int handle, int kind, int percent, int state, int error);
    // The end of an upgrade: the final notification, the second login logged out and the
    // device's upgrade handle cleared. Runs once per upgrade, on the module thread.
    void FinishUpgrade(int deviceId, int handle, int percent, int state, int error);

    // ---- device log
    int DeviceLog(const ModuleMessage& msg);
    int FetchLogPage(int deviceId, std::vector<unsigned char>& page);
    void SendLogPage(int deviceId, const LogPage& page, bool replay);
    LogPage KeepLogPage(int deviceId, const std::vector<unsigned char>& page, bool send);

    // ---- helpers
    bool DeviceFor(int deviceId, Pelk_DeviceInfo& device, ISocketInterFace** connection);
    void PostToApp(ModuleMessage& msg) { PostNotification(msg, MODULE_CONFIGURE); }

    const Parts m_parts;
    QMutex m_adapterMutex;
    // Each device's binding, kept while the module runs: a configuration call may outlive its
    // adapter (under m_adapterMutex). Declared first, so it goes after the adapters.
    std::map<int, std::unique_ptr<CVarnelAdapter::Binding>> m_bindings;
    std::map<QString, std::unique_ptr<CVarnelAdapter>> m_adapters;

    // Device log: the running query and its pages, module thread only.
    int m_logDevice = 0;
    int m_currentLogPage = -1;
    int m_logPageCount = -1;
    std::vector<unsigned char> m_logQuery;
    std::map<int, LogPage> m_logPages;

    // Upgrade: one at a time. The device and second login of the running upgrade are read by
    // the SDK's thread.
    std::atomic<int> m_upgradeKind{0};
    std::atomic<int> m_upgradeDevice{0};
    std::atomic<int> m_upgradeLogin{0};
    std::atomic<int> m_upgradeChannel{0};
    std::atomic<bool> m_upgradeRunning{false};
};
