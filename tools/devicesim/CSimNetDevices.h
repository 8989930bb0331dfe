// The devices on a recorder's network that its digital channels can connect to: what a search
// by protocol finds, the recorder's own list of them, and the address change it makes on one
// of them without logging in.
#ifndef DEVICESIM_CSIMNETDEVICES_H
#define DEVICESIM_CSIMNETDEVICES_H

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class CSimNetDevices
{
public:
    struct Device {
        QString name;
        QString address;
        QString mask = QStringLiteral("255.255.255.0");
        QString gateway = QStringLiteral("192.168.1.1");
        int port = 34567;
        int kind = 0; // 0 the maker's protocol, 1 ONVIF, 2 by MAC, 128 other
        QString mac;
    };

    // `count` made-up devices at 192.168.1.101 on, kinds 0, 1, 2 in turn.
    explicit CSimNetDevices(int count = 0);

    // The found devices of a search: protocol 129 kind 0, 65534 kind 1, 65535 kind 2, 65536 all.
    QJsonObject SearchObject(int protocol);
    // The recorder's own list: every device, one record each.
    QJsonObject LocalObject() const;
    // An address change: by MAC for kinds 0 to 2, for kind 3 the device at `channelAddress`
    // (the address the digital channel points to). 0 when a device took it, -1 when none.
    int Modify(const QJsonObject& change, const QString& channelAddress);

    // "netdev add NAME IP PORT KIND MAC | clear | list | searches"
    QString Control(const QStringList& words);

private:
    QList<Device> m_devices;
    QStringList m_searches; // the protocols searched for, in order
};

#endif
