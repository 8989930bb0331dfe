// Answers vendor 3's LAN search for the simulated devices: one record per device, in that
// vendor's own layout and under its magic.
#ifndef DEVICESIM_CSIMDHSEARCH_H
#define DEVICESIM_CSIMDHSEARCH_H

#include <QList>
#include <QObject>
#include <QUdpSocket>

class CSimDevice;

class CSimDhSearch : public QObject
{
    Q_OBJECT
public:
    // `ports`: the vendor-3 port of each device, in device order.
    CSimDhSearch(const QList<CSimDevice*>& devices, const QList<int>& ports, QObject* parent = nullptr);
    bool Listen(int port, QString& error);

private slots:
    void onReadyRead();

private:
    QList<CSimDevice*> m_devices;
    QList<int> m_ports;
    QUdpSocket m_socket;
};

#endif
