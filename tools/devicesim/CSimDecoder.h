// Decoder mode of a simulated device (device type 3): after each write of its digital-channel
// settings it logs into the source of every enabled single-link channel (address, port, user
// and password of the entry in use) through the Quoril SDK as a client, opens the remote
// channel and counts the frames it receives, as a decoder pulling a camera's stream would.
#ifndef DEVICESIM_CSIMDECODER_H
#define DEVICESIM_CSIMDECODER_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class CSimDecoder : public QObject
{
    Q_OBJECT
public:
    explicit CSimDecoder(QObject* parent = nullptr);
    ~CSimDecoder() override;

    // One entry per source: "c address:port ch login=<result> frames=<n>", channels in order.
    QStringList Report() const;

public slots:
    // A configuration write the device took; the digital-channel one reconnects the sources.
    void onConfigWritten(int command, int channel, const QByteArray& object);

private:
    struct Link {
        int channel = 0;
        QByteArray address;
        int port = 0;
        QByteArray user;
        QByteArray password;
        int remoteChannel = 0;
        std::atomic<int> login{0};
        std::atomic<int> loginHandle{0};
        std::atomic<int> playHandle{0};
        std::atomic<long long> frames{0};
        std::atomic<bool> stopping{false};
        std::thread worker;
    };
    static void OnData(int handle, int dataType, const unsigned char* data, int length, void* user);
    static void Run(Link* link);
    void StopAll();

    std::vector<std::unique_ptr<Link>> m_links;
};

#endif
