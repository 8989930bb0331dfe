/*
 * Serves a line-based text protocol on a loopback TCP port: each received line is split into
 * words, matched against a chain of command branches and answered with one line. The work is done
 * by direct calls into the devices, which have returned before the reply is written. Commands that
 * report a single device's text walk the list backwards, so that the first device's answer is the
 * one left at the end. The class itself holds only the device list, the server and an optional
 * history; the state that commands change lives in the devices.
 */
#include "CSimControl.h"

#include "CSimDecoder.h"
#include "CSimDevice.h"
#include "CSimHistory.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTcpSocket>

#include <algorithm>

namespace {
// Room for a configuration object of the largest size a device sends ("config set").
constexpr qsizetype kMaxLine = 8 * 1024 * 1024;
} // namespace

// The list is copied but the devices are not owned, so they must stay alive as long as a command
// can arrive. A device added to the caller's list later is not seen here.
CSimControl::CSimControl(const QList<CSimDevice*>& devices, QObject* parent) : QObject(parent), m_devices(devices)
{
    connect(&m_server, &QTcpServer::newConnection, this, &CSimControl::onNewConnection);
}

// Binds to the IPv4 loopback address only, so other hosts cannot reach the port. Port 0 lets the
// system choose a free one. `error` is written on failure only.
bool CSimControl::Listen(int port, QString& error)
{
    if (m_server.listen(QHostAddress::LocalHost, static_cast<quint16>(port)))
        return true;
    error = QStringLiteral("control port %1: %2").arg(port).arg(m_server.errorString());
    return false;
}

void CSimControl::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // The server hands out sockets as its own children; this one moves under the control
        // object and goes through deleteLater once it has disconnected.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onLine(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Data arrives in arbitrary pieces: one signal may bring half a line or several. Complete lines
// are answered in order, and an unfinished one stays in the socket's buffer until its line feed
// comes.
void CSimControl::onLine(QTcpSocket* socket)
{
    while (socket->canReadLine()) {
        const QString line = QString::fromUtf8(socket->readLine(kMaxLine)).trimmed();
        bool quit = false;
        socket->write((Execute(line, quit) + QLatin1Char('\n')).toUtf8());
        socket->flush();
        // The reply has to leave before the event loop ends, so up to a second is spent waiting
        // for it. Lines that follow "quit" are not read.
        if (quit) {
            socket->waitForBytesWritten(1000);
            QCoreApplication::quit();
            return;
        }
    }
    // The loop has taken the complete lines, so what is left belongs to a line without an end.
    // Dropping the client here keeps that buffer from growing without limit.
    if (socket->bytesAvailable() > kMaxLine) {
        socket->write("error: line too long\n");
        socket->disconnectFromHost();
    }
}

// Finds the branch by the first word. Some branches test the word count in their condition, and a
// wrong count there falls through to "unknown command"; others match on the word alone and answer
// with their usage. `quit` is set by one branch and never cleared, so the caller passes it in as
// false.
QString CSimControl::Execute(const QString& line, bool& quit)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("error: empty command");
    const QString& command = words.front();
    // A missing word gives 0 with `ok` false, the same as a word that is no integer, so callers
    // need to test `ok` only.
    auto number = [&](int at, bool& ok) { return at < words.size() ? words[at].toInt(&ok) : (ok = false, 0); };

    if (command == QLatin1String("alarm") || command == QLatin1String("alarm-end")) {
        bool channelOk = false;
        bool typeOk = false;
        const int channel = number(1, channelOk);
        const int type = number(2, typeOk);
        if (words.size() != 3 || !channelOk || !typeOk)
            return QStringLiteral("error: usage: %1 CHANNEL TYPE").arg(command);
        // All devices are checked before the first alarm is raised, so a refused channel changes
        // nothing anywhere. The larger of the two counts is the limit: with 4 channels and 8 alarm
        // inputs, 0 to 7 are accepted.
        for (CSimDevice* device : m_devices) {
            const auto& settings = device->DeviceSettings();
            if (channel < 0 || channel >= std::max(settings.AllChannels(), settings.alarmInputs))
                return QStringLiteral("error: no channel %1").arg(channel);
        }
        for (CSimDevice* device : m_devices)
            device->RaiseAlarm(channel, type, command == QLatin1String("alarm"));
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("alarm-flood")) {
        // A device gone wild: COUNT alarm messages back to back, going round the channels, each
        // channel's alarm beginning and ending in turn.
        bool countOk = false;
        bool typeOk = false;
        const int count = number(1, countOk);
        const int type = number(2, typeOk);
        if (words.size() != 3 || !countOk || !typeOk || count < 1 || count > 10000000)
            return QStringLiteral("error: usage: alarm-flood COUNT TYPE");
        for (CSimDevice* device : m_devices) {
            // With 4 channels, messages 0 to 3 begin an alarm on channels 0 to 3, 4 to 7 end them
            // and 8 to 11 begin them again. The minimum of 1 keeps the modulo and the division
            // valid for a device without channels.
            const int channels = std::max(1, device->DeviceSettings().AllChannels());
            for (int i = 0; i < count; ++i)
                device->RaiseAlarm(i % channels, type, (i / channels) % 2 == 0);
        }
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("drop") && words.size() == 1) {
        for (CSimDevice* device : m_devices)
            device->DropAll();
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("slow") || command == QLatin1String("fail") || command == QLatin1String("refuse")) {
        const bool slow = command == QLatin1String("slow");
        bool ok = false;
        const int value = number(1, ok);
        // A delay must lie between 0 and 600000 ms. For the other two the value is an error code,
        // which is negative, or 0 to end the fault, so positive numbers are refused.
        if (words.size() != 2 || !ok || (slow && (value < 0 || value > 600000)) || (!slow && value > 0))
            return QStringLiteral("error: usage: %1 %2").arg(command, slow ? "MS" : "CODE");
        for (CSimDevice* device : m_devices) {
            if (slow)
                device->SetReplyDelayMs(value);
            else if (command == QLatin1String("fail"))
                device->SetFailCode(value);
            else
                device->SetRefuseCode(value);
        }
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("drop-next-login") && words.size() == 1) {
        for (CSimDevice* device : m_devices)
            device->SetDropNextLogin(true);
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("stall") && words.size() <= 2) {
        // The bare word and an argument other than "0" both switch the stall on.
        const bool on = words.size() == 1 || words[1] != QLatin1String("0");
        for (CSimDevice* device : m_devices)
            device->SetStalled(on);
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("checksum") && words.size() == 3) {
        bool ok = false;
        const int channel = number(1, ok);
        // The lookup runs only with a valid channel number and at least one device; otherwise the
        // pointer stays null and the answer is the same as for an unknown name.
        const CSimRecordings::Recording* recording = ok && !m_devices.isEmpty()
            ? m_devices.front()->Recordings().FindByName(channel, words[2].toLatin1())
            : nullptr;
        if (!recording)
            return QStringLiteral("error: no recording %1 on channel %2").arg(words[2].left(64)).arg(channel);
        const auto content = m_devices.front()->Recordings().Content(*recording);
        const QByteArray bytes(reinterpret_cast<const char*>(content.data()), static_cast<qsizetype>(content.size()));
        return QStringLiteral("ok %1 %2")
            .arg(bytes.size())
            .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
    }
    if (command == QLatin1String("transfers") && words.size() == 1) {
        QStringList states;
        for (CSimDevice* device : m_devices)
            states << device->TransferStates();
        return QStringLiteral("ok %1%2")
            .arg(states.size())
            .arg(states.isEmpty() ? QString() : QLatin1Char(' ') + states.join(QLatin1Char(' ')));
    }
    if (command == QLatin1String("ptz") && words.size() == 1) {
        int count = 0;
        QString last;
        // The count is a sum over the devices, but the command shown is that of the last device in
        // the list that has one, not the latest in time. After 3 commands to the first device and
        // 2 to the second, the answer starts with "ok 5" and shows the second device's last
        // command.
        for (CSimDevice* device : m_devices) {
            count += device->PtzCommands().size();
            if (!device->PtzCommands().isEmpty()) {
                const auto& c = device->PtzCommands().back();
                last = QStringLiteral(" %1 %2 %3 %4 %5 %6 %7")
                           .arg(c.channel)
                           .arg(c.command)
                           .arg(c.value1)
                           .arg(c.value2)
                           .arg(c.value3)
                           .arg(c.stop)
                           .arg(c.form);
            }
        }
        return QStringLiteral("ok %1%2").arg(count).arg(last);
    }
    if (command == QLatin1String("devlog")) {
        // The line after "devlog add " is the entry; its data may hold spaces.
        if (words.size() >= 3 && words[1] == QLatin1String("add")) {
            // `section` counts single blanks, so the entry starts right after the second one and
            // keeps its own runs of blanks.
            const QString entry = line.section(QLatin1Char(' '), 2);
            for (CSimDevice* device : m_devices)
                if (!device->DeviceLog().Add(entry))
                    return QStringLiteral("error: usage: devlog add TYPE|USER|DATA|yyyy-MM-dd hh:mm:ss");
            return QStringLiteral("ok");
        }
        if (words.size() == 2 && words[1] == QLatin1String("clear")) {
            for (CSimDevice* device : m_devices)
                device->DeviceLog().Clear();
            return QStringLiteral("ok");
        }
        return QStringLiteral("error: usage: devlog add TYPE|USER|DATA|TIME | devlog clear");
    }
    if (command == QLatin1String("upgrade")) {
        QString answer = QStringLiteral("error: no device");
        // Each device runs the command even if another refuses it, and only the first device's
        // result is reported. With an empty list the preset error stays.
        for (int i = m_devices.size() - 1; i >= 0; --i)
            answer = m_devices[i]->UpgradeControl(words.mid(1));
        return answer;
    }
    if (command == QLatin1String("config")) {
        // Every device takes the change; the first one answers.
        QString answer = QStringLiteral("error: no device");
        // For "config set 5 0 {...}" the words start at "set", and the text is "set 5 0 {...}"
        // with its blanks untouched.
        for (int i = m_devices.size() - 1; i >= 0; --i)
            answer = m_devices[i]->Configuration().Control(words.mid(1), line.section(QLatin1Char(' '), 1));
        return answer;
    }
    if (command == QLatin1String("netdev")) {
        QString answer = QStringLiteral("error: no device");
        for (int i = m_devices.size() - 1; i >= 0; --i)
            answer = m_devices[i]->Configuration().NetDevices().Control(words.mid(1));
        return answer;
    }
    if (command == QLatin1String("disks") || command == QLatin1String("disk") || command == QLatin1String("online")
        || command == QLatin1String("export-name")) {
        // The device's own state beside its objects, kept with them.
        QString answer = QStringLiteral("error: no device");
        // The command word is passed along here, where "config" strips it, because four commands
        // share this one call.
        for (int i = m_devices.size() - 1; i >= 0; --i)
            answer = m_devices[i]->Configuration().Control(words, line);
        return answer;
    }
    if (command == QLatin1String("accounts")) {
        // Every device takes a fill; the first one answers.
        QString answer = QStringLiteral("error: no device");
        for (int i = m_devices.size() - 1; i >= 0; --i)
            answer = m_devices[i]->Configuration().Accounts().Control(words.mid(1));
        return answer;
    }
    if (command == QLatin1String("wifi") && words.size() == 3 && words[1] == QLatin1String("aps")) {
        bool ok = false;
        const int count = number(2, ok);
        if (!ok || m_devices.isEmpty())
            return QStringLiteral("error: usage: wifi aps N");
        // The range is checked by the device's configuration, and a result other than 0 means the
        // count was refused.
        for (CSimDevice* device : m_devices)
            if (device->Configuration().SetWifiAccessPoints(count) != 0)
                return QStringLiteral("error: usage: wifi aps N (0 to 32)");
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("mailtest")) {
        QString answer = QStringLiteral("error: no device");
        for (int i = m_devices.size() - 1; i >= 0; --i)
            answer = m_devices[i]->Configuration().MailTestControl(words.mid(1));
        return answer;
    }
    if (command == QLatin1String("presets") && words.size() == 2) {
        // The first device's presets of a channel, in order.
        bool ok = false;
        const int channel = number(1, ok);
        if (!ok || m_devices.isEmpty())
            return QStringLiteral("error: usage: presets CHANNEL");
        // Sorting a local copy makes the answer independent of the order in which the device
        // returns its presets.
        QList<int> presets = m_devices.front()->Presets(channel);
        std::sort(presets.begin(), presets.end());
        QStringList texts;
        for (int preset : presets)
            texts.append(QString::number(preset));
        // Without presets the text would end in a blank; trimming leaves a plain "ok".
        return QStringLiteral("ok %1").arg(texts.join(QLatin1Char(' '))).trimmed();
    }
    if (command == QLatin1String("decoder") && words.size() == 1) {
        QStringList links;
        // The decoder is looked up among the device's child objects, so a device without one adds
        // nothing to the report.
        for (CSimDevice* device : m_devices)
            if (const auto* decoder = device->findChild<CSimDecoder*>())
                links << decoder->Report();
        return links.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok ") + links.join(QStringLiteral(" | "));
    }
    if (command == QLatin1String("sessions") && words.size() == 1) {
        int count = 0;
        for (CSimDevice* device : m_devices)
            count += device->SessionCount();
        return QStringLiteral("ok %1").arg(count);
    }
    // Until SetHistory has supplied a history, this command is answered as unknown.
    if (command == QLatin1String("history") && m_history) {
        if (words.size() == 2 && words[1] == QLatin1String("clear")) {
            m_history->Clear();
            return QStringLiteral("ok");
        }
        if (words.size() == 1)
            return m_history->Entries().isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok ") + m_history->Joined();
        return QStringLiteral("error: usage: history [clear]");
    }
    if (command == QLatin1String("talk") && words.size() == 1) {
        int frames = 0;
        qint64 bytes = 0;
        QByteArray head;
        for (CSimDevice* device : m_devices) {
            frames += device->Talk().frames;
            bytes += device->Talk().bytes;
            // As with PTZ, the totals are sums, while the head comes from the last device in the
            // list that received talk audio.
            if (!device->Talk().lastHead.isEmpty())
                head = device->Talk().lastHead;
        }
        QString answer = QStringLiteral("ok %1 %2").arg(frames).arg(bytes);
        if (!head.isEmpty())
            answer += QLatin1Char(' ') + QString::fromLatin1(head.toHex(' '));
        return answer;
    }
    if (command == QLatin1String("quit") && words.size() == 1) {
        // Only the flag is set here, so that onLine can still send the "ok" before it ends the
        // application.
        quit = true;
        return QStringLiteral("ok");
    }
    // The echoed word is cut to 32 characters to keep the reply short whatever was sent.
    return QStringLiteral("error: unknown command %1").arg(command.left(32));
}
