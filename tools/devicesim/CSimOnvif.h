// The ONVIF personality of a simulated device: device, media, PTZ, imaging and event
// services over SOAP 1.2 on one HTTP port, as the ONVIF schemas name them, so standard
// clients work as well as ours. Authentication is a WS-Security UsernameToken digest (a
// created time 5 minutes off the device clock, a reused nonce and a text password are
// refused) or, with the digest setting, HTTP Digest. Streams are served by an RTSP server
// elsewhere (--rtsp-url); the device names it under its advertised host.
#ifndef DEVICESIM_CSIMONVIF_H
#define DEVICESIM_CSIMONVIF_H

#include "CSimDevice.h"
#include "CSimHistory.h"
#include "OnvifSoap.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QTcpServer>
#include <QUuid>

#include <deque>
#include <memory>

class QTcpSocket;

class CSimOnvif : public QObject
{
    Q_OBJECT
public:
    struct Settings {
        int index = 0;
        int port = 0;
        bool httpDigest = false; // --onvif-auth digest
        QString rtspUrl = QStringLiteral("rtsp://127.0.0.1:554");
        QString advertiseHost; // empty: the devices' address
        qint64 clockOffsetSeconds = 0;
        bool jpegProfile = false; // --onvif-jpeg-profile
    };
    static constexpr int kRelayOutputs = 2;

    CSimOnvif(const Settings& settings, const CSimDevice::Settings& device, CSimHistory& history,
              QObject* parent = nullptr);
    bool Listen(QString& error);

    // The endpoint reference (urn:uuid:…) and the device service address it advertises.
    QString Endpoint() const;
    QString DeviceServiceUrl() const;
    QString Scopes() const;

    // One request to one answer: the HTTP status, extra header lines and the SOAP envelope.
    struct Answer {
        int status = 200;
        QByteArray headers;
        std::string body;
    };
    Answer Handle(const onvif::HttpParser& request);

private slots:
    void onNewConnection();

private:
    struct Preset {
        std::string token;
        std::string name;
    };

    void onData(QTcpSocket* socket);
    qint64 DeviceNowMs() const;
    bool Authenticate(const onvif::HttpParser& request, const onvif::Envelope& envelope, const QString& operation,
                      Answer& refusal);
    bool ProfileChannel(const std::string& token, int& channel, int& stream) const;
    QString ServiceUrl(const char* service) const;
    std::string Profiles(int onlyChannel, int onlyStream) const;
    std::string DateTime(qint64 ms) const;
    Answer Dispatch(const QString& operation, const onvif::Envelope& envelope);

    Settings m_settings;
    CSimDevice::Settings m_device;
    CSimHistory& m_history;
    QTcpServer m_server;
    QHash<QTcpSocket*, std::shared_ptr<onvif::HttpParser>> m_parsers;
    qint64 m_clockOffsetMs = 0;
    QString m_timeZone = QStringLiteral("UTC0");
    QMap<int, std::vector<Preset>> m_presets; // by channel
    int m_nextPreset = 1;
    int m_nextSubscription = 1;
    QSet<QByteArray> m_subscriptions;
    // Nonces seen, oldest first, so a token cannot be replayed.
    std::deque<std::string> m_nonceOrder;
    QSet<QByteArray> m_nonces;
    QSet<QByteArray> m_digestNonces;
};

#endif
