// Answers LAN searches for the simulated devices and lets a client change a device's
// network settings without login, after it proved the password against a fresh nonce.
#ifndef DEVICESIM_CSIMLANRESPONDER_H
#define DEVICESIM_CSIMLANRESPONDER_H

#include "QuorilWire.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUdpSocket>

class CSimDevice;

class CSimLanResponder : public QObject
{
    Q_OBJECT
public:
    CSimLanResponder(const QList<CSimDevice*>& devices, QObject* parent = nullptr);
    bool Listen(int port, QString& error);

private slots:
    void onReadyRead();

private:
    void Answer(const QHostAddress& to, quint16 port, uint16_t type, uint32_t sequence, int32_t result,
                const quoril::wire::Bytes& fields);

    QList<CSimDevice*> m_devices;
    QUdpSocket m_socket;
    QHash<CSimDevice*, quoril::wire::Bytes> m_nonces; // one outstanding nonce per device, used once
};

#endif
