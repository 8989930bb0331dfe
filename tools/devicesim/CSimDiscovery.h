// WS-Discovery for the ONVIF personalities: answers every Probe for network video
// transmitters (or for any type) with one ProbeMatches message per device, related to the
// probe's MessageID, naming the device service under the advertised host.
#ifndef DEVICESIM_CSIMDISCOVERY_H
#define DEVICESIM_CSIMDISCOVERY_H

#include <QList>
#include <QObject>
#include <QUdpSocket>

class CSimOnvif;

class CSimDiscovery : public QObject
{
    Q_OBJECT
public:
    CSimDiscovery(const QList<CSimOnvif*>& devices, QObject* parent = nullptr);
    bool Listen(int port, QString& error);

private slots:
    void onDatagram();

private:
    QList<CSimOnvif*> m_devices;
    QUdpSocket m_socket;
};

#endif
