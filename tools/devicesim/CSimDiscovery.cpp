/*
 * Answers network discovery probes over UDP with one ProbeMatches envelope per simulated device. A
 * probe must parse and, if it names types, ask for one these devices offer; otherwise it gets no
 * answer. The devices are not owned here and are asked for their endpoint, scopes and service
 * address on each probe, so they must outlive this object.
 */
#include "CSimDiscovery.h"

#include "CSimOnvif.h"
#include "OnvifSoap.h"

#include <QNetworkDatagram>

using namespace onvif;

CSimDiscovery::CSimDiscovery(const QList<CSimOnvif*>& devices, QObject* parent) : QObject(parent), m_devices(devices)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &CSimDiscovery::onDatagram);
}

bool CSimDiscovery::Listen(int port, QString& error)
{
    // Address sharing lets other programs on the host that also share it use the same port. The
    // bind has to come before the group is joined, as Qt requires a bound socket for that.
    if (!m_socket.bind(QHostAddress::AnyIPv4, static_cast<quint16>(port),
                       QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        error = QStringLiteral("discovery port %1: %2").arg(port).arg(m_socket.errorString());
        return false;
    }
    // Probes sent to the multicast group reach us too where the network allows it.
    m_socket.joinMulticastGroup(QHostAddress(QStringLiteral("239.255.255.250")));
    return true;
}

void CSimDiscovery::onDatagram()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram(static_cast<qint64>(kMaxDatagramBytes));
        const QByteArray data = datagram.data();
        std::string messageId;
        if (!ParseProbe(data.constData(), static_cast<size_t>(data.size()), messageId))
            continue;
        Envelope probe;
        ParseEnvelope(data.constData(), static_cast<size_t>(data.size()), probe);
        const std::string types = Text(Find(probe.body, "Types"));
        // Looks for substrings, so the namespace prefix a client chose does not matter:
        // "dn:NetworkVideoTransmitter" and "tds:Device" both match. A probe without types asks for
        // every device.
        if (!types.empty() && types.find("NetworkVideoTransmitter") == std::string::npos
            && types.find("Device") == std::string::npos)
            continue;
        for (CSimOnvif* device : m_devices) {
            // Each answer has its own new MessageID, while RelatesTo returns the probe's, which
            // ties the answer to the question. That ID comes from the network and is escaped,
            // since a raw & or < would break the XML.
            const std::string answer = BuildEnvelope(
                "<wsa:MessageID>urn:uuid:" + NewUuid() + "</wsa:MessageID><wsa:RelatesTo>" + Escape(messageId)
                    + "</wsa:RelatesTo><wsa:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"
                      "</wsa:To><wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action>",
                "<d:ProbeMatches><d:ProbeMatch><wsa:EndpointReference><wsa:Address>" + device->Endpoint().toStdString()
                    + "</wsa:Address></wsa:EndpointReference><d:Types>dn:NetworkVideoTransmitter tds:Device</d:Types>"
                      "<d:Scopes>"
                    + Escape(device->Scopes().toStdString()) + "</d:Scopes><d:XAddrs>"
                    + device->DeviceServiceUrl().toStdString()
                    + "</d:XAddrs><d:MetadataVersion>1</d:MetadataVersion></d:ProbeMatch></d:ProbeMatches>");
            // Goes straight to the address and port the probe came from, not to the multicast
            // group.
            m_socket.writeDatagram(answer.data(), static_cast<qint64>(answer.size()), datagram.senderAddress(),
                                   static_cast<quint16>(datagram.senderPort()));
        }
    }
}
