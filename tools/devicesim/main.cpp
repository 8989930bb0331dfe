// devicesim: plays one or more of the maker's devices on 127.0.0.1 for tests, scripts
// and demonstrations; each may also answer as another vendor's device on ports of its own.
// Prints "ready" once every port listens.
#include "CSimControl.h"
#include "CSimDecoder.h"
#include "CSimDevice.h"
#include "CSimDhSearch.h"
#include "CSimDiscovery.h"
#include "CSimHistory.h"
#include "CSimOnvif.h"
#include "CSimLanResponder.h"
#include "CSimMedia.h"
#include "QuorilWire.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QNetworkProxy>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

// Returns 2 so that main can write `return Fail(...)` and end with that exit code. The message
// goes to stderr, which leaves stdout to the "ready" line.
int Fail(const QString& message)
{
    std::fprintf(stderr, "devicesim: %s\n", qPrintable(message));
    return 2;
}

// An option that was not given counts as success and leaves `value` at the default the caller put
// there. A given one must be a whole decimal number within low..high, both ends included: with 1
// to 1000, "--fps 0" parses but fails the range, and "--fps abc" fails the parse. On failure
// `value` is already overwritten, so the caller has to stop and not go on with it.
bool ParseNumber(const QCommandLineParser& parser, const QString& name, int low, int high, int& value)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    value = parser.value(name).toInt(&ok);
    return ok && value >= low && value <= high;
}

} // namespace

int main(int argc, char* argv[])
{
    // The application object comes before the parser, the sockets and the devices: they need it
    // for the arguments, the event loop and as a parent.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devicesim"));
    // A device answers on its own addresses; no proxy setting of the environment applies.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated devices of the maker's protocol on 127.0.0.1."));
    parser.addHelpOption();
    // The defaults named in these texts are help only. No default is registered with the parser,
    // so value() of an option that was not given is an empty string, and the real defaults are the
    // initial values of the settings and variables below. A change of a default has to be made in
    // both places. Entries without a value name are plain flags, read with isSet().
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("TCP port of a device; repeat for more devices."),
         QStringLiteral("PORT")},
        {QStringLiteral("channels"), QStringLiteral("Analog video channels per device (default 4)."),
         QStringLiteral("N")},
        {QStringLiteral("digital-channels"),
         QStringLiteral("Digital channels per device, after the video channels (default 0)."), QStringLiteral("N")},
        {QStringLiteral("remote-devices"),
         QStringLiteral("Devices on a recorder's network that its search finds (default 0)."), QStringLiteral("N")},
        {QStringLiteral("alarm-inputs"), QStringLiteral("Alarm inputs per device (default 4)."), QStringLiteral("N")},
        {QStringLiteral("user"), QStringLiteral("Account name (default admin)."), QStringLiteral("NAME")},
        {QStringLiteral("password"), QStringLiteral("Account password (default admin)."), QStringLiteral("PASS")},
        {QStringLiteral("control-port"), QStringLiteral("Port of the control commands."), QStringLiteral("PORT")},
        {QStringLiteral("search-port"), QStringLiteral("UDP port of the LAN search (default 34569, 0 off)."),
         QStringLiteral("PORT")},
        {QStringLiteral("fps"), QStringLiteral("Frames per second of every stream (default 25)."), QStringLiteral("N")},
        {QStringLiteral("records"), QStringLiteral("Recordings per channel (default 200)."), QStringLiteral("N")},
        {QStringLiteral("record-date"), QStringLiteral("Day of the recordings, yyyy-MM-dd (default today)."),
         QStringLiteral("DATE")},
        {QStringLiteral("h265"), QStringLiteral("Encode the streams as H.265.")},
        {QStringLiteral("no-serial"), QStringLiteral("Report no serial number, as older devices do.")},
        {QStringLiteral("firmware-version"), QStringLiteral("Version text of the running firmware."),
         QStringLiteral("TEXT")},
        {QStringLiteral("firmware-date"),
         QStringLiteral("Build date of the running firmware, yyyy-MM-dd (default 2026-01-01)."),
         QStringLiteral("DATE")},
        {QStringLiteral("disks"), QStringLiteral("Disks of 1 TiB per device, 0 to 16 (default 2)."),
         QStringLiteral("N")},
        {QStringLiteral("no-snapshot-disks"),
         QStringLiteral("The disks hold no snapshot partition and the device offers none.")},
        {QStringLiteral("storage-locked"), QStringLiteral("The device refuses every storage action.")},
        {QStringLiteral("name"), QStringLiteral("Name a configuration export carries (default Device)."),
         QStringLiteral("TEXT")},
        {QStringLiteral("restore-offers"),
         QStringLiteral("Optional restore categories offered: three of 0/1 for common, camera, encode (default 111)."),
         QStringLiteral("BITS")},
        {QStringLiteral("device-log"), QStringLiteral("The device's log: lines type|user|data|yyyy-MM-dd hh:mm:ss."),
         QStringLiteral("FILE")},
        {QStringLiteral("device-log-entries"), QStringLiteral("Made-up entries of the device's log (default 300)."),
         QStringLiteral("N")},
        {QStringLiteral("address"),
         QStringLiteral(
             "Loopback address of the devices (default 127.0.0.1); a client keeps one device per address. Repeat it to give each device its own, in order."),
         QStringLiteral("ADDRESS")},
        {QStringLiteral("device-type"),
         QStringLiteral("Device type reported at login: 0 DVR, 1 NVR (default), 2 IPC, 3 NVR, 4 and 5 DVR."),
         QStringLiteral("N")},
        {QStringLiteral("onvif-port"), QStringLiteral("HTTP port of an ONVIF device; repeat for more devices."),
         QStringLiteral("PORT")},
        {QStringLiteral("onvif-auth"), QStringLiteral("ONVIF authentication: wsse (default) or digest."),
         QStringLiteral("KIND")},
        {QStringLiteral("discovery-port"), QStringLiteral("UDP port of the WS-Discovery responder (0 off, default)."),
         QStringLiteral("PORT")},
        {QStringLiteral("rtsp-url"), QStringLiteral("RTSP server of the ONVIF streams; URIs are URL/ch<N>/main|sub."),
         QStringLiteral("URL")},
        {QStringLiteral("onvif-jpeg-profile"),
         QStringLiteral("Each ONVIF channel lists first a larger MJPEG profile (URI URL/ch<N>/jpeg).")},
        {QStringLiteral("advertise-host"), QStringLiteral("Host the ONVIF devices name in their addresses and URIs."),
         QStringLiteral("HOST")},
        {QStringLiteral("clock-offset"),
         QStringLiteral("Seconds the ONVIF devices' clock is ahead (negative: behind)."), QStringLiteral("SECONDS")},
        {QStringLiteral("hcnet-port"),
         QStringLiteral("TCP port where a device also answers as a vendor-2 (HCNetSDK) device; repeat per device."),
         QStringLiteral("PORT")},
        {QStringLiteral("dhnet-port"),
         QStringLiteral("TCP port where a device also answers as a vendor-3 (dhnetsdk) device; repeat per device."),
         QStringLiteral("PORT")},
        {QStringLiteral("dhnet-search-port"), QStringLiteral("UDP port of the vendor-3 LAN search (default off)."),
         QStringLiteral("PORT")},
        {QStringLiteral("ipv6"),
         QStringLiteral("Each device also listens on ::1 and reports that address in its LAN records.")},
        {QStringLiteral("midnight-record"),
         QStringLiteral("Every channel also holds a recording from 23:50 to 00:10 of the next day.")},
    });
    // Ends the process itself on --help, an unknown option or a missing value, so the code below
    // sees a command line that is at least well formed.
    parser.process(app);

    // Still texts, in the order given. The position in this list is the device's index, and it
    // pairs the device with its address and its vendor ports; the numbers are checked when the
    // device is made.
    const QStringList ports = parser.values(QStringLiteral("port"));
    const QStringList onvifPorts = parser.values(QStringLiteral("onvif-port"));
    // Either kind of device is enough alone. With ONVIF ports only, the device loop below does not
    // run and `devices` stays empty.
    if (ports.isEmpty() && onvifPorts.isEmpty())
        return Fail(QStringLiteral("--port or --onvif-port is required"));

    // The template every device starts from. The loop copies it and changes index, port and, with
    // several addresses, the address; the ONVIF devices are handed it as it is.
    CSimDevice::Settings base;
    base.recordDay = QDate::currentDate();
    // 0 stands for no control port. The range below starts at 1, so that state comes from leaving
    // the option out, while --search-port takes 0 as its way to switch the search off.
    int controlPort = 0;
    int searchPort = quoril::wire::kDefaultSearchPort;
    // The checks stop at the first bad number, which leaves the later fields unread; that does no
    // harm because the program ends here.
    if (!ParseNumber(parser, QStringLiteral("channels"), 1, 64, base.channels)
        || !ParseNumber(parser, QStringLiteral("digital-channels"), 0, 64, base.digitalChannels)
        || !ParseNumber(parser, QStringLiteral("alarm-inputs"), 0, 64, base.alarmInputs)
        || !ParseNumber(parser, QStringLiteral("remote-devices"), 0, 256, base.remoteDevices)
        || !ParseNumber(parser, QStringLiteral("control-port"), 1, 65535, controlPort)
        || !ParseNumber(parser, QStringLiteral("search-port"), 0, 65535, searchPort)
        || !ParseNumber(parser, QStringLiteral("fps"), 1, 1000, base.frameRate)
        || !ParseNumber(parser, QStringLiteral("records"), 0, 288, base.recordsPerChannel)
        || !ParseNumber(parser, QStringLiteral("device-type"), 0, 5, base.deviceType))
        return Fail(QStringLiteral("a number is out of range; see --help"));
    // An impossible day such as 2026-02-30 gives an invalid QDate, not an exception, hence the
    // isValid() check. Without the option, today's date set above stays.
    if (parser.isSet(QStringLiteral("record-date"))) {
        base.recordDay = QDate::fromString(parser.value(QStringLiteral("record-date")), Qt::ISODate);
        if (!base.recordDay.isValid())
            return Fail(QStringLiteral("--record-date wants yyyy-MM-dd"));
    }
    base.serial = !parser.isSet(QStringLiteral("no-serial"));
    // One address for every device, or one per device in the order of --port.
    QList<QHostAddress> addresses;
    for (const QString& text : parser.values(QStringLiteral("address"))) {
        // Loopback only: a simulated device is never reachable from the network.
        const QHostAddress address(text);
        if (address.protocol() != QAbstractSocket::IPv4Protocol || !address.isLoopback())
            return Fail(QStringLiteral("--address wants an IPv4 loopback address"));
        addresses.append(address);
    }
    // Allowed are no address, one for all, or exactly one per --port. Three ports with two
    // addresses fail here, and this is what lets the device loop index `addresses` without a check
    // of its own. ONVIF ports do not count.
    if (addresses.size() > 1 && addresses.size() != ports.size())
        return Fail(QStringLiteral("give one --address, or one per device"));
    // With several addresses this is just the first; the device loop replaces it in each device's
    // copy, but the ONVIF devices receive `base` with this one.
    if (!addresses.isEmpty())
        base.address = addresses.first();
    base.midnightRecord = parser.isSet(QStringLiteral("midnight-record"));
    base.ipv6 = parser.isSet(QStringLiteral("ipv6"));
    int dhSearchPort = 0;
    if (!ParseNumber(parser, QStringLiteral("dhnet-search-port"), 0, 65535, dhSearchPort))
        return Fail(QStringLiteral("a number is out of range; see --help"));
    // The other vendors' ports belong to the devices in order: the first to the first device.
    QList<int> hcPorts;
    QList<int> dhPorts;
    // Both options go through the same checks. The pairs hold pointers to the lists, so the
    // appends reach hcPorts and dhPorts themselves and not copies.
    for (const auto& [name, list] :
         {std::pair{QStringLiteral("hcnet-port"), &hcPorts}, std::pair{QStringLiteral("dhnet-port"), &dhPorts}}) {
        for (const QString& text : parser.values(name)) {
            bool ok = false;
            const int port = text.toInt(&ok);
            // 0 is refused here, since a port given for a vendor protocol has to be a definite
            // one; a device goes without by having no entry in the list.
            if (!ok || port <= 0 || port > 65535)
                return Fail(QStringLiteral("bad port %1").arg(text));
            list->append(port);
        }
        // Fewer ports than devices are fine: with three --port and one --hcnet-port just the first
        // device answers that protocol. A device in the middle cannot be skipped, as the pairing
        // goes by position.
        if (list->size() > ports.size())
            return Fail(QStringLiteral("more --%1 than devices").arg(name));
    }
    // The limit of 63 counts bytes of UTF-8, not characters, as left() works on the converted
    // array. The password and the firmware version are cut the same way.
    if (parser.isSet(QStringLiteral("user")))
        base.userName = parser.value(QStringLiteral("user")).toUtf8().left(63);
    if (parser.isSet(QStringLiteral("password")))
        base.password = parser.value(QStringLiteral("password")).toUtf8().left(63);

    if (!ParseNumber(parser, QStringLiteral("device-log-entries"), 0, 100000, base.deviceLogEntries))
        return Fail(QStringLiteral("--device-log-entries wants 0 to 100000"));
    if (parser.isSet(QStringLiteral("firmware-version")))
        base.firmwareVersion = parser.value(QStringLiteral("firmware-version")).toUtf8().left(63);
    if (parser.isSet(QStringLiteral("firmware-date"))) {
        base.firmwareDate = QDate::fromString(parser.value(QStringLiteral("firmware-date")), Qt::ISODate);
        if (!base.firmwareDate.isValid())
            return Fail(QStringLiteral("--firmware-date wants yyyy-MM-dd"));
    }
    if (!ParseNumber(parser, QStringLiteral("disks"), 0, 16, base.disks))
        return Fail(QStringLiteral("--disks wants 0 to 16"));
    // The command line names the exception, the setting the normal case, so the flag is negated:
    // without it the disks have snapshot partitions.
    base.snapshotDisks = !parser.isSet(QStringLiteral("no-snapshot-disks"));
    base.storageLocked = parser.isSet(QStringLiteral("storage-locked"));
    if (parser.isSet(QStringLiteral("name")))
        base.exportName = parser.value(QStringLiteral("name")).toUtf8();
    if (parser.isSet(QStringLiteral("restore-offers"))) {
        base.restoreOffers = parser.value(QStringLiteral("restore-offers")).toLatin1();
        // The size test and the count of both digits together demand exactly three characters,
        // each 0 or 1. "101" counts 1 + 2 = 3 and passes, "121" counts 0 + 2 = 2 and fails, "11"
        // fails on its size.
        if (base.restoreOffers.size() != 3 || base.restoreOffers.count('0') + base.restoreOffers.count('1') != 3)
            return Fail(QStringLiteral("--restore-offers wants three of 0 and 1"));
    }

    // One set of streams serves all devices, which take it in their constructor, so it has to be
    // prepared before the first of them. The frame rate was checked above to be at least 1.
    CSimMedia media;
    QString error;
    if (!media.Prepare(parser.isSet(QStringLiteral("h265")), base.frameRate, error))
        return Fail(error);

    // One history shared by the devices, the ONVIF devices and the control port, so that what is
    // noted through one of them lands in the same place.
    CSimHistory history;
    QList<CSimDevice*> devices;
    // Makes the devices in the order of --port. Whatever fails ends the program, also when earlier
    // devices already listen, so a script gets either all the devices it asked for or none.
    for (int index = 0; index < ports.size(); ++index) {
        CSimDevice::Settings settings = base;
        settings.index = index;
        // A single address is already in the copied template. With more than one, the check above
        // made the lists equally long, so the index is in range.
        if (addresses.size() > 1)
            settings.address = addresses[index];
        bool ok = false;
        settings.port = ports[index].toInt(&ok);
        if (!ok || settings.port <= 0 || settings.port > 65535)
            return Fail(QStringLiteral("bad port %1").arg(ports[index]));
        auto* device = new CSimDevice(settings, media, &app);
        // The history and the log are in place before Listen(), so a client finds the device
        // complete. With several devices each loads the same log file for itself.
        device->SetHistory(&history);
        if (parser.isSet(QStringLiteral("device-log"))
            && !device->DeviceLog().Load(parser.value(QStringLiteral("device-log")), error))
            return Fail(error);
        if (!device->Listen(error))
            return Fail(error);
        // The type comes from the template, so either all devices get a decoder or none. Type 1,
        // the default, is also called NVR in the help but gets none.
        if (settings.deviceType == 3) {
            // A decoder pulls the streams of the sources its digital channels name.
            auto* decoder = new CSimDecoder(device);
            // The decoder learns of changed sources through this signal, so a configuration
            // written by a client reaches it without the device knowing of it.
            QObject::connect(device, &CSimDevice::configWritten, decoder, &CSimDecoder::onConfigWritten);
        }
        // A device past the end of a vendor's port list simply does not speak that protocol. The
        // magic number tells the device which protocol the extra port belongs to.
        if (index < hcPorts.size() && !device->ListenPersonality(hcPorts[index], quoril::wire::kHcNetMagic, error))
            return Fail(error);
        if (index < dhPorts.size() && !device->ListenPersonality(dhPorts[index], quoril::wire::kDhNetMagic, error))
            return Fail(error);
        // Appended in port order, so the place in this list equals settings.index, and dhPorts can
        // be matched to it by position further down.
        devices.append(device);
    }
    QList<CSimOnvif*> onvifDevices;
    CSimOnvif::Settings onvif;
    int discoveryPort = 0;
    int clockOffset = 0;
    // The clock limit is twenty years of 365 days either way: 20 * 365 * 86400 = 630720000
    // seconds, which still fits a 32-bit int.
    if (!ParseNumber(parser, QStringLiteral("discovery-port"), 0, 65535, discoveryPort)
        || !ParseNumber(parser, QStringLiteral("clock-offset"), -20 * 365 * 86400, 20 * 365 * 86400, clockOffset))
        return Fail(QStringLiteral("a number is out of range; see --help"));
    onvif.clockOffsetSeconds = clockOffset;
    const QString auth = parser.value(QStringLiteral("onvif-auth"));
    if (!auth.isEmpty() && auth != QLatin1String("wsse") && auth != QLatin1String("digest"))
        return Fail(QStringLiteral("--onvif-auth is wsse or digest"));
    // An option left out gives an empty text and so the same result as "wsse"; other words were
    // refused above.
    onvif.httpDigest = auth == QLatin1String("digest");
    // Without the option the default of the settings stays. The advertised host below is copied in
    // any case and is then empty.
    if (parser.isSet(QStringLiteral("rtsp-url")))
        onvif.rtspUrl = parser.value(QStringLiteral("rtsp-url"));
    onvif.advertiseHost = parser.value(QStringLiteral("advertise-host"));
    onvif.jpegProfile = parser.isSet(QStringLiteral("onvif-jpeg-profile"));
    // The ONVIF devices count from 0 on their own: the first has index 0 even when there are
    // --port devices as well.
    for (int index = 0; index < onvifPorts.size(); ++index) {
        CSimOnvif::Settings settings = onvif;
        settings.index = index;
        bool ok = false;
        settings.port = onvifPorts[index].toInt(&ok);
        if (!ok || settings.port <= 0 || settings.port > 65535)
            return Fail(QStringLiteral("bad ONVIF port %1").arg(onvifPorts[index]));
        auto* device = new CSimOnvif(settings, base, history, &app);
        if (!device->Listen(error))
            return Fail(error);
        onvifDevices.append(device);
    }
    // Declared outside the block because the responder has to live until exec() returns; inside,
    // it would be gone before the first datagram. The same holds for the three objects after it.
    std::unique_ptr<CSimDiscovery> discovery;
    // A discovery port without ONVIF devices is ignored without an error, as there would be
    // nothing to announce.
    if (discoveryPort && !onvifDevices.isEmpty()) {
        discovery = std::make_unique<CSimDiscovery>(onvifDevices);
        if (!discovery->Listen(discoveryPort, error))
            return Fail(error);
    }

    std::unique_ptr<CSimControl> control;
    // Gets the finished list of --port devices, which is why it is made after the loop. The ONVIF
    // devices are not in that list and are linked to it through the shared history.
    if (controlPort) {
        control = std::make_unique<CSimControl>(devices);
        control->SetHistory(&history);
        if (!control->Listen(controlPort, error))
            return Fail(error);
    }
    std::unique_ptr<CSimLanResponder> responder;
    // Runs unless --search-port is 0, so a plain start also takes the default UDP port, and
    // failing to open it ends the program.
    if (searchPort) {
        responder = std::make_unique<CSimLanResponder>(devices);
        if (!responder->Listen(searchPort, error))
            return Fail(error);
    }

    std::unique_ptr<CSimDhSearch> dhSearch;
    if (dhSearchPort) {
        // Takes both lists because dhPorts can be shorter than `devices`: entry i belongs to
        // device i, and the devices after the last entry have no such port.
        dhSearch = std::make_unique<CSimDhSearch>(devices, dhPorts);
        if (!dhSearch->Listen(dhSearchPort, error))
            return Fail(error);
    }

    std::printf("ready\n");
    // Stdout to a pipe is buffered in blocks. Without the flush a script waiting for "ready" would
    // not see it, because exec() does not return while the devices run.
    std::fflush(stdout);
    return app.exec();
}
