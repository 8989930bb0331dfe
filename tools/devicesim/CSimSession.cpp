/*
 * Bytes from the socket collect in a buffer until a whole message is there, and each message then
 * goes through a login in fixed order: a greeting with the user name, a proof over a random
 * challenge, then requests. Requests change the maps of streams, transfers and talks or call into
 * the device, while media, playback and download data leave only from Tick(), which has to be
 * called at a steady pace. Replies repeat the request's sequence number and can be delayed; pushed
 * messages carry sequence 0 and go out at once. The session deletes itself when its socket
 * disconnects.
 */
#include "CSimSession.h"

#include "CSimDevice.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "Quoril.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstring>

using namespace quoril::wire;

namespace {

// Live frames are dropped, as a real device does, while this much waits to be sent.
constexpr qint64 kLiveBacklogBytes = 8 * 1024 * 1024;
// Together these two limit a download to 256 KiB per tick. A 300 KiB recording takes two ticks:
// eight chunks of 32 KiB, then one of 32 KiB and one of 12 KiB.
constexpr size_t kDownloadChunk = 32 * 1024;
constexpr int kDownloadChunksPerTick = 8;

// Gives local time. An impossible date such as month 13 makes the result invalid, which the
// request handlers test with isValid(). An impossible time on a valid date does not: Qt replaces
// it with midnight.
QDateTime FromTime6(const QuorilTime6& time)
{
    return QDateTime(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second));
}

// Same rules as FromTime6; the two extra fields of the longer form are ignored.
QDateTime FromTime8(const QuorilTime8& time)
{
    return QDateTime(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second));
}

// The fourth and the last field stay 0, so a receiver must not rely on them.
QuorilTime8 ToClock(const QDateTime& when)
{
    return QuorilTime8{when.date().year(), when.date().month(),  when.date().day(),    0,
                       when.time().hour(), when.time().minute(), when.time().second(), 0};
}

// Splits a recording into its frames; a recording is made of whole framed frames.
std::vector<size_t> FrameStarts(const Bytes& content)
{
    std::vector<size_t> starts;
    size_t at = 0;
    FrameInfo info;
    // Each header tells how far the next one is. The walk ends at the first bytes that don't
    // parse, and no start is noted for them, so playback sends them as the tail of the last frame.
    // Empty content gives an empty list.
    while (at < content.size() && ParseFrameHeader(content.data() + at, content.size() - at, info)) {
        starts.push_back(at);
        at += info.headerSize + info.payloadLength;
    }
    return starts;
}

} // namespace

// The device is the parent, so a session never outlives it.
CSimSession::CSimSession(QTcpSocket* socket, CSimDevice* device, uint32_t magic)
    : QObject(device), m_socket(socket), m_device(device), m_magic(magic)
{
    // The session takes ownership of the socket, which is then destroyed together with it.
    socket->setParent(this);
    // Small replies must not wait for the peer's delayed acknowledgement.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &CSimSession::onReadyRead);
    // The normal end of a session. Deletion is deferred to the event loop because the signal can
    // arrive while a method of this object is still running.
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}

// Ends the connection at once: abort() throws away whatever is still waiting to be sent. Clearing
// the maps first leaves nothing for a later Tick() to send, and deletion is deferred so callers
// such as onReadyRead() can still return through this object.
void CSimSession::Drop()
{
    m_streams.clear();
    m_transfers.clear();
    m_socket->abort();
    deleteLater();
}

// Both Reply() and Push() end here. The state test matters for delayed replies, whose timer may
// fire after the client has gone.
void CSimSession::Write(const Bytes& message)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->write(reinterpret_cast<const char*>(message.data()), static_cast<qint64>(message.size()));
}

void CSimSession::Push(uint16_t type, const Bytes& payload)
{
    Write(BuildMessage(type, 0, payload, m_magic));
}

// The payload is the result code followed by the fields, and the type is the request's with the
// reply bit set. Only this path waits for the device's delay: pushed data doesn't, so with a delay
// set, frames of a new stream can arrive ahead of the answer that started it.
void CSimSession::Reply(uint16_t type, uint32_t sequence, int32_t result, const Bytes& fields)
{
    Bytes payload = CWireWriter().I32(result).Raw(fields).Take();
    Bytes message = BuildMessage(static_cast<uint16_t>(type | kReplyBit), sequence, payload, m_magic);
    const int delay = m_device->ReplyDelayMs();
    if (delay <= 0) {
        Write(message);
        return;
    }
    // With `this` as the timer's context, Qt drops the call if the session is destroyed first. The
    // message is captured by value because the local one is gone by then.
    QTimer::singleShot(delay, this, [this, message] { Write(message); });
}

// TCP keeps no message borders, so one signal may bring half a message or several. The loop
// handles every whole message and leaves the rest in the buffer for the next signal.
void CSimSession::onReadyRead()
{
    m_buffer.append(m_socket->readAll());
    while (m_buffer.size() >= static_cast<qsizetype>(kHeaderSize)) {
        FrameHeader header;
        const auto* data = reinterpret_cast<const unsigned char*>(m_buffer.constData());
        if (ParseHeader(data, static_cast<size_t>(m_buffer.size()), header, m_magic) != 0) {
            Drop(); // no way to find the next message
            return;
        }
        const qsizetype whole = static_cast<qsizetype>(kHeaderSize + header.length);
        if (m_buffer.size() < whole)
            return;
        // The payload is copied before the buffer is cut, because `data` points into that buffer
        // and is of no use after remove().
        Bytes payload(data + kHeaderSize, data + whole);
        m_buffer.remove(0, whole);
        Handle(header, payload);
        // Handling a message may close the connection, by a logout or a refused login for
        // instance. Messages already received behind it are then left unhandled.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

// Moves the session from Hello to Auth to Ready and never back. A message that doesn't fit the
// current login step drops the connection without an answer, whereas a well-formed login that is
// refused gets an error code.
void CSimSession::Handle(const FrameHeader& header, const Bytes& payload)
{
    CWireReader reader(payload);
    switch (m_state) {
    case State::Hello: {
        m_userName = QByteArray::fromStdString(reader.Text(64));
        if (header.type != kHello || !reader.AtEnd()) {
            Drop();
            return;
        }
        // A fresh nonce for each connection ties the proof to this login: a proof made for another
        // nonce won't match.
        m_nonce = RandomBytes(kNonceSize);
        Push(kChallenge, m_nonce);
        m_state = State::Auth;
        return;
    }
    case State::Auth: {
        if (header.type != kAuth || payload.size() != kProofSize) {
            Drop();
            return;
        }
        // The device's own accounts decide: a password changed by a client counts from now on.
        QByteArray password;
        if (!m_device->Configuration().Accounts().Password(m_userName, password)) {
            Reply(kAuth, header.sequence, QUORIL_ERR_NO_SUCH_USER);
            m_socket->disconnectFromHost();
            return;
        }
        // Computed from the account's current password, this connection's nonce and the name from
        // the greeting. The client has to arrive at the same bytes, so the password itself is
        // never sent in this exchange.
        const Bytes expected = LoginProof(password.toStdString(), m_nonce, m_userName.toStdString());
        if (!ProofsEqual(expected, payload)) {
            Reply(kAuth, header.sequence, QUORIL_ERR_WRONG_PASSWORD);
            m_socket->disconnectFromHost();
            return;
        }
        // Tested after the proof, so a wrong password is still reported as such while the device
        // is set to refuse logins.
        if (m_device->RefuseCode() != 0) {
            Reply(kAuth, header.sequence, m_device->RefuseCode());
            m_socket->disconnectFromHost();
            return;
        }
        const QuorilDeviceInfo info = m_device->DeviceInfo();
        Reply(kAuth, header.sequence, 0, CWireWriter().Raw(&info, sizeof info).Take());
        // From here on Tick() and SendAlarm() may send on this connection; both do nothing in the
        // earlier states.
        m_state = State::Ready;
        // Closed after the answer, also one held back by `slow`: timers of one delay run in turn.
        if (m_device->TakeDropNextLogin())
            QTimer::singleShot(std::max(m_device->ReplyDelayMs(), 0), this, [this] { m_socket->disconnectFromHost(); });
        return;
    }
    case State::Ready:
        HandleRequest(header.type, header.sequence, payload);
        return;
    }
}

// Works in two stages. The first switch handles messages that a configured failure must not touch,
// the second everything else. Stream, transfer and talk ids are chosen by the client and mean
// something on this connection only.
void CSimSession::HandleRequest(uint16_t type, uint32_t sequence, const Bytes& payload)
{
    CWireReader reader(payload);
    // Messages that need no answer, and the ones a failing device still answers.
    switch (type) {
    case kKeepAlive:
        Reply(type, sequence, 0);
        return;
    case kLogout:
        Reply(type, sequence, 0);
        m_socket->disconnectFromHost();
        return;
    case kStreamStop:
        // Stopping an unknown id does nothing, so a stop that crosses with the end of a transfer
        // does no harm.
        m_streams.remove(reader.U32());
        return;
    case kPlayStop:
        m_transfers.remove(reader.U32());
        return;
    case kTalkStop:
        m_talks.remove(reader.U32());
        return;
    case kTalkData: {
        // The simulated speaker is wired to the microphone: what comes in goes back.
        const uint32_t id = reader.U32();
        // Data for a talk that was not started, or was already stopped, is ignored without an
        // answer.
        if (reader.Ok() && m_talks.contains(id)) {
            m_device->RecordTalk(reader.Rest(), reader.Remaining());
            Push(kTalkData, CWireWriter().U32(id).Raw(reader.Rest(), reader.Remaining()).Take());
        }
        return;
    }
    default:
        break;
    }
    // A set fail code answers every request that gets this far, unknown types included, and leaves
    // the state of session and device as it was.
    if (m_device->FailCode() != 0) {
        Reply(type, sequence, m_device->FailCode());
        return;
    }

    const CSimDevice::Settings& settings = m_device->DeviceSettings();
    switch (type) {
    case kAlarmListen:
        m_alarmListen = reader.U8() != 0;
        Reply(type, sequence, reader.Ok() ? 0 : QUORIL_ERR_INVALID_ARGUMENT);
        return;
    case kStreamStart: {
        const uint32_t id = reader.U32();
        LiveStream stream;
        stream.channel = reader.I32();
        stream.stream = reader.I32();
        // Channels count from 0, so with AllChannels() at 4 channel 3 is accepted and 4 is not. An
        // id already in use is refused, since inserting it again would replace the running stream.
        if (!reader.AtEnd() || stream.channel < 0 || stream.channel >= settings.AllChannels() || stream.stream < 0
            || stream.stream > 1 || m_streams.contains(id)) {
            Reply(type, sequence, QUORIL_ERR_INVALID_ARGUMENT);
            return;
        }
        m_streams.insert(id, stream);
        Reply(type, sequence, 0);
        return;
    }
    case kKeyFrame: {
        const int channel = reader.I32();
        const int stream = reader.I32();
        if (!reader.AtEnd()) {
            Reply(type, sequence, QUORIL_ERR_INVALID_ARGUMENT);
            return;
        }
        m_device->AddHistory(QStringLiteral("keyframe %1 %2").arg(channel).arg(stream));
        // Moves every matching live stream of this session ahead to a key frame; the next Tick()
        // sends it. Without a match the request still succeeds and is noted in the history.
        for (LiveStream& live : m_streams) {
            if (live.channel == channel && live.stream == stream)
                live.next = m_device->Media().NextKeyFrame(stream, live.next);
        }
        Reply(type, sequence, 0);
        return;
    }
    case kConfigGet: {
        const int command = reader.I32();
        const int channel = reader.I32();
        const uint32_t size = reader.U32();
        if (!reader.AtEnd() || size == 0 || size > QUORIL_MAX_CONFIG_SIZE) {
            Reply(type, sequence, QUORIL_ERR_INVALID_ARGUMENT);
            return;
        }
        QByteArray block;
        uint32_t needed = 0;
        // When the client's size is too small, the answer carries the needed size after the error
        // code, so the client can ask again with enough room. Other errors carry no fields.
        const int result = m_device->Configuration().Get(command, channel, size, block, needed);
        if (result == QUORIL_ERR_BUFFER_TOO_SMALL)
            Reply(type, sequence, result, CWireWriter().U32(needed).Take());
        else if (result != 0)
            Reply(type, sequence, result);
        else
            Reply(type, sequence, 0, CWireWriter().Raw(block.constData(), static_cast<size_t>(block.size())).Take());
        return;
    }
    case kConfigByKind: {
        const int command = reader.I32();
        const int channel = -1;
        const uint32_t size = reader.U32();
        if (!reader.AtEnd() || size == 0 || size > QUORIL_MAX_CONFIG_SIZE) {
            Reply(type, sequence, QUORIL_ERR_INVALID_ARGUMENT);
            return;
        }
        // These blocks are stored under negative numbers below -1000: command 5 is looked up as
        // -1005, always with channel -1.
        QByteArray block = m_device->Config(-1000 - command, channel);
        // Where nothing is stored, the client gets zeros in the size it asked for. A stored block
        // is cut to that size but not padded, so the answer can be shorter than requested.
        if (block.isEmpty())
            block = QByteArray(static_cast<qsizetype>(size), '\0');
        block.truncate(static_cast<qsizetype>(size));
        Reply(type, sequence, 0, CWireWriter().Raw(block.constData(), static_cast<size_t>(block.size())).Take());
        return;
    }
    case kConfigSet: {
        const int command = reader.I32();
        const int channel = reader.I32();
        if (!reader.Ok() || reader.Remaining() == 0) {
            Reply(type, sequence, QUORIL_ERR_INVALID_ARGUMENT);
            return;
        }
        // Everything behind the two numbers is the object to store; its length isn't sent
        // separately.
        const QByteArray object(reinterpret_cast<const char*>(reader.Rest()),
                                static_cast<qsizetype>(reader.Remaining()));
        const int result = m_device->Configuration().Set(command, channel, object);
        // A setting that needs a restart was accepted all the same, so it counts as written. Only
        // a refused one gets its error code as a third number in the history, and no signal.
        const bool taken = result == 0 || result == QUORIL_ERR_NEEDS_RESTART;
        m_device->AddHistory(taken ? QStringLiteral("config %1 %2").arg(command).arg(channel)
                                   : QStringLiteral("config %1 %2 %3").arg(command).arg(channel).arg(result));
        Reply(type, sequence, result);
        if (taken)
            emit m_device->configWritten(command, channel, object);
        return;
    }
    case kPtz: {
        CSimDevice::PtzCommand command{};
        command.channel = reader.I32();
        command.command = reader.I32();
        command.value1 = reader.I32();
        command.value2 = reader.I32();
        command.value3 = reader.I32();
        command.stop = reader.I32();
        command.form = reader.U8();
        if (!reader.AtEnd() || command.channel < 0 || command.channel >= settings.AllChannels()) {
            Reply(type, sequence, QUORIL_ERR_INVALID_ARGUMENT);
            return;
        }
        // A command the device refuses is answered with its error and not recorded.
        const int result = m_device->ApplyPtz(command);
        if (result == 0)
            m_device->RecordPtz(command);
        Reply(type, sequence, result);
        return;
    }
    case kTalkStart: {
        const uint32_t id = reader.U32();
        // One talk at a time per connection: a second start gets "busy", even with the same id. A
        // malformed request is reported as an invalid argument instead.
        if (!reader.AtEnd() || !m_talks.isEmpty()) {
            Reply(type, sequence, reader.AtEnd() ? QUORIL_ERR_DEVICE_BUSY : QUORIL_ERR_INVALID_ARGUMENT);
            return;
        }
        m_talks.insert(id);
        Reply(type, sequence, 0);
        return;
    }
    case kFindFile: {
        QuorilTimeCondition condition;
        reader.Raw(&condition, sizeof condition);
        const uint32_t max = reader.U32();
        if (!reader.AtEnd() || max == 0) {
            Reply(type, sequence, QUORIL_ERR_INVALID_ARGUMENT);
            return;
        }
        const QDateTime begin = FromTime6(condition.begin);
        const QDateTime end = FromTime6(condition.end);
        if (!begin.isValid() || !end.isValid()) {
            Reply(type, sequence, QUORIL_ERR_INVALID_ARGUMENT);
            return;
        }
        const auto found = m_device->Recordings().Find(condition.channel, condition.fileType, begin, end);
        // The client's limit cuts the list without a sign that more exist: 12 matches with a limit
        // of 5 give a count of 5 and five records. Finding nothing is a success with count 0.
        const size_t count = std::min<size_t>(found.size(), max);
        CWireWriter fields;
        fields.U32(static_cast<uint32_t>(count));
        for (size_t i = 0; i < count; ++i) {
            const QuorilFileRecord record = CSimRecordings::ToFileRecord(*found[i]);
            fields.Raw(&record, sizeof record);
        }
        Reply(type, sequence, 0, fields.Take());
        return;
    }
    case kPlayByName: {
        const uint32_t id = reader.U32();
        QuorilFileRecord record;
        reader.Raw(&record, sizeof record);
        const bool download = reader.U8() != 0;
        if (!reader.AtEnd() || m_transfers.contains(id)) {
            Reply(type, sequence, QUORIL_ERR_INVALID_ARGUMENT);
            return;
        }
        // The name may fill the whole array without a terminating zero, so its length is bounded
        // by the array's size.
        const QByteArray name(record.fileName,
                              static_cast<qsizetype>(strnlen(record.fileName, sizeof record.fileName)));
        // A file record without a name (vendor 3's SDK sends none) names its file by its times.
        const CSimRecordings::Recording* recording = name.isEmpty()
            ? m_device->Recordings().FindByTimes(record.channel, FromTime8(record.begin), FromTime8(record.end))
            : m_device->Recordings().FindByName(record.channel, name);
        if (!recording) {
            Reply(type, sequence, QUORIL_ERR_DEVICE_NO_RESOURCE);
            return;
        }
        // The null name keeps the name field out of the answer; a client that plays by name
        // already knows it.
        Bytes fields;
        const int result =
            StartTransfer(id, download, m_device->Recordings().Content(*recording), fields, QByteArray());
        Reply(type, sequence, result, fields);
        return;
    }
    case kPlayByTime: {
        const uint32_t id = reader.U32();
        QuorilTimeCondition condition;
        reader.Raw(&condition, sizeof condition);
        const bool download = reader.U8() != 0;
        const QDateTime begin = FromTime6(condition.begin);
        const QDateTime end = FromTime6(condition.end);
        if (!reader.AtEnd() || m_transfers.contains(id) || !begin.isValid() || !end.isValid()) {
            Reply(type, sequence, QUORIL_ERR_INVALID_ARGUMENT);
            return;
        }
        const auto found = m_device->Recordings().Find(condition.channel, 0, begin, end);
        if (found.empty()) {
            Reply(type, sequence, QUORIL_ERR_DEVICE_NO_RESOURCE);
            return;
        }
        Bytes content;
        // The recordings are joined in the order Find() returned them into one transfer, so frame
        // numbers and byte offsets run on across file borders. The answer names just the first
        // file.
        for (const CSimRecordings::Recording* recording : found) {
            const Bytes part = m_device->Recordings().Content(*recording);
            content.insert(content.end(), part.begin(), part.end());
        }
        Bytes fields;
        const int result = StartTransfer(id, download, std::move(content), fields, found.front()->name);
        Reply(type, sequence, result, fields);
        return;
    }
    case kPlayControl: {
        const uint32_t id = reader.U32();
        const int action = reader.I32();
        const int value1 = reader.I32();
        const int value2 = reader.I32();
        auto found = m_transfers.find(id);
        // Downloads can't be controlled. A playback that reached its end has been removed by
        // Tick(), so its id is refused as well.
        if (!reader.AtEnd() || found == m_transfers.end() || found->download) {
            Reply(type, sequence, QUORIL_ERR_INVALID_ARGUMENT);
            return;
        }
        switch (action) {
        case QUORIL_PLAY_PAUSE:
            found->paused = true;
            break;
        case QUORIL_PLAY_RESUME:
            found->paused = false;
            break;
        case QUORIL_PLAY_SEEK: {
            // value1 seconds from the recording's start, value2 the byte offset: playing goes
            // on from the frame that holds that byte.
            const size_t byte = static_cast<size_t>(std::max(value2, 0));
            // upper_bound finds the first frame that starts after the byte, and the one before it
            // holds the byte. With starts 0, 100 and 250, byte 120 gives index 2 and so frame 1;
            // byte 100 gives frame 1 too. An offset past the end lands on the last frame, a
            // negative one on frame 0.
            const auto next = std::upper_bound(found->frameStarts.begin(), found->frameStarts.end(), byte);
            found->frame =
                next == found->frameStarts.begin() ? 0 : static_cast<size_t>(next - found->frameStarts.begin() - 1);
            break;
        }
        // Speed levels: 0 normal, 1 to 4 steps faster or slower.
        case QUORIL_PLAY_FAST:
            // Level 3 sends 8 frames per tick; levels above 4 count as 4, which is 16 frames. Fast
            // and slow each reset the other, so the two never combine, and level 0 of either
            // returns to normal speed.
            found->framesPerTick = 1 << std::clamp(value1, 0, 4);
            found->slowLevel = 0;
            break;
        case QUORIL_PLAY_SLOW:
            found->framesPerTick = 1;
            found->slowLevel = std::clamp(value1, 0, 4);
            break;
        default:
            Reply(type, sequence, QUORIL_ERR_DEVICE_NO_COMMAND);
            return;
        }
        Reply(type, sequence, 0);
        return;
    }
    case kSetTime: {
        QuorilClock clock{};
        if (payload.size() != sizeof clock || !reader.Raw(&clock, sizeof clock)) {
            Reply(type, sequence, QUORIL_ERR_INVALID_ARGUMENT);
            return;
        }
        // The new time is only checked and noted in the history. Live frames and alarms go on
        // using the host's clock.
        const QDateTime when(QDate(clock.year, clock.month, clock.day), QTime(clock.hour, clock.minute, clock.second));
        if (!when.isValid()) {
            Reply(type, sequence, QUORIL_ERR_INVALID_ARGUMENT);
            return;
        }
        // The maker's clock block is local time without a zone.
        m_device->AddHistory(
            QStringLiteral("settime %1 local").arg(when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))));
        Reply(type, sequence, 0);
        return;
    }
    case kReboot:
        m_device->AddHistory(QStringLiteral("reboot"));
        Reply(type, sequence, 0);
        // The device restarts: every connection ends shortly after the answer.
        QTimer::singleShot(200, m_device, [device = m_device] { device->DropAll(); });
        return;
    case kDeviceLog:
        if (payload.size() != 72) {
            Reply(type, sequence, QUORIL_ERR_INVALID_ARGUMENT);
            return;
        }
        Reply(type, sequence, 0, m_device->DeviceLog().Page(payload));
        return;
    case kUpgradeStart: {
        const bool online = reader.U8() != 0;
        const uint32_t total = reader.U32();
        const std::string name = reader.Text(255);
        if (!reader.AtEnd()) {
            Reply(type, sequence, QUORIL_ERR_INVALID_ARGUMENT);
            return;
        }
        Reply(type, sequence, m_device->UpgradeStart(online, total, QByteArray::fromStdString(name), this));
        return;
    }
    case kUpgradeData:
        // The whole payload is one piece of the upgrade file, without an id or offset, so pieces
        // count in the order they arrive. Each one gets its own result.
        Reply(type, sequence,
              m_device->UpgradeData(
                  QByteArray(reinterpret_cast<const char*>(payload.data()), static_cast<qsizetype>(payload.size()))));
        return;
    case kUpgradeEnd:
        Reply(type, sequence, m_device->UpgradeEnd());
        return;
    case kUpgradeStatus: {
        int32_t phase = 0;
        int32_t value = 0;
        m_device->UpgradeStatus(phase, value);
        Reply(type, sequence, 0, CWireWriter().I32(phase).I32(value).Take());
        return;
    }
    default:
        Reply(type, sequence, QUORIL_ERR_DEVICE_NO_SUPPORT);
        return;
    }
}

// Registers the transfer and fills `fields` with its size in bytes and, unless `name` is null, the
// name cut to 47 bytes. It sends nothing itself: data starts with a later Tick(). Callers must
// have checked that the id is free, because insert() would replace a running transfer.
int CSimSession::StartTransfer(uint32_t id, bool download, Bytes content, Bytes& fields, const QByteArray& name)
{
    Transfer transfer;
    transfer.download = download;
    transfer.content = std::move(content);
    if (!download)
        transfer.frameStarts = FrameStarts(transfer.content);
    CWireWriter writer;
    writer.U32(static_cast<uint32_t>(transfer.content.size()));
    if (!name.isNull())
        writer.Text(name.left(47).toStdString());
    fields = writer.Take();
    m_transfers.insert(id, std::move(transfer));
    return 0;
}

// Sends one frame of each live stream, then the next part of each transfer. Live streams depend on
// the backlog, transfers on pause, speed and the device's stall setting.
void CSimSession::Tick()
{
    if (m_state != State::Ready || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // Tested once for all streams. While the backlog is too large their positions stand still, so
    // a stream later goes on with the frame that was due and not with a gap in its sequence.
    if (m_socket->bytesToWrite() < kLiveBacklogBytes) {
        for (auto at = m_streams.begin(); at != m_streams.end(); ++at) {
            LiveStream& live = at.value();
            const Bytes frame = m_device->Media().FramedVideo(live.stream, live.next, now);
            // The media repeats endlessly: with 50 frames, index 49 is followed by 0.
            live.next = (live.next + 1) % m_device->Media().Stream(live.stream).frames.size();
            Push(kStreamData, CWireWriter().U32(at.key()).I32(QUORIL_DATA_FRAME).Raw(frame).Take());
            // Stream 0 carries sound, one audio frame after each video frame; stream 1 is video
            // only.
            if (live.stream == 0)
                Push(kStreamData,
                     CWireWriter().U32(at.key()).I32(QUORIL_DATA_FRAME).Raw(m_device->Media().FramedAudio()).Take());
        }
    }
    // Ended transfers are collected here and removed after the loop, since removing one inside it
    // would invalidate the iterator.
    QList<uint32_t> finished;
    for (auto at = m_transfers.begin(); at != m_transfers.end(); ++at) {
        Transfer& transfer = at.value();
        // A stalled device still sends the first piece: the client has seen the transfer begin.
        const bool begun = transfer.download ? transfer.offset > 0 : transfer.frame > 0;
        if (transfer.paused || (m_device->Stalled() && begun))
            continue;
        // At slow level 2 the count is taken modulo 4, so frames go out on ticks 0, 4, 8 and so
        // on; at level 0 every tick passes. The counter doesn't advance while a playback is
        // paused.
        if (!transfer.download && (transfer.ticks++ % (1u << transfer.slowLevel)) != 0)
            continue;
        if (transfer.download) {
            // A stalled device's first piece is half the recording at most: the client sees the
            // download begin, not end, however small the recording is.
            const size_t until =
                m_device->Stalled() ? std::max<size_t>(1, transfer.content.size() / 2) : transfer.content.size();
            for (int chunk = 0; chunk < kDownloadChunksPerTick && transfer.offset < until; ++chunk) {
                const size_t size = std::min(kDownloadChunk, until - transfer.offset);
                Push(kPlayData,
                     CWireWriter().U32(at.key()).Raw(transfer.content.data() + transfer.offset, size).Take());
                transfer.offset += size;
            }
            if (transfer.offset >= transfer.content.size())
                finished.append(at.key());
            continue;
        }
        for (int step = 0; step < transfer.framesPerTick && transfer.frame < transfer.frameStarts.size(); ++step) {
            // A frame reaches up to the start of the next one, and the last up to the end of the
            // content. With starts 0, 100 and 250 in 400 bytes, frame 1 is bytes 100 to 249 and
            // frame 2 is 250 to 399.
            const size_t begin = transfer.frameStarts[transfer.frame];
            const size_t end = transfer.frame + 1 < transfer.frameStarts.size()
                ? transfer.frameStarts[transfer.frame + 1]
                : transfer.content.size();
            Push(kPlayData, CWireWriter().U32(at.key()).Raw(transfer.content.data() + begin, end - begin).Take());
            ++transfer.frame;
        }
        // Also true at once for a playback without any frames, which ends on its first active
        // tick.
        if (transfer.frame >= transfer.frameStarts.size())
            finished.append(at.key());
    }
    for (uint32_t id : finished) {
        // Sent after the transfer's last data, in the same tick, so the client can take it as the
        // end of that id's data.
        Push(kPlayEnd, CWireWriter().U32(id).I32(0).Take());
        m_transfers.remove(id);
    }
}

// Goes only to clients that have logged in and asked for alarms. Nothing is kept for later: an
// alarm raised before that is not delivered afterwards.
void CSimSession::SendAlarm(int channel, int eventCode, bool begins)
{
    if (m_state != State::Ready || !m_alarmListen)
        return;
    QuorilAlarmMessage message;
    // The struct is sent byte for byte, so it is cleared as a whole to give unset fields and
    // padding a defined value.
    std::memset(&message, 0, sizeof message);
    message.channel = channel;
    message.eventCode = eventCode;
    message.state = begins ? 1 : 0;
    message.time = ToClock(QDateTime::currentDateTime());
    Push(kAlarm, CWireWriter().Raw(&message, sizeof message).Take());
}

// Lines follow the order of the transfer ids, though the id isn't printed. A playback reads like
// "play:paused=0:fast=4:slow=0:frame=12/300"; a download shows frame=0/0, because its progress is
// counted in bytes.
QStringList CSimSession::TransferStates() const
{
    QStringList states;
    for (auto at = m_transfers.begin(); at != m_transfers.end(); ++at) {
        const Transfer& t = at.value();
        states << QStringLiteral("%1:paused=%2:fast=%3:slow=%4:frame=%5/%6")
                      .arg(t.download ? "download" : "play")
                      .arg(t.paused ? 1 : 0)
                      .arg(t.framesPerTick)
                      .arg(t.slowLevel)
                      .arg(t.frame)
                      .arg(t.frameStarts.size());
    }
    return states;
}
