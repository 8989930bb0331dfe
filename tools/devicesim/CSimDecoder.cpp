/*
 * Turns digital-channel settings into live client sessions: a write of that command closes the
 * open sources, reads the new JSON and starts one worker thread per usable channel. The worker
 * logs in, opens the stream and ends; after that the SDK's callback counts frames in the shared
 * Link. Links are held by pointer, so their addresses stay valid for threads and callbacks while
 * the vector grows. Results and handles are atomic, because the report may read them while they
 * change.
 */
#include "CSimDecoder.h"

#include "Quoril.h"
#include "Varnel.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

namespace {

std::once_flag g_sdkStarted;

QString DecoderKey(int channel, const char* field)
{
    return QStringLiteral("channels.%1.%2").arg(channel).arg(QLatin1String(field));
}

// The settings object is flat: "channels.3.remoteConfigs.0.address" is a single key, not a path
// through nested objects.
QString EntryKey(int channel, int entry, const char* field)
{
    return QStringLiteral("channels.%1.remoteConfigs.%2.%3").arg(channel).arg(entry).arg(QLatin1String(field));
}

} // namespace

CSimDecoder::CSimDecoder(QObject* parent) : QObject(parent) {}

CSimDecoder::~CSimDecoder()
{
    StopAll();
}

// The order matters: joining first makes the handles final, the stream is stopped before its login
// ends, and the Links are freed last because the callback points into them. Joining may wait for a
// login still under way.
void CSimDecoder::StopAll()
{
    for (auto& link : m_links) {
        link->stopping = true;
        if (link->worker.joinable())
            link->worker.join();
        if (link->playHandle > 0)
            Quoril_StopRealPlay(link->playHandle);
        if (link->loginHandle > 0)
            Quoril_Logout(link->loginHandle);
    }
    m_links.clear();
}

void CSimDecoder::OnData(int, int, const unsigned char*, int, void* user)
{
    ++static_cast<Link*>(user)->frames;
}

void CSimDecoder::Run(Link* link)
{
    // A simulated decoder reaches simulated sources only: nothing leaves the loopback.
    const QHostAddress address(QString::fromUtf8(link->address));
    if (address.isNull() || !address.isLoopback()) {
        link->login = QUORIL_ERR_CONNECT_FAILED;
        return;
    }
    QuorilDeviceInfo info{};
    int error = 0;
    const int handle =
        Quoril_Login(link->address.constData(), static_cast<uint16_t>(link->port), link->user.constData(),
                     link->password.constData(), &info, &error, QUORIL_LOGIN_ADDRESS);
    if (handle <= 0) {
        // `login` is 0 while the attempt runs, 1 on success and otherwise the error, taken from
        // the SDK's last one if the call reported none.
        link->login = error ? error : Quoril_GetLastError();
        return;
    }
    // Stored before `stopping` is tested, so that StopAll finds the handle and logs out even if
    // the worker leaves early.
    link->loginHandle = handle;
    link->login = 1;
    if (link->stopping)
        return;
    const int play = Quoril_RealPlay(handle, link->remoteChannel, 0);
    if (play > 0) {
        Quoril_SetRealDataCallback(play, &CSimDecoder::OnData, link);
        link->playHandle = play;
    }
}

void CSimDecoder::onConfigWritten(int command, int, const QByteArray& object)
{
    if (command != VARNEL_CMD_DIGITAL_CHANNEL)
        return;
    const QJsonObject settings = QJsonDocument::fromJson(object).object();
    // The SDK is started once per process, however many decoders exist.
    std::call_once(g_sdkStarted, [] {
        Quoril_Init(nullptr, nullptr);
        Quoril_SetConnectTime(2000, 1);
    });
    StopAll();
    for (int c = 0; c < 64; ++c) {
        const int inUse = settings.value(DecoderKey(c, "singleConfigNo")).toInt();
        if (settings.value(DecoderKey(c, "enable")).toInt() == 0
            || settings.value(DecoderKey(c, "connectMode")).toInt() != 0 || inUse < 1)
            continue;
        // The entry in use counts from 1, so 2 selects remoteConfigs.1; 0 or a missing key has
        // skipped the channel above.
        const int entry = inUse - 1;
        const QByteArray address = settings.value(EntryKey(c, entry, "address")).toString().toUtf8();
        if (address.isEmpty())
            continue;
        auto link = std::make_unique<Link>();
        link->channel = c;
        link->address = address;
        link->port = settings.value(EntryKey(c, entry, "port")).toInt();
        link->user = settings.value(EntryKey(c, entry, "userName")).toString().toUtf8();
        link->password = settings.value(EntryKey(c, entry, "password")).toString().toUtf8();
        link->remoteChannel = settings.value(EntryKey(c, entry, "remoteChannel")).toInt();
        Link* raw = link.get();
        link->worker = std::thread(&CSimDecoder::Run, raw);
        m_links.push_back(std::move(link));
    }
}

QStringList CSimDecoder::Report() const
{
    QStringList lines;
    for (const auto& link : m_links)
        lines << QStringLiteral("%1 %2:%3 %4 login=%5 frames=%6")
                     .arg(link->channel)
                     .arg(QString::fromUtf8(link->address))
                     .arg(link->port)
                     .arg(link->remoteChannel)
                     .arg(link->login.load())
                     .arg(link->frames.load());
    return lines;
}
