// The control port: text lines that inject events and faults into the simulated devices.
//   alarm CHANNEL TYPE   raise an alarm of the device event code TYPE on CHANNEL
//   alarm-end CHANNEL TYPE  end that alarm
//   alarm-flood COUNT TYPE  COUNT alarms back to back, round the channels, beginning and ending in turn
//   drop                 close every client connection
//   slow MS              answer requests MS milliseconds late (0 ends it)
//   fail CODE            answer requests with the error CODE (0 ends it)
//   refuse CODE          answer logins with the right password with CODE (0 ends it)
//   ptz                  the number of PTZ commands received and the last one
//   sessions             the number of client connections
//   decoder              a decoder's sources (--device-type 3), " | "-separated, one per digital channel
//                        it pulls: "c address:port ch login=<result> frames=<n>"
//   stall [0]            playbacks and downloads stop sending after their first piece (of a
//                        download, half the recording at most), connections stay ("stall 0" ends it)
//   checksum CHANNEL NAME  size and SHA-1 of a recording of the first device
//   transfers            the number of running playbacks and downloads, each as
//                        KIND:paused=P:fast=F:slow=S:frame=N/TOTAL
//   history              what the devices were asked, oldest first, entries " | "-separated: logins,
//                        "reboot", "settime yyyy-MM-ddTHH:mm:ss ZONE", "keyframe CHANNEL STREAM", PTZ
//                        ("ptz SetPreset|GotoPreset|RemovePreset CHANNEL PRESET" of every personality),
//                        "config COMMAND CHANNEL" for each configuration write (with " RESULT" when refused)
//   config get CMD CH    a configuration object as one canonical JSON line (raw blocks in hexadecimal)
//   config set CMD CH JSON  store an object as given, unchecked (raw blocks: hexadecimal)
//   config random CMD CH SEED  every field of the object at random within its range, plus keys the
//                        client does not know; what clients rewrite by rule is kept consistent
//   config fail CMD CODE|off  reads and writes of CMD answer the device error CODE
//   history clear        forget it
//   disks                the first device's disks as one JSON line (type, sizes, status, recorded period)
//   disk error D P       partition P of disk D reports an error
//   online ok NAME DATE | online none | online fail   what the device's online version check finds
//   export-name TEXT     the name a configuration export carries (the rest of the line)
//   wifi aps N           a Wi-Fi search finds N access points (0 to 32, 3 at start): "SimAP-i",
//                        signal level i mod 6, WEP and WPA2 alternating
//   talk                 talk audio received: frames, bytes and the first 8 bytes of the last
//                        frame in hexadecimal ("ok 12 3936 00 00 01 fa 0e 02 40 01")
//   quit                 end the simulator
// Every line is answered "ok" (with values where asked) or "error: " and the reason.
#ifndef DEVICESIM_CSIMCONTROL_H
#define DEVICESIM_CSIMCONTROL_H

#include <QList>
#include <QObject>
#include <QTcpServer>

class CSimDevice;
class CSimHistory;
class QTcpSocket;

class CSimControl : public QObject
{
    Q_OBJECT
public:
    CSimControl(const QList<CSimDevice*>& devices, QObject* parent = nullptr);
    bool Listen(int port, QString& error);
    QString Execute(const QString& line, bool& quit);
    void SetHistory(CSimHistory* history) { m_history = history; }

private slots:
    void onNewConnection();

private:
    void onLine(QTcpSocket* socket);

    QList<CSimDevice*> m_devices;
    QTcpServer m_server;
    CSimHistory* m_history = nullptr;
};

#endif
