// One client connection to a simulated device: the login handshake, then requests,
// live streams, playbacks, downloads, talks and alarms on that connection.
#ifndef DEVICESIM_CSIMSESSION_H
#define DEVICESIM_CSIMSESSION_H

#include "QuorilWire.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

class CSimDevice;
class QTcpSocket;

class CSimSession : public QObject
{
    Q_OBJECT
public:
    // `magic` tells which vendor's protocol the connection speaks: the maker's, or another
    // vendor's under its own magic (the same messages).
    CSimSession(QTcpSocket* socket, CSimDevice* device, uint32_t magic = quoril::wire::kMagic);

    // One frame time: live frames, playback frames and download chunks go out.
    void Tick();
    void SendAlarm(int channel, int eventCode, bool begins);
    void Drop();

    // One line per running playback or download, for the control port's "transfers".
    QStringList TransferStates() const;

private slots:
    void onReadyRead();

private:
    enum class State { Hello, Auth, Ready };
    struct LiveStream {
        int channel = 0;
        int stream = 0;
        size_t next = 0;
    };
    struct Transfer {
        bool download = false;
        quoril::wire::Bytes content;
        std::vector<size_t> frameStarts; // playback sends whole frames
        size_t offset = 0;
        size_t frame = 0;
        bool paused = false;
        int framesPerTick = 1; // faster: 2, 4, 8 or 16 frames each tick
        int slowLevel = 0;     // slower: one frame every 2^level ticks
        unsigned ticks = 0;
    };

    void Handle(const quoril::wire::FrameHeader& header, const quoril::wire::Bytes& payload);
    void HandleRequest(uint16_t type, uint32_t sequence, const quoril::wire::Bytes& payload);
    void Reply(uint16_t type, uint32_t sequence, int32_t result, const quoril::wire::Bytes& fields = {});
    void Write(const quoril::wire::Bytes& message);
    void Push(uint16_t type, const quoril::wire::Bytes& payload);
    int StartTransfer(uint32_t id, bool download, quoril::wire::Bytes content, quoril::wire::Bytes& fields,
                      const QByteArray& name);

    QTcpSocket* m_socket;
    CSimDevice* m_device;
    const uint32_t m_magic;
    State m_state = State::Hello;
    QByteArray m_buffer;
    QByteArray m_userName;
    quoril::wire::Bytes m_nonce;
    bool m_alarmListen = false;
    QMap<uint32_t, LiveStream> m_streams;
    QMap<uint32_t, Transfer> m_transfers;
    QSet<uint32_t> m_talks;
};

#endif
