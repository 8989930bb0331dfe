/*
 * Keeps one list of made-up network devices that all operations share. Searches and the recorder's
 * own list flatten it into a JSON object with dotted, numbered keys, an address change rewrites
 * one entry in place, and the text commands add to, empty or print it. A changed address therefore
 * shows in the next search. The protocols searched for are logged, so that a test can read them
 * back through the `searches` command.
 */
#include "CSimNetDevices.h"

#include <QHostAddress>

CSimNetDevices::CSimNetDevices(int count)
{
    for (int i = 0; i < count; ++i) {
        Device device;
        device.name = QStringLiteral("IPC%1").arg(i + 1);
        device.address = QStringLiteral("192.168.1.%1").arg(101 + i);
        device.kind = i % 3;
        device.mac = QStringLiteral("00:12:34:56:78:%1").arg(i + 1, 2, 16, QLatin1Char('0'));
        m_devices.append(device);
    }
}

QJsonObject CSimNetDevices::SearchObject(int protocol)
{
    // Logged before the protocol is checked, so a search for an unknown protocol, which finds
    // nothing, is listed too.
    m_searches.append(QString::number(protocol));
    // A negative value means no filter, and that is how 65536 finds every kind.
    int wanted = -1;
    switch (protocol) {
    case 129:
        wanted = 0;
        break;
    case 65534:
        wanted = 1;
        break;
    case 65535:
        wanted = 2;
        break;
    case 65536:
        break;
    default:
        return QJsonObject{{QStringLiteral("count"), 0}};
    }
    QJsonObject object;
    int count = 0;
    for (const Device& device : m_devices) {
        if ((wanted >= 0 && device.kind != wanted) || count >= 256)
            continue;
        // Numbering counts the devices found, not their places in the list, so the keys have no
        // gaps: a search for kind 1 among the generated devices returns IPC2 as devices.0 and IPC5
        // as devices.1. At most 256 are returned.
        const QString p = QStringLiteral("devices.%1.").arg(count++);
        object.insert(p + QLatin1String("common.hostName"), device.name);
        object.insert(p + QLatin1String("common.ipAddress"), device.address);
        object.insert(p + QLatin1String("common.subnetMask"), device.mask);
        object.insert(p + QLatin1String("common.gateway"), device.gateway);
        object.insert(p + QLatin1String("common.tcpPort"), device.port);
        object.insert(p + QLatin1String("common.protocolKind"), device.kind);
        object.insert(p + QLatin1String("common.macText"), device.mac);
        object.insert(p + QLatin1String("servicePort"), device.port);
        object.insert(p + QLatin1String("protocolKind"), device.kind);
        object.insert(p + QLatin1String("macText"), device.mac);
    }
    object.insert(QStringLiteral("count"), count);
    return object;
}

QJsonObject CSimNetDevices::LocalObject() const
{
    QJsonObject object;
    // Here the number is the place in the list, up to 500 entries, and there is no `count` key, so
    // a reader has to stop at the first number that is absent.
    for (int i = 0; i < m_devices.size() && i < 500; ++i) {
        const Device& device = m_devices[i];
        const QString p = QStringLiteral("devices.%1.").arg(i);
        object.insert(p + QLatin1String("hostName"), device.name);
        object.insert(p + QLatin1String("ipAddress"), device.address);
        object.insert(p + QLatin1String("subnetMask"), device.mask);
        object.insert(p + QLatin1String("gateway"), device.gateway);
        object.insert(p + QLatin1String("tcpPort"), device.port);
        object.insert(p + QLatin1String("protocolKind"), device.kind);
        object.insert(p + QLatin1String("macText"), device.mac);
    }
    return object;
}

int CSimNetDevices::Modify(const QJsonObject& change, const QString& channelAddress)
{
    // An absent kind reads as 0 and so selects the match by MAC.
    const int kind = change.value(QStringLiteral("deviceKind")).toInt();
    const QString mac = change.value(QStringLiteral("netCommon.macText")).toString();
    for (Device& device : m_devices) {
        // An empty address or MAC matches nothing, otherwise a request without one would hit a
        // device that was added with an empty field. The texts are compared exactly, including the
        // case of the hex digits.
        const bool match = kind == 3 ? (!channelAddress.isEmpty() && device.address == channelAddress)
                                     : (!mac.isEmpty() && device.mac == mac);
        if (!match)
            continue;
        // All three values are taken as they come, so a key absent from the request leaves an
        // empty text behind. The first match ends the search, and a second device with the same
        // MAC stays as it was.
        device.address = change.value(QStringLiteral("netCommon.ipAddress")).toString();
        device.mask = change.value(QStringLiteral("netCommon.subnetMask")).toString();
        device.gateway = change.value(QStringLiteral("netCommon.gateway")).toString();
        return 0;
    }
    return -1;
}

QString CSimNetDevices::Control(const QStringList& words)
{
    // The number of words is part of each match, so `clear` followed by another word falls through
    // to the usage line. Clearing drops the search log together with the devices.
    if (words.size() == 1 && words[0] == QLatin1String("clear")) {
        m_devices.clear();
        m_searches.clear();
        return QStringLiteral("ok");
    }
    if (words.size() == 1 && words[0] == QLatin1String("searches"))
        return QStringLiteral("ok ") + m_searches.join(QLatin1Char(' '));
    if (words.size() == 1 && words[0] == QLatin1String("list")) {
        QStringList lines;
        for (const Device& device : m_devices)
            lines.append(QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(device.name, device.address)
                             .arg(device.port)
                             .arg(device.kind)
                             .arg(device.mac));
        return QStringLiteral("ok ") + lines.join(QLatin1Char(';'));
    }
    if (words.size() == 6 && words[0] == QLatin1String("add")) {
        bool portOk = false;
        bool kindOk = false;
        Device device;
        device.name = words[1];
        device.address = words[2];
        device.port = words[3].toInt(&portOk);
        device.kind = words[4].toInt(&kindOk);
        device.mac = words[5];
        // Only the numbers and the address are checked; name, MAC and the value of the kind are
        // taken as given. Mask and gateway cannot be set here and keep the defaults of Device.
        if (!portOk || !kindOk || QHostAddress(device.address).protocol() != QAbstractSocket::IPv4Protocol)
            return QStringLiteral("error: usage: netdev add NAME IP PORT KIND MAC");
        m_devices.append(device);
        return QStringLiteral("ok");
    }
    return QStringLiteral("error: usage: netdev add NAME IP PORT KIND MAC | clear | list | searches");
}
