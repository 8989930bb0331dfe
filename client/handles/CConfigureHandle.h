#pragma once
// Request handle of the configure module: configuration blocks, channel names, device logs,
// firmware upgrades (one device or a batch, one device after the other) and the few requests
// of the decoder wall. Each request posts one message and returns at once; the module's
// notifications come back through the application thread and become events of type 4.
//
// Two operations run on the caller's thread instead: the LAN search, which asks the device
// connections directly and merges what they found, and the address change of a device found
// by it, which needs no login.

#include "base/core/CPartSource.h"
#include "base/core/IAppReceiver.h"
#include "base/core/IEventSink.h"
#include "base/core/ModuleMessage.h"
#include "api/PelkClient.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>

#include <functional>
#include <utility>

class CClientContext;
struct LanIpChangeRequest;

class CConfigureHandle : public QObject, public IAppReceiver
{
    Q_OBJECT

public:
    // A LAN search never takes more records than this, whatever capacity it is given.
    static constexpr int kMaxLanRecords = 4096;
    // Longest upgrade file path, in bytes without its terminator: the path travels whole in
    // the message, a cut path would name another file.
    static constexpr int kMaxUpgradePath = static_cast<int>(ModuleMessage::AreaSize(UpgradeRequestSlot::Path)) - 1;

    // What the handle uses: the shared context (a decoder's screen division that a reply
    // brings) and the sink its events go through.
    struct Parts {
        CPartSource<CClientContext> context;
        CPartSource<IEventSink> events;
    };

    // Created on first use, with `parts`.
    static CConfigureHandle* GetInstance(const Parts& parts);
    static CConfigureHandle* Existing();

    // ---- requests. Each returns 1 when posted, -25 when this build has no configure module,
    // -1 when the library is not running or an argument is refused (nothing is posted then).
    // A null buffer, or a size <= 0 where a size is given, is refused: the module would
    // write the answer through it later.
    int GetDeviceConfig(int deviceId, int channel, int configId, void* buffer, int size, int extra);
    int SearchWifiDevices(int deviceId, int channel, void* buffer);
    int SetDeviceConfig(int deviceId, int channel, int configId, void* buffer, int size);
    int GetEncodeBitRate(int deviceId, void* encodeConfig, int channel, int stream, void* format);
    int GetEncodeBitRateByFrameChanged(int deviceId, void* encodeConfig, int channel, void* format, int stream);
    int GetChannelName(int deviceId, void* buffer);
    // The digital-channel block (configuration 61, 1239336 bytes) read or written on the
    // caller's thread. -1 for a null block or another configuration id; -25 when this build
    // has no configure module; PELK_ERR_DECODER_SOURCE for a write whose channel (-1 every
    // channel) names a camera the decoder cannot pull; else the configuration library's result.
    int GetDigitalChannelConfig(int deviceId, int configId, void* block);
    int SetDigitalChannelConfig(int deviceId, int channel, int configId, const void* block);
    // Runs a digital-channel read or write; the library installs the configure module's.
    using DigitalChannelAccess = std::function<int(int deviceId, int channel, void* block, bool write)>;
    static void SetDigitalChannelAccess(DigitalChannelAccess access);
    // kind: 0 or 2 normal upgrade, 1 the second upgrade kind (2 also marks a batch step).
    // A null path, or one longer than kMaxUpgradePath, is refused.
    int StartDeviceUpgrade(int deviceId, const char* path, int value, int kind);
    int SetFishEyeMode(int deviceId, int channel, int mode);
    int ReleaseDeviceConfig(int deviceId);
    int QueryDeviceLog(int deviceId, int ignored, int logType, uint32_t begin, uint32_t end, int mode);
    int FetchChannelBlock(int deviceId);
    int GetDigitalTourConfig(int deviceId, int channel, void* buffer);
    int SetDigitalTourConfig(int deviceId, int channel, void* buffer);
    int LinkWall(int a, int b, int c, int d);
    int GetDecodeScreenDivision(int deviceId);
    int Request280(int a, int b, int c);

    // ---- batch upgrade. Posts the first device's step (kind 2) with the path and pathLength
    // as value; each step's end (notification 28 of the current device, finished or failed)
    // posts the next; after the last one event (4, 6, -1, 2, 0, "", "", -1) reports the end.
    // A new batch replaces a running one. -1 for a null path or ids, count <= 0 or a path
    // longer than kMaxUpgradePath; else the first post's result (the batch is dropped when
    // that post failed).
    int StartBatchUpgrade(const char* path, int pathLength, const int* ids, int count);
    // Moves the batch on: the next device's step, or the end event. Returns 1.
    int UpgradeNext();
    // Drops a running batch: a batch does not outlive the library run it started in.
    void ForgetBatch();

    // ---- synchronous operations
    // LAN search: at most min(*count, kMaxLanRecords) records into out; *count becomes the
    // number written (0 for a capacity <= 0, and nothing is allocated then). remember keeps
    // each record in `context` under its key; includeAdded also returns devices already stored
    // there.
    void SearchDevice(CClientContext& context, Pelk_LanDeviceInfo* out, int* count, bool includeAdded, bool remember,
                      int waitMs, int mode);
    // The maker's connection's answer to the change request, or 0 without that connection.
    int ModifyIpWithoutLogin(const LanIpChangeRequest& request);
    // Changes the network settings of the device the last search remembered in `context`
    // under `key`.
    // -1 when an address, mask or gateway is no IPv4 text or user or password is null or
    // too long; 0 when the key was not remembered; else the connection's result. On success
    // the remembered record takes the new addresses.
    int ChangeAddress(CClientContext& context, const char* key, const char* ip, int port, const char* mask,
                      const char* gateway, const char* user, const char* password);

    // The key a search record is remembered under: its vendor row's rule (Pelk_LanSearchKey),
    // which the GUI adds a found device by as well.
    static QString LanDeviceKey(const Pelk_LanDeviceInfo& record);

    // ---- from the application thread
    int OnReply(const ModuleMessage& request, const ModuleMessage& reply) override;
    int OnNotify(const ModuleMessage& msg) override;

signals:
    void sig_deviceLogined(long deviceId);
    void updateCfgInfo();
    void updateDigiChTourCfg(bool ok);
    void digiChTourSeted(bool ok);
    void linkWallResponse(bool ok);
    void refreshDecodeScreenDiv(ulong deviceId);
    void sig_RefreshChannelName(long deviceId);

private:
    explicit CConfigureHandle(Parts parts) : m_parts(std::move(parts)) {}
    static int Post(ModuleMessage& msg);
    int PostUpgrade(int deviceId, const QByteArray& path, int value, int kind);
    // A finished or failed step of the batch's current device moves it on; others are not
    // the batch's.
    void OnUpgradeStep(const ModuleMessage& msg);

    const Parts m_parts;
    QMutex m_batchMutex;
    QList<int> m_waiting; // devices still to upgrade, in order
    int m_current = 0;    // the device whose step runs
    bool m_batchRunning = false;
    QByteArray m_batchPath;
    int m_batchPathLength = 0;
};
