/*
 * Models one recorder: it accepts connections, wraps each in a CSimSession and keeps what the
 * sessions share, such as identity, recordings, presets and a firmware upgrade in progress.
 * Sessions are held through QPointer, so a destroyed one reads as null and is swept out on the
 * next tick. One timer, started by Listen, drives the sessions at the frame rate; a second moves
 * an upgrade through its phases. An uploaded image goes through start, data and end before the
 * timer takes over, and a finished upgrade sets the new version and then drops the connections.
 */
#include "CSimDevice.h"

#include "CSimSession.h"

#include <QTcpSocket>
#include <algorithm>
#include <cstring>

namespace {
// From 0, a phase takes four steps to reach 100 percent and a fifth to move on, about 300 ms in
// all.
constexpr int kUpgradeStepMs = 60;
constexpr int kUpgradeStepPercent = 25;
// A restarting device still answers for a moment, so the client sees "done" first.
constexpr int kRestartDelayMs = 1500;
// An image starts with this text, directly followed by its version up to a line feed.
const QByteArray kImageMagic = "SIMFW1";
constexpr int kMaxVersion = 63;
} // namespace

// Builds the recordings, the log and the network identity from the settings but opens no port;
// Listen does that, where a failure can be reported. The configuration's Defaults are filled by
// position, so a member inserted in that struct must be inserted here at the same place.
CSimDevice::CSimDevice(const Settings& settings, const CSimMedia& media, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_media(media)
    , m_configuration(CSimConfig::Defaults{
          settings.channels, settings.digitalChannels, settings.alarmInputs, settings.firmwareVersion,
          settings.remoteDevices, settings.userName, settings.password, settings.disks, settings.snapshotDisks,
          settings.storageLocked, settings.firmwareDate, settings.exportName, settings.restoreOffers})
{
    m_recordings.Build(media, settings.AllChannels(), settings.recordsPerChannel, settings.recordDay,
                       settings.midnightRecord);
    m_deviceLog.Generate(settings.deviceLogEntries, QDateTime(settings.recordDay, QTime(0, 0)));

    // The texts below are copied without their terminator, so the zeroed structure is what ends
    // them.
    std::memset(&m_lan, 0, sizeof m_lan);
    const QByteArray host = QStringLiteral("SimDevice-%1").arg(settings.index + 1).toLatin1();
    std::memcpy(m_lan.hostName, host.constData(), static_cast<size_t>(host.size()));
    const quint32 ipv4 = settings.address.toIPv4Address();
    const unsigned char own[4] = {static_cast<unsigned char>(ipv4 >> 24), static_cast<unsigned char>(ipv4 >> 16),
                                  static_cast<unsigned char>(ipv4 >> 8), static_cast<unsigned char>(ipv4)};
    const unsigned char loopback[4] = {127, 0, 0, 1};
    const unsigned char mask[4] = {255, 0, 0, 0};
    std::memcpy(m_lan.address, own, 4);
    std::memcpy(m_lan.mask, mask, 4);
    std::memcpy(m_lan.gateway, loopback, 4);
    // The last two bytes are the port, so devices on different ports differ: port 40000 is 0x9c40
    // and gives "9c:40". The serial number below ends in the same digits, padded to twelve.
    const QByteArray mac = QStringLiteral("00:12:31:5a:%1:%2")
                               .arg((settings.port >> 8) & 0xff, 2, 16, QLatin1Char('0'))
                               .arg(settings.port & 0xff, 2, 16, QLatin1Char('0'))
                               .toLatin1();
    std::memcpy(m_lan.mac, mac.constData(), static_cast<size_t>(mac.size()));
    m_lan.port = settings.port;
    m_lan.settings[0] = 80; // HTTP port
    const QByteArray serial = QStringLiteral("5a1d%1").arg(settings.port, 12, 16, QLatin1Char('0')).toLatin1();
    // Without this copy the field stays zeroed and the device reports an empty serial number.
    if (settings.serial)
        std::memcpy(m_lan.serialNumber, serial.constData(), static_cast<size_t>(serial.size()));
    if (settings.ipv6) {
        // A loopback host route: the whole address is the prefix, the gateway the link's router.
        std::strcpy(m_lan.ipv6Address, "::1");
        std::strcpy(m_lan.ipv6Prefix, "128");
        std::strcpy(m_lan.ipv6Gateway, "fe80::1");
    }

    connect(&m_server, &QTcpServer::newConnection, this, &CSimDevice::onNewConnection);
    connect(&m_server6, &QTcpServer::newConnection, this, &CSimDevice::onNewConnection);
    connect(&m_ticker, &QTimer::timeout, this, &CSimDevice::onTick);
    connect(&m_upgradeTimer, &QTimer::timeout, this, &CSimDevice::UpgradeStep);
    m_upgradeTimer.setInterval(kUpgradeStepMs);
    // Qt's default timers may be several percent off, which would show in the pace of the frames.
    m_ticker.setTimerType(Qt::PreciseTimer);
}

bool CSimDevice::Listen(QString& error)
{
    if (!m_server.listen(m_settings.address, static_cast<quint16>(m_settings.port))) {
        error = QStringLiteral("port %1: %2").arg(m_settings.port).arg(m_server.errorString());
        return false;
    }
    if (m_settings.ipv6 && !m_server6.listen(QHostAddress::LocalHostIPv6, static_cast<quint16>(m_settings.port))) {
        error = QStringLiteral("[::1]:%1: %2").arg(m_settings.port).arg(m_server6.errorString());
        return false;
    }
    // The interval is in whole milliseconds: 25 frames a second give 40, 30 give 33. A rate of 0
    // or less falls back to 25.
    m_ticker.start(1000 / (m_settings.frameRate > 0 ? m_settings.frameRate : 25));
    return true;
}

// Opens a further port on the same address, whose sessions are created with `magic`. They join the
// common list, so ticks, alarms and drops reach them too. The handler keeps a plain pointer to the
// server, which stays valid because the device takes ownership of it below; on failure the server
// is released on return.
bool CSimDevice::ListenPersonality(int port, uint32_t magic, QString& error)
{
    auto server = std::make_unique<QTcpServer>();
    if (!server->listen(m_settings.address, static_cast<quint16>(port))) {
        error = QStringLiteral("port %1: %2").arg(port).arg(server->errorString());
        return false;
    }
    QTcpServer* listening = server.get();
    connect(listening, &QTcpServer::newConnection, this, [this, listening, magic] {
        while (QTcpSocket* socket = listening->nextPendingConnection())
            m_sessions.append(new CSimSession(socket, this, magic));
    });
    m_personalities.push_back(std::move(server));
    return true;
}

QuorilDeviceInfo CSimDevice::DeviceInfo() const
{
    QuorilDeviceInfo info;
    std::memset(&info, 0, sizeof info);
    // Cut to one byte less than the field, so the zero from the memset still ends the text.
    const QByteArray version = m_configuration.FirmwareVersion().left(sizeof info.softwareVersion - 1);
    std::memcpy(info.softwareVersion, version.constData(), static_cast<size_t>(version.size()));
    std::strcpy(info.hardwareVersion, "SIM-NVR");
    // The length is that of the source field, so the target must be at least as large.
    std::memcpy(info.serialNumber, m_lan.serialNumber, sizeof m_lan.serialNumber);
    info.serialNumber[sizeof info.serialNumber - 1] = 0;
    info.deviceType = m_settings.deviceType;
    info.analogChannels = m_settings.channels;
    info.digitalChannels = m_settings.digitalChannels;
    info.alarmInputs = m_settings.alarmInputs;
    info.alarmOutputs = 1;
    info.talkChannels = 1;
    std::memcpy(info.deviceName, m_lan.hostName, sizeof info.deviceName - 1);
    return info;
}

void CSimDevice::onNewConnection()
{
    // The slot serves both listeners and does not ask which one signalled, so it empties both
    // queues.
    for (QTcpServer* server : {&m_server, &m_server6}) {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            auto* session = new CSimSession(socket, this);
            m_sessions.append(session);
        }
    }
}

void CSimDevice::onTick()
{
    // Sweeps out the sessions destroyed since the last tick. The check in the loop is still
    // needed, as a session can also vanish while the others are being served.
    m_sessions.removeAll(nullptr);
    for (const QPointer<CSimSession>& session : m_sessions) {
        if (session)
            session->Tick();
    }
}

void CSimDevice::RaiseAlarm(int channel, int eventCode, bool begins)
{
    for (const QPointer<CSimSession>& session : m_sessions) {
        if (session)
            session->SendAlarm(channel, eventCode, begins);
    }
}

void CSimDevice::DropAll()
{
    // The list is copied and emptied first, so whatever a drop sets off finds no sessions left,
    // and the count is 0 at once.
    const QList<QPointer<CSimSession>> sessions = m_sessions;
    m_sessions.clear();
    for (const QPointer<CSimSession>& session : sessions) {
        if (session)
            session->Drop();
    }
}

int CSimDevice::SessionCount() const
{
    int count = 0;
    for (const QPointer<CSimSession>& session : m_sessions)
        count += session ? 1 : 0;
    return count;
}

// Carries out the commands that change or need stored presets and cruises, and returns 0 or an
// error code. Other commands are accepted without effect. For cruise points `value1` is the cruise
// and `value2` the preset, which must be 1 to 255 when added.
int CSimDevice::ApplyPtz(const PtzCommand& command)
{
    constexpr int kSetPreset = 17, kRemovePreset = 18, kGotoPreset = 19, kAddPoint = 26, kRemovePoint = 27,
                  kClearCruise = 30;
    const int channel = command.channel;
    switch (command.command) {
    case kSetPreset:
    case kRemovePreset:
    case kGotoPreset:
        if (command.value1 < 1 || command.value1 > 255)
            return QUORIL_ERR_INVALID_ARGUMENT;
        if (command.command == kSetPreset) {
            m_presets[channel].insert(command.value1);
        } else if (command.command == kRemovePreset) {
            m_presets[channel].remove(command.value1);
            // A removed preset leaves each cruise of the channel completely, while removing a
            // point takes out its first occurrence only. From the points 5, 7, 5, removing preset
            // 5 leaves 7, but removing point 5 leaves 7, 5.
            for (QList<int>& points : m_cruises[channel])
                points.removeAll(command.value1);
        } else if (!m_presets.value(channel).contains(command.value1)) {
            return QUORIL_ERR_DEVICE_FAILED;
        }
        return 0;
    case kAddPoint:
        if (command.value2 < 1 || command.value2 > 255)
            return QUORIL_ERR_INVALID_ARGUMENT;
        m_cruises[channel][command.value1].append(command.value2);
        return 0;
    case kRemovePoint:
        m_cruises[channel][command.value1].removeOne(command.value2);
        return 0;
    case kClearCruise:
        m_cruises[channel].remove(command.value1);
        return 0;
    default:
        return 0;
    }
}

// Only records the command; presets and cruises change in ApplyPtz. The three codes are the preset
// codes used there, and other commands are stored without a history line.
void CSimDevice::RecordPtz(const PtzCommand& command)
{
    m_ptz.append(command);
    const char* operation = command.command == 17 ? "SetPreset"
        : command.command == 18                   ? "RemovePreset"
        : command.command == 19                   ? "GotoPreset"
                                                  : nullptr;
    if (operation)
        AddHistory(
            QStringLiteral("ptz %1 %2 %3").arg(QLatin1String(operation)).arg(command.channel).arg(command.value1));
}

QStringList CSimDevice::TransferStates() const
{
    QStringList states;
    for (const QPointer<CSimSession>& session : m_sessions) {
        if (session)
            states << session->TransferStates();
    }
    return states;
}

void CSimDevice::AddHistory(const QString& line)
{
    if (m_history)
        m_history->Add(line);
}

void CSimDevice::RecordTalk(const unsigned char* frame, size_t size)
{
    ++m_talk.frames;
    m_talk.bytes += static_cast<qint64>(size);
    // Copies the first 8 bytes at most, so the caller's buffer need not outlive the call.
    m_talk.lastHead =
        QByteArray(reinterpret_cast<const char*>(frame), static_cast<qsizetype>(std::min<size_t>(size, 8)));
}

// Starts an upgrade unless one is in phases 0 to 3. Phase 0 receives an image, 1 follows a
// complete one, and 3 is where an online upgrade enters, needing no data from the client. Both
// ways lead through 2 to 4, which is done; 5 is a failure.
int CSimDevice::UpgradeStart(bool online, uint32_t total, const QByteArray& name, QObject* sender)
{
    if (m_upgrade.phase >= 0 && m_upgrade.phase < 4)
        return QUORIL_ERR_DEVICE_BUSY;
    m_upgrade = Upgrade();
    m_upgrade.online = online;
    m_upgrade.total = total;
    m_upgrade.sender = sender;
    // The unique connection keeps a sender that starts several upgrades from being connected more
    // than once.
    connect(sender, &QObject::destroyed, this, &CSimDevice::onUpgradeSenderGone, Qt::UniqueConnection);
    if (online) {
        AddHistory(QStringLiteral("upgrade online ") + QString::fromUtf8(name.left(kMaxVersion)));
        m_upgrade.version = name.left(kMaxVersion);
        m_upgrade.phase = 3;
        m_upgradeTimer.start();
    } else {
        m_upgrade.phase = 0;
    }
    return 0;
}

int CSimDevice::UpgradeData(const QByteArray& bytes)
{
    // A piece that would exceed the announced total is refused before it is counted.
    if (m_upgrade.phase != 0 || m_upgrade.received + static_cast<uint32_t>(bytes.size()) > m_upgrade.total)
        return QUORIL_ERR_UPGRADE_FAILED;
    m_upgrade.received += static_cast<uint32_t>(bytes.size());
    // Only the first 70 bytes are kept: 6 of magic, 63 of version and the line feed. The rest of
    // the image is just counted.
    if (m_upgrade.head.size() < kImageMagic.size() + kMaxVersion + 1)
        m_upgrade.head += bytes.left(kImageMagic.size() + kMaxVersion + 1 - m_upgrade.head.size());
    // Compares as many bytes as have arrived, so a first piece "SIM" passes for now, while a wrong
    // byte ends the upgrade at once.
    const qsizetype known = std::min(m_upgrade.head.size(), kImageMagic.size());
    if (m_upgrade.head.left(known) != kImageMagic.left(known)) {
        m_upgrade.phase = -1;
        return QUORIL_ERR_UPGRADE_BAD_IMAGE;
    }
    return 0;
}

int CSimDevice::UpgradeEnd()
{
    if (m_upgrade.phase != 0 || m_upgrade.received != m_upgrade.total)
        return QUORIL_ERR_UPGRADE_FAILED;
    // Needed although the pieces were checked: a complete image of only "SIMF" matches as far as
    // it goes but lacks the full magic.
    if (!m_upgrade.head.startsWith(kImageMagic)) {
        m_upgrade.phase = -1;
        return QUORIL_ERR_UPGRADE_BAD_IMAGE;
    }
    const QByteArray rest = m_upgrade.head.mid(kImageMagic.size());
    // "SIMFW1V5.00" and a line feed give "V5.00"; without a line feed the first 63 bytes after the
    // magic are taken.
    m_upgrade.version = rest.left(rest.indexOf('\n') < 0 ? kMaxVersion : rest.indexOf('\n')).left(kMaxVersion);
    m_upgrade.phase = 1;
    m_upgradeTimer.start();
    return 0;
}

// Resets the upgrade only if its own sender has gone, not an earlier one. The pointer is compared
// and not used, since the object is being destroyed.
void CSimDevice::onUpgradeSenderGone(QObject* sender)
{
    // Half an image is of no use to anyone; a device writing its flash goes on without a client.
    if (m_upgrade.phase == 0 && m_upgrade.sender == sender)
        m_upgrade = Upgrade();
}

// Negative phases are internal and are shown as phase 5 with a general failure. Otherwise the
// value is the percentage, or the error code in phase 5.
void CSimDevice::UpgradeStatus(int32_t& phase, int32_t& value) const
{
    phase = m_upgrade.phase < 0 ? 5 : m_upgrade.phase;
    value = m_upgrade.phase < 0 ? QUORIL_ERR_UPGRADE_FAILED : m_upgrade.value;
}

void CSimDevice::UpgradeStep()
{
    // The timer keeps running during a stall, so "upgrade ok" lets the upgrade continue from where
    // it stood.
    if (m_upgradeStalled)
        return;
    // With phase 5 set, the switch below reaches its default and stops the timer in the same call.
    // The code stays set for later upgrades until "upgrade ok" clears it.
    if (m_upgradeFailCode != 0 && m_upgrade.phase >= 1 && m_upgrade.phase <= 3) {
        m_upgrade.phase = 5;
        m_upgrade.value = m_upgradeFailCode;
    }
    switch (m_upgrade.phase) {
    case 1:
        m_upgrade.phase = 2;
        m_upgrade.value = 0;
        return;
    case 2:
    case 3:
        if (m_upgrade.value < 100) {
            m_upgrade.value = std::min(100, m_upgrade.value + kUpgradeStepPercent);
            return;
        }
        // An online upgrade counts to 100 twice, once in phase 3 and again in phase 2; an uploaded
        // image does so in phase 2 only.
        if (m_upgrade.phase == 3) {
            m_upgrade.phase = 2;
            m_upgrade.value = 0;
            return;
        }
        UpgradeFinish();
        return;
    default:
        m_upgradeTimer.stop();
        return;
    }
}

// The new version is visible at once, but phase 4 stays readable until the delay is over and the
// connections drop. Tying the timer to this object cancels the call if the device is destroyed
// first.
void CSimDevice::UpgradeFinish()
{
    m_upgrade.phase = 4;
    m_upgradeTimer.stop();
    m_configuration.SetFirmwareVersion(m_upgrade.version);
    QTimer::singleShot(kRestartDelayMs, this, [this] {
        m_upgrade = Upgrade();
        DropAll();
    });
}

// Steers upgrades for tests. A failure code must be negative, since 0 stands for no failure.
QString CSimDevice::UpgradeControl(const QStringList& words)
{
    if (words.size() == 2 && words[0] == QLatin1String("fail")) {
        bool ok = false;
        const int code = words[1].toInt(&ok);
        if (!ok || code >= 0)
            return QStringLiteral("error: usage: upgrade fail CODE");
        m_upgradeFailCode = code;
        return QStringLiteral("ok");
    }
    if (words.size() == 1 && words[0] == QLatin1String("stall")) {
        m_upgradeStalled = true;
        return QStringLiteral("ok");
    }
    if (words.size() == 1 && words[0] == QLatin1String("ok")) {
        m_upgradeFailCode = 0;
        m_upgradeStalled = false;
        return QStringLiteral("ok");
    }
    if (words.size() == 1 && words[0] == QLatin1String("finish")) {
        // An image still being received cannot be finished. From phase 1 on the remaining steps
        // are skipped, even during a stall or with a failure code set, as UpgradeFinish looks at
        // neither.
        if (m_upgrade.phase < 1 || m_upgrade.phase > 3)
            return QStringLiteral("error: no image is being written");
        UpgradeFinish();
        return QStringLiteral("ok");
    }
    return QStringLiteral("error: usage: upgrade fail CODE | stall | ok | finish");
}
