// One simulated device: its account, channels, stored configuration, recordings, the
// PTZ commands it received, and the client connections it serves on its port.
#ifndef DEVICESIM_CSIMDEVICE_H
#define DEVICESIM_CSIMDEVICE_H

#include "CSimConfig.h"
#include "CSimDeviceLog.h"
#include "CSimHistory.h"
#include "CSimMedia.h"
#include "CSimRecordings.h"
#include "Quoril.h"

#include <QByteArray>
#include <QStringList>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTimer>

#include <memory>
#include <utility>
#include <vector>

class CSimSession;

class CSimDevice : public QObject
{
    Q_OBJECT
public:
    struct Settings {
        int index = 0;
        int port = 0;
        int channels = 4;        // analog
        int digitalChannels = 0; // network cameras, numbered after the analog channels
        int alarmInputs = 4;
        QByteArray userName = "admin";
        QByteArray password = "admin";
        int frameRate = 25;
        int recordsPerChannel = 200;
        QDate recordDay;
        bool serial = true;          // false: the device reports no serial number
        bool midnightRecord = false; // a file from 23:50 to 00:10 on every channel
        QByteArray firmwareVersion = "V4.02.R11.SIM";
        QDate firmwareDate = QDate(2026, 1, 1);
        int disks = 2;
        bool snapshotDisks = true;
        bool storageLocked = false;
        QByteArray exportName = "Device";
        QByteArray restoreOffers = "111";
        int deviceLogEntries = 300; // made-up entries of the device's log
        QString deviceLogFile;      // or its entries from this file
        QHostAddress address = QHostAddress(QHostAddress::LocalHost);
        int deviceType = 1;    // what the login reports: 0 DVR, 1 NVR, 2 IPC, 3 NVR, 4 and 5 DVR
        bool ipv6 = false;     // also listens on ::1 and reports it in the LAN records
        int remoteDevices = 0; // devices on the network a recorder's search finds

        int AllChannels() const { return channels + digitalChannels; }
    };
    struct PtzCommand {
        int channel, command, value1, value2, value3, stop, form;
    };
    // Firmware upgrade. An image is "SIMFW1", its version text up to a line break, then any
    // bytes; anything else is refused with QUORIL_ERR_UPGRADE_BAD_IMAGE. Once the image is
    // whole the device writes it (0-100 %), reports done and restarts with the new version; an
    // online upgrade first downloads (0-100 %), its version being the text it was given. An
    // image still arriving is dropped when the connection of its sender ends.
    int UpgradeStart(bool online, uint32_t total, const QByteArray& name, QObject* sender);
    int UpgradeData(const QByteArray& bytes);
    int UpgradeEnd();
    void UpgradeStatus(int32_t& phase, int32_t& value) const;
    // "fail CODE": the running or next upgrade fails with CODE; "stall": it stops where it is;
    // "ok": both end, a stalled upgrade goes on; "finish": an accepted image is written at once,
    // as a device does whose last steps fall between two asks for its state.
    QString UpgradeControl(const QStringList& words);

    // The talk audio the device received: frames, bytes, and the start of the last frame.
    struct TalkLog {
        int frames = 0;
        qint64 bytes = 0;
        QByteArray lastHead;
    };

    CSimDevice(const Settings& settings, const CSimMedia& media, QObject* parent = nullptr);
    bool Listen(QString& error);
    // Also answers on `port` as another vendor's device (the same messages under `magic`).
    bool ListenPersonality(int port, uint32_t magic, QString& error);

    const Settings& DeviceSettings() const { return m_settings; }
    const CSimMedia& Media() const { return m_media; }
    const CSimRecordings& Recordings() const { return m_recordings; }
    QuorilDeviceInfo DeviceInfo() const;
    QuorilLanRecord LanRecord() const { return m_lan; }
    void SetLanRecord(const QuorilLanRecord& record) { m_lan = record; }

    // Blocks of the configuration kinds, by (kind, channel).
    QByteArray Config(int command, int channel) const { return m_config.value(qMakePair(command, channel)); }
    void SetConfig(int command, int channel, const QByteArray& block) { m_config[qMakePair(command, channel)] = block; }
    // The settings the configuration commands read and write.
    CSimConfig& Configuration() { return m_configuration; }
    // The device's own log.
    CSimDeviceLog& DeviceLog() { return m_deviceLog; }

    // Keeps an accepted command; presets also go to the history, named as ONVIF devices name them.
    void RecordPtz(const PtzCommand& command);
    // Presets 1-255 and cruises (lists of presets) per channel. Applies a preset or cruise
    // command: 0 done, or the refusal (going to a preset that was never set).
    int ApplyPtz(const PtzCommand& command);
    QList<int> Presets(int channel) const { return m_presets.value(channel).values(); }
    QList<int> CruisePoints(int channel, int cruise) const { return m_cruises.value(channel).value(cruise); }
    const QList<PtzCommand>& PtzCommands() const { return m_ptz; }

    // What clients asked of the device that leaves no other trace (reboot, clock, key frame)
    // goes to the history all personalities share, when one is set.
    void SetHistory(CSimHistory* history) { m_history = history; }
    void AddHistory(const QString& line);

    void RecordTalk(const unsigned char* frame, size_t size);
    const TalkLog& Talk() const { return m_talk; }

    // Faults injected through the control port.
    int ReplyDelayMs() const { return m_replyDelayMs; }
    void SetReplyDelayMs(int delayMs) { m_replyDelayMs = delayMs; }
    int FailCode() const { return m_failCode; }
    void SetFailCode(int code) { m_failCode = code; }
    // A login with the right password is answered with this code instead (user locked,
    // black list ...); 0 lets logins in again.
    int RefuseCode() const { return m_refuseCode; }
    void SetRefuseCode(int code) { m_refuseCode = code; }
    // The next login is let in and its connection closed right after the answer, as a device
    // that goes offline while a client's login ends. True once, for the login that takes it.
    void SetDropNextLogin(bool drop) { m_dropNextLogin = drop; }
    bool TakeDropNextLogin() { return std::exchange(m_dropNextLogin, false); }

    // An alarm of the device event code on a channel begins, or (begins false) ends.
    void RaiseAlarm(int channel, int eventCode, bool begins);
    // Closes every client connection at once, as a device that goes offline.
    void DropAll();
    int SessionCount() const;
    // While stalled, playbacks and downloads send nothing more; the connections stay.
    bool Stalled() const { return m_stalled; }
    void SetStalled(bool stalled) { m_stalled = stalled; }
    QStringList TransferStates() const;

signals:
    // A client's configuration write the device took (the object as the client sent it).
    void configWritten(int command, int channel, const QByteArray& object);

private slots:
    void onNewConnection();
    void onTick();
    void onUpgradeSenderGone(QObject* sender);

private:
    Settings m_settings;
    const CSimMedia& m_media;
    CSimRecordings m_recordings;
    QuorilLanRecord m_lan;
    QTcpServer m_server;
    QTcpServer m_server6; // the same device on ::1 (--ipv6)
    std::vector<std::unique_ptr<QTcpServer>> m_personalities;
    QTimer m_ticker;
    QList<QPointer<CSimSession>> m_sessions;
    QHash<QPair<int, int>, QByteArray> m_config;
    CSimConfig m_configuration;
    CSimDeviceLog m_deviceLog;
    QList<PtzCommand> m_ptz;
    QHash<int, QSet<int>> m_presets;
    QHash<int, QHash<int, QList<int>>> m_cruises;
    CSimHistory* m_history = nullptr;
    TalkLog m_talk;
    int m_replyDelayMs = 0;
    int m_failCode = 0;
    int m_refuseCode = 0;
    bool m_stalled = false;
    bool m_dropNextLogin = false;

    struct Upgrade {
        int phase = -1; // -1 none; else the phase kUpgradeStatus reports
        int value = 0;
        bool online = false;
        uint32_t total = 0;
        uint32_t received = 0;
        QByteArray head; // the image's first bytes, up to its version line
        QByteArray version;
        const QObject* sender = nullptr; // the connection the image arrives on
    };
    void UpgradeStep();
    void UpgradeFinish();
    Upgrade m_upgrade;
    QTimer m_upgradeTimer;
    int m_upgradeFailCode = 0;
    bool m_upgradeStalled = false;
};

#endif
