/*
 * Listens for search datagrams on a loopback UDP port and answers each valid one with a separate
 * datagram per device. Devices and ports are two parallel lists matched by index. The devices are
 * held as plain pointers and read at the time of the search, so they must outlive this object, and
 * a changed LAN record shows in the next answer.
 */
#include "CSimDhSearch.h"

#include "CSimDevice.h"
#include "CWireWriter.h"
#include "QuorilWire.h"
#include "dhnetsdk.h"

#include <QNetworkDatagram>
#include <cstring>

using namespace quoril::wire;

namespace {

void CopyText(char* field, size_t size, const QByteArray& text)
{
    std::memcpy(field, text.constData(), std::min(size - 1, static_cast<size_t>(text.size())));
}

QByteArray Dotted(const unsigned char* address)
{
    return QStringLiteral("%1.%2.%3.%4").arg(address[0]).arg(address[1]).arg(address[2]).arg(address[3]).toLatin1();
}

} // namespace

CSimDhSearch::CSimDhSearch(const QList<CSimDevice*>& devices, const QList<int>& ports, QObject* parent)
    : QObject(parent), m_devices(devices), m_ports(ports)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &CSimDhSearch::onReadyRead);
}

bool CSimDhSearch::Listen(int port, QString& error)
{
    if (m_socket.bind(QHostAddress::LocalHost, static_cast<quint16>(port)))
        return true;
    error = QStringLiteral("vendor 3 search port %1: %2").arg(port).arg(m_socket.errorString());
    return false;
}

void CSimDhSearch::onReadyRead()
{
    // Drains the socket, because Qt does not signal readyRead again while a datagram is left
    // unread. A datagram that is no search is dropped and the loop goes on.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram(static_cast<qint64>(kMaxDatagram));
        const QByteArray data = datagram.data();
        // Only a bare search header under this vendor's magic passes; one that announces a body is
        // ignored.
        FrameHeader header;
        if (ParseHeader(reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()),
                        header, kDhNetMagic)
                != 0
            || header.type != kSearch || header.length != 0)
            continue;
        // Stops at the shorter list, so a device without a port is left out.
        for (qsizetype index = 0; index < m_devices.size() && index < m_ports.size(); ++index) {
            const QuorilLanRecord lan = m_devices[index]->LanRecord();
            DhLanRecord record;
            // Zeroing supplies the terminators CopyText relies on and keeps stray stack bytes out
            // of the reply.
            std::memset(&record, 0, sizeof record);
            CopyText(record.address, sizeof record.address, Dotted(lan.address));
            record.port = m_ports[index];
            CopyText(record.mask, sizeof record.mask, Dotted(lan.mask));
            CopyText(record.gateway, sizeof record.gateway, Dotted(lan.gateway));
            // strnlen bounds the read in case the text fills the field with no terminator.
            CopyText(record.mac, sizeof record.mac,
                     QByteArray(lan.mac, static_cast<qsizetype>(strnlen(lan.mac, sizeof lan.mac))));
            CopyText(record.deviceType, sizeof record.deviceType, "SIM-NVR");
            // Repeats the request's sequence number, so the client can match the reply to its
            // search.
            const Bytes reply = BuildMessage(static_cast<uint16_t>(kSearch | kReplyBit), header.sequence,
                                             CWireWriter().I32(0).Raw(&record, sizeof record).Take(), kDhNetMagic);
            m_socket.writeDatagram(reinterpret_cast<const char*>(reply.data()), static_cast<qint64>(reply.size()),
                                   datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()));
        }
    }
}
