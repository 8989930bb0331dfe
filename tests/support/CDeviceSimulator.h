// Starts the device simulator (devicesim, built beside the tests) on free loopback ports,
// waits for its "ready" line, drives its control port, and stops it in the destructor.
//
//   CDeviceSimulator sim;
//   ASSERT_TRUE(sim.Start());
//   login to 127.0.0.1:sim.Port() as admin/admin
//   EXPECT_EQ(sim.Control("alarm 1 4"), "ok");
//
// Kill() ends it the hard way, as a device that loses power; Restart() brings it back
// on the same ports.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

class CDeviceSimulator
{
public:
    struct Options {
        int devices = 1;
        int channels = 4;        // analog
        int digitalChannels = 0; // numbered after the analog ones
        int alarmInputs = 4;
        QString user = QStringLiteral("admin");
        QString password = QStringLiteral("admin");
        int fps = 25;
        int records = 200;
        QString recordDate = QStringLiteral("2026-03-14");
        QStringList extra;
        // Options that name a port of the simulator's own ("--onvif-port", repeated for more
        // devices): each is given a free port, picked again on every try, and read back with
        // OptionPort once started. A "...search-port" option takes a UDP port.
        QStringList portOptions;

        // A recorder of two channels without recordings on its own loopback address (the
        // client keeps one device per address).
        static Options RecorderAt(const char* address)
        {
            Options options;
            options.channels = 2;
            options.records = 0;
            options.extra = {QStringLiteral("--device-type"), QStringLiteral("3"), QStringLiteral("--address"),
                             QString::fromLatin1(address)};
            return options;
        }
    };

    CDeviceSimulator() = default;
    ~CDeviceSimulator();
    CDeviceSimulator(const CDeviceSimulator&) = delete;
    CDeviceSimulator& operator=(const CDeviceSimulator&) = delete;

    bool Start();
    bool Start(const Options& options);
    // Sends one control line and returns the answer without its line break, or
    // "error: no answer".
    QString Control(const QString& line);
    void Kill();
    void Stop();
    // Starts again on the same ports after Kill or Stop, as a device that comes back.
    bool Restart();

    int Port(int device = 0) const { return device < m_ports.size() ? m_ports[device] : 0; }
    int ControlPort() const { return m_controlPort; }
    int SearchPort() const { return m_searchPort; }
    // The port given to the `index`th use of `option` from Options::portOptions, or 0.
    int OptionPort(const QString& option, int index = 0) const;
    const Options& Settings() const { return m_options; }
    QString Output() const { return m_output; }

    // The devicesim program beside the running test, or ORVANE_DEVICESIM when set.
    static QString ProgramPath();
    // True when that program exists; tests that need it skip otherwise (REQUIRE_SIMULATOR).
    static bool Built();
    // A firmware image the simulator accepts: its magic, the version it runs afterwards, and
    // `payload` filler bytes.
    static QByteArray FirmwareImage(const QByteArray& version, int payload)
    {
        return QByteArray("SIMFW1") + version + '\n' + QByteArray(payload, 'F');
    }
    // A TCP (or UDP) port on 127.0.0.1 nobody listens on right now.
    static int FreePort(bool udp = false);

private:
    bool StartOnce();
    bool Launch();
    int PickPort(bool udp);

    Options m_options;
    std::unique_ptr<QProcess> m_process;
    QList<int> m_ports;
    int m_controlPort = 0;
    int m_searchPort = 0;
    QList<int> m_optionPorts; // one for each of m_options.portOptions
    QString m_output;
};

// Skips the running test when devicesim is not built in this tree.
#define REQUIRE_SIMULATOR()                                                                                            \
    do {                                                                                                               \
        if (!CDeviceSimulator::Built())                                                                                \
            GTEST_SKIP() << "devicesim is not built in this tree";                                                     \
    } while (0)
