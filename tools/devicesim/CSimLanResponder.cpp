/*
 * Serves one UDP socket on the loopback address and turns each datagram into zero or more replies
 * from the event loop. A search brings one reply per device. An address change takes two
 * datagrams: a challenge, which stores a fresh nonce for the device with the named MAC, and a
 * configuration block, which spends that nonce. The nonce table is the state that links the two,
 * so a block without a preceding challenge is refused. An accepted block ends up as a new LAN
 * record on the device.
 */
#include "CSimLanResponder.h"

#include "CSimDevice.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "Quoril.h"

#include <QNetworkDatagram>
#include <cstring>

using namespace quoril::wire;

CSimLanResponder::CSimLanResponder(const QList<CSimDevice*>& devices, QObject* parent)
    : QObject(parent), m_devices(devices)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &CSimLanResponder::onReadyRead);
}

bool CSimLanResponder::Listen(int port, QString& error)
{
    if (m_socket.bind(QHostAddress::LocalHost, static_cast<quint16>(port)))
        return true;
    error = QStringLiteral("search port %1: %2").arg(port).arg(m_socket.errorString());
    return false;
}

void CSimLanResponder::Answer(const QHostAddress& to, quint16 port, uint16_t type, uint32_t sequence, int32_t result,
                              const Bytes& fields)
{
    // A reply repeats the request's sequence and its type with kReplyBit set, and its body starts
    // with the 32-bit result, ahead of any fields.
    const Bytes message =
        BuildMessage(static_cast<uint16_t>(type | kReplyBit), sequence, CWireWriter().I32(result).Raw(fields).Take());
    m_socket.writeDatagram(reinterpret_cast<const char*>(message.data()), static_cast<qint64>(message.size()), to,
                           port);
}

void CSimLanResponder::onReadyRead()
{
    // Several datagrams can wait behind one readyRead, and Qt does not signal again while some are
    // left unread, so the queue is emptied here.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram(static_cast<qint64>(kMaxDatagram));
        const QByteArray data = datagram.data();
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
        // The length in the header must equal what follows it: a datagram of kHeaderSize + 10
        // bytes has to announce 10. Anything else is dropped without a reply.
        FrameHeader header;
        if (ParseHeader(bytes, static_cast<size_t>(data.size()), header) != 0
            || header.length != static_cast<uint32_t>(data.size()) - kHeaderSize)
            continue;
        CWireReader reader(bytes + kHeaderSize, header.length);
        const QHostAddress from = datagram.senderAddress();
        const quint16 port = static_cast<quint16>(datagram.senderPort());

        if (header.type == kSearch) {
            for (CSimDevice* device : m_devices) {
                const QuorilLanRecord record = device->LanRecord();
                Answer(from, port, kSearch, header.sequence, 0, CWireWriter().Raw(&record, sizeof record).Take());
            }
            continue;
        }
        if (header.type == kNetChallenge) {
            const std::string mac = reader.Text(31);
            if (!reader.AtEnd())
                continue;
            for (CSimDevice* device : m_devices) {
                if (mac != device->LanRecord().mac)
                    continue;
                // A second challenge replaces the nonce of the first, so a client must answer the
                // latest one.
                m_nonces[device] = RandomBytes(kNonceSize);
                Answer(from, port, kNetChallenge, header.sequence, 0, m_nonces[device]);
            }
            continue;
        }
        if (header.type == kNetConfig) {
            QuorilNetConfig block;
            reader.Raw(&block, sizeof block);
            const unsigned char* nonce = reader.View(kNonceSize);
            const unsigned char* proof = reader.View(kProofSize);
            // Nothing read above is used before this check, and a datagram that fails it is
            // dropped without touching the stored nonce.
            if (!reader.AtEnd())
                continue;
            // Both texts are terminated before strcmp and strlen see them. The proof is computed
            // over the block after this change, so a sender must leave these last bytes zero
            // itself.
            block.mac[sizeof block.mac - 1] = 0;
            block.userName[sizeof block.userName - 1] = 0;
            for (CSimDevice* device : m_devices) {
                if (std::strcmp(block.mac, device->LanRecord().mac) != 0)
                    continue;
                // The nonce is removed before anything is checked, so a refused attempt costs it
                // too and the client has to ask for a new challenge. With none stored, take gives
                // an empty value, which the next test refuses.
                const Bytes expectedNonce = m_nonces.take(device);
                const auto& settings = device->DeviceSettings();
                bool accepted = !expectedNonce.empty() && ProofsEqual(expectedNonce, Bytes(nonce, nonce + kNonceSize))
                    && std::strlen(block.userName) == static_cast<size_t>(settings.userName.size())
                    && settings.userName == block.userName;
                if (accepted) {
                    // The proof covers the block as sent, password field empty.
                    const Bytes expected = NetConfigProof(settings.password.toStdString(), expectedNonce,
                                                          reinterpret_cast<const unsigned char*>(&block), sizeof block);
                    accepted = ProofsEqual(expected, Bytes(proof, proof + kProofSize));
                }
                if (!accepted) {
                    Answer(from, port, kNetConfig, header.sequence, QUORIL_ERR_NET_CONFIG_REFUSED, {});
                    continue;
                }
                // Starting from the current record keeps its other fields, the MAC among them, so
                // the device is still found by the same MAC afterwards.
                QuorilLanRecord record = device->LanRecord();
                std::memcpy(record.address, block.address, 4);
                std::memcpy(record.mask, block.mask, 4);
                std::memcpy(record.gateway, block.gateway, 4);
                device->SetLanRecord(record);
                Answer(from, port, kNetConfig, header.sequence, 0, {});
            }
        }
    }
}
