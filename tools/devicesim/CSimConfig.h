// The settings a simulated device keeps: one JSON object per configuration command and
// channel for the commands the configuration library knows (their defaults and checks come
// from its field tables), and raw blocks for the device's own binary commands (0 information
// block, 97 tour block, 98 state, 224 fish-eye record and anything else).
#ifndef DEVICESIM_CSIMCONFIG_H
#define DEVICESIM_CSIMCONFIG_H

#include "CSimAccounts.h"

#include <QByteArray>
#include <QDateTime>
#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include "CSimNetDevices.h"

class CSimConfig
{
public:
    struct Defaults {
        int channels = 4;
        int digitalChannels = 0;
        int alarmInputs = 4;
        QByteArray firmwareVersion = "V4.02.R11.SIM";
        int remoteDevices = 0;         // devices on the recorder's network
        QByteArray userName = "admin"; // the reserved administrator of the accounts
        QByteArray password = "admin";
        int disks = 2;              // of 1 TiB each
        bool snapshotDisks = true;  // the disks hold a snapshot partition, the device offers them
        bool storageLocked = false; // every storage action is refused
        QDate firmwareDate = QDate(2026, 1, 1);
        QByteArray exportName = "Device"; // the name an export carries
        QByteArray restoreOffers = "111"; // optional restore categories: common, camera, encode
    };

    explicit CSimConfig(const Defaults& defaults);

    // A read of `size` bytes at most: 0 and the answer, or a QuorilError code. An object larger
    // than `size` is refused with QUORIL_ERR_BUFFER_TOO_SMALL and `needed` set, never cut; a
    // binary block is cut to `size`.
    int Get(int command, int channel, uint32_t size, QByteArray& answer, uint32_t& needed);
    // A write: 0, QUORIL_ERR_NEEDS_RESTART for the network settings (taken, applied after a
    // restart), or QUORIL_ERR_INVALID_ARGUMENT for a block that is no valid object of the
    // command (nothing changes then).
    int Set(int command, int channel, const QByteArray& data);

    // The running firmware's version, as the version object reports it.
    QByteArray FirmwareVersion() const { return m_defaults.firmwareVersion; }
    void SetFirmwareVersion(const QByteArray& version);

    // The control port's "config ..." commands: `words` without "config", `text` the same
    // line as sent (a JSON object may hold runs of blanks the words lose).
    QString Control(const QStringList& words, const QString& text = QString());
    // The control port's "mailtest ok | fail CODE": how the device answers a test mail (its
    // block is kept either way, for "config get").
    QString MailTestControl(const QStringList& words);
    void Reset();
    // The devices a recorder's search finds ("netdev ..." on the control port).
    CSimNetDevices& NetDevices() { return m_netDevices; }
    // The device's clock, which the general settings' date and time show and set.
    QDateTime Clock() const;

    // The device's users and groups, which commands 31052 to 31059 read and change.
    CSimAccounts& Accounts() { return m_accounts; }
    // The access points a Wi-Fi search finds (0 to 32; 3 until set).
    int SetWifiAccessPoints(int count);

private:
    using Key = QPair<int, int>;
    QJsonObject& Object(int command, int channel);
    QByteArray& Raw(int command, int channel);
    QJsonObject RandomObject(int command, int channel, quint32 seed) const;
    // The device's own commands beside the stored objects: storage actions, restoring
    // defaults, the online version check, configuration export and import.
    int SetSpecial(int command, const QJsonObject& written, bool& handled);
    QJsonObject ExportObject();
    QString SpecialControl(const QStringList& words, const QString& text, bool& handled);

    Defaults m_defaults;
    CSimAccounts m_accounts;
    QHash<Key, QJsonObject> m_objects;
    QHash<Key, QByteArray> m_raw;
    QHash<int, int> m_writes;  // writes taken, per command
    QHash<int, int> m_reads;   // reads asked for, per command
    QHash<int, int> m_failing; // commands whose reads and writes fail, with the error code
    qint64 m_clockOffset = 0;  // device clock minus the host's, seconds
    CSimNetDevices m_netDevices;
    QJsonObject m_online; // the online version check's fields
    int m_wifiAccessPoints = 3;
    int m_mailTestResult = 0; // 0: the test mail went out; else the error code answered
};

#endif
