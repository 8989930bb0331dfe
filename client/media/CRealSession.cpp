#include "media/CRealSession.h"

#include "media/RecordDisk.h"
#include "media/RecordFileTag.h"

#include "media/CDecodeManager.h"
#include "media/ChannelVolume.h"

#include "devices/IDeviceRecords.h"
#include "base/core/CMessageHub.h"
#include "base/settings/CDataFile.h"
#include "base/util/PathUtils.h"
#include "base/util/TextUtils.h"
#include "devices/ISocketInterFace.h"
#include "storage/OpenRecordFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QLoggingCategory>
#include <QReadWriteLock>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSession, "pelk.media.session", QtInfoMsg)

namespace {

// Live sessions by token. The stream callback holds the read lock while it feeds a session;
// a session leaves the table (write lock) before it is destroyed, so no block is ever handed
// to a session that is gone.
QReadWriteLock g_sessionsLock;
std::map<uintptr_t, CRealSession*> g_sessions;
std::atomic<uintptr_t> g_nextSessionToken{0};

ISocketInterFace* ConnectionOf(const Pelk_DeviceInfo& device)
{
    return ISocketInterFace::GetSocketInterFace(device.DeviceType, device.Vendor);
}

QMutex g_sessionClockMutex;
CRealSession::Clock g_sessionClock;

void MakeFolder(const QString& folder)
{
    MakeDirPath(QFile::encodeName(folder).toStdString());
}

// A window's record folder, and each recording in it, are its user's only: a record disk may be
// shared by the users of the machine. The folder is narrowed when it is a folder of this user
// (never what a link leads to).
void MakeRecordFolder(const QString& folder)
{
    MakeFolder(folder);
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info = {};
    if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 07777) != 0700)
        ::fchmod(fd, 0700);
    ::close(fd);
}

// Made owner-only before the recorder opens it: the recorders keep the rights of a file there.
void MakeRecordFile(const QString& path)
{
    CDataFile::CreateOwnerOnly(path);
}

// The empty file made for a recording that did not start.
void DropUnstartedFile(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
        ::unlink(QFile::encodeName(path).constData());
}

} // namespace

void CRealSession::SetClock(Clock clock)
{
    QMutexLocker lock(&g_sessionClockMutex);
    g_sessionClock = std::move(clock);
}

int64_t CRealSession::Now()
{
    {
        QMutexLocker lock(&g_sessionClockMutex);
        if (g_sessionClock)
            return g_sessionClock();
    }
    return QDateTime::currentSecsSinceEpoch();
}

CRealSession::CRealSession(int deviceId, int channel, int window, Parts parts)
    : m_parts(std::move(parts))
    , m_deviceId(deviceId)
    , m_channel(channel)
    , m_window(window)
    , m_token(g_nextSessionToken.fetch_add(1) + 1)
{
    QWriteLocker lock(&g_sessionsLock);
    g_sessions[m_token] = this;
}

CRealSession::~CRealSession()
{
    if (m_streamHandle != 0)
        CloseVideo(0, 0);
    QWriteLocker lock(&g_sessionsLock);
    g_sessions.erase(m_token);
}

bool CRealSession::DeviceOf(Pelk_DeviceInfo& out) const
{
    IDeviceRecords* context = m_parts.records.Get();
    return context && context->GetDeviceInfo(m_deviceId, out);
}

CDecodeChannel* CRealSession::Channel(int window) const
{
    CDecodeManager* pool = window < 0 ? nullptr : m_parts.pool.Get();
    return pool ? pool->GetChannel(window) : nullptr;
}

void CRealSession::ShutChannel(CDecodeChannel* channel)
{
    channel->DisplayRegion(0, 0, 0, 0, 0, 0);
    channel->StopPreview(0);
    channel->close();
}

void CRealSession::StopStream()
{
    Pelk_DeviceInfo device;
    if (m_streamHandle != 0 && DeviceOf(device)) {
        if (ISocketInterFace* connection = ConnectionOf(device))
            connection->DisconnectChanel(m_streamHandle, device.loginHandle, m_channel);
    }
    m_streamHandle = 0;
}

// ---- video

bool CRealSession::OpenVideo(uint64_t wnd, int wndNo)
{
    m_openError = -1;
    m_streamRefused = false;
    m_moved.clear();
    Pelk_DeviceInfo device;
    if (!DeviceOf(device))
        return false;
    ISocketInterFace* connection = ConnectionOf(device);
    CDecodeChannel* channel = Channel(wndNo);
    if (!connection || !channel)
        return false;

    channel->SetPlayWnd(wnd);
    channel->SetDecodeCallback(m_decodeFlag, 0, 0);
    // A vendor no row names has no framing the player could be told: nothing is opened.
    const Pelk_VendorAbilities* row = Pelk_VendorOf(device.Vendor);
    const bool opened = row && channel->open(0, StreamSource(row->streamFraming), 1);
    qCDebug(lcSession) << "pChannel->open() result = " << opened;
    if (!opened)
        return false;
    const bool playing = channel->StartPreview(0);
    qCDebug(lcSession) << "pChannel->StartPreview() result = " << playing;
    const int oldWindow = m_decodeWindow.load();
    if (!playing) {
        // A channel this session does not play in already is not left open behind it.
        if (oldWindow != wndNo)
            channel->close();
        return false;
    }

    StopStream();
    if (oldWindow >= 0 && oldWindow != wndNo) {
        // The recordings are channel work of the old window's channel: shut, it would end the
        // player's file unreported and leave its own writer open and unfed. Each file closes
        // here, as at a cut.
        EndRecordingsForMove();
        if (CDecodeChannel* old = Channel(oldWindow))
            ShutChannel(old);
    }
    {
        // Blocks of the old stream still on their way are through before the picture state
        // of the new one starts.
        QWriteLocker lock(&g_sessionsLock);
        m_decodeWindow.store(wndNo);
        m_width = 0;
        m_height = 0;
        m_hasPicture.store(false);
    }
    // A recording cut above goes on in a new file of the new channel before the stream is asked
    // for: both recorders start at a key frame, and the new stream's first one may come at once.
    const std::size_t cut = m_moved.size();
    for (std::size_t i = 0; i < cut; ++i) {
        MovedRecording& moved = m_moved[i];
        moved.goesOn = moved.dataRecord ? StartDataRecord(0, moved.closed.folder) : StartRecord(moved.closed.folder);
    }

    connection->SetBasicAllowed(device.loginHandle, device.allowBasicRtsp == 1);
    const int handle = connection->ConnectChanel(device.loginHandle, m_channel, m_stream,
                                                 reinterpret_cast<void*>(static_cast<uintptr_t>(wnd)),
                                                 &CRealSession::RealDataCallback, reinterpret_cast<void*>(m_token));
    qCDebug(lcSession) << "pSocket->ConnectChanel() result = " << handle;
    if (handle <= 0) {
        // Nothing plays here: what went on in this channel ends with it.
        if (cut > 0)
            EndRecordingsForMove();
        ShutChannel(channel);
        m_decodeWindow.store(-1);
        if (handle < 0)
            m_openError = handle;
        m_streamRefused = true;
        return false;
    }
    m_streamHandle = handle;
    m_audioUnplayable = !connection->StreamAudioPlayable(handle);
    m_audioFormat = m_audioUnplayable ? connection->StreamAudioFormat(handle) : PELK_AUDIO_FORMAT_UNNAMED;
    return true;
}

void CRealSession::EndRecordingsForMove()
{
    if (m_dataRecord.on) {
        StopDataRecord();
        m_moved.push_back({true, m_dataRecord, false});
    }
    if (m_ownRecord.on && StopRecord())
        m_moved.push_back({false, m_ownRecord, false});
}

int CRealSession::CloseVideo(uint64_t, int)
{
    int result = 0;
    Pelk_DeviceInfo device;
    if (m_streamHandle != 0 && DeviceOf(device)) {
        if (ISocketInterFace* connection = ConnectionOf(device))
            result = connection->DisconnectChanel(m_streamHandle, device.loginHandle, m_channel) ? 0 : -100;
    }
    if (CDecodeChannel* channel = DecodeChannel()) {
        ShutChannel(channel);
        m_streamHandle = 0;
        m_stream = 0;
        m_dataRecord.on = false;
        m_decodeWindow.store(-1);
        m_decodeFlag = 0;
    }
    // The device no longer sends, whatever became of the channel.
    m_streamHandle = 0;
    return result;
}

void CRealSession::AttachWindow(uint64_t wnd)
{
    if (CDecodeChannel* channel = DecodeChannel())
        channel->SetPlayWnd(wnd);
}

void CRealSession::RealDataCallback(int handle, int dataType, const unsigned char* data, int length, void* user)
{
    if (!user)
        return;
    QReadLocker lock(&g_sessionsLock);
    auto it = g_sessions.find(reinterpret_cast<uintptr_t>(user));
    if (it != g_sessions.end())
        it->second->OnStreamData(handle, dataType, data, length);
}

void CRealSession::OnStreamData(int, int dataType, const unsigned char* data, int length)
{
    const int window = m_decodeWindow.load();
    CDecodeChannel* channel = Channel(window);
    if (!channel || !data || length <= 0)
        return;
    channel->InputData(0, data, length, dataType, 0, 0, false);
    m_lastData.store(Now(), std::memory_order_relaxed);
    int width = 0;
    int height = 0;
    if (!channel->GetPictureSize(0, &width, &height) || width <= 0 || height <= 0)
        return;
    m_hasPicture.store(true);
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    // The spare channel is no window of the caller's.
    if (window == kSpareWindow)
        return;
    if (IEventSink* hub = m_parts.events.Get())
        hub->RaiseEvent(PELK_EVENT_PICTURE_SIZE, window, width, height, 0, 0, 0);
}

// ---- channel work

bool CRealSession::CapturePicture(const QString& path)
{
    CDecodeChannel* channel = DecodeChannel();
    if (!channel || path.isEmpty())
        return false;
    QString folder = path;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int cut = static_cast<int>(folder.lastIndexOf(QLatin1Char('/')));
    folder = cut > 0 ? folder.left(cut) : QString();
    const bool madeFolder = !folder.isEmpty() && !QFileInfo::exists(folder);
    if (madeFolder)
        MakeFolder(folder);
    if (channel->CapturePicture(0, QFile::encodeName(path).constData()))
        return true;
    // A channel folder made for this picture alone is not left behind empty.
    if (madeFolder)
        QDir().rmdir(folder);
    return false;
}

int CRealSession::OpenSound()
{
    CDecodeChannel* channel = DecodeChannel();
    if (!channel)
        return PELK_ERR_WINDOW_NOT_PLAYING;
    // Either way the sound would be silence behind a switch that claims to play it.
    if (m_audioUnplayable) {
        m_soundOn = false;
        return PELK_ERR_AUDIO_FORMAT;
    }
    m_soundOn = channel->OpenSound();
    return m_soundOn ? 0 : PELK_ERR_NO_AUDIO_OUTPUT;
}

bool CRealSession::CloseSound()
{
    CDecodeChannel* channel = DecodeChannel();
    if (!channel)
        return false;
    const bool closed = channel->CloseSound(0);
    m_soundOn = !closed;
    return closed;
}

bool CRealSession::SetColor(int brightness, int contrast, int saturation, int hue)
{
    CDecodeChannel* channel = DecodeChannel();
    return channel && channel->SetColor(0, brightness, contrast, saturation, hue);
}

bool CRealSession::SetVolume(int volume)
{
    CDecodeChannel* channel = DecodeChannel();
    if (!channel)
        return false;
    return channel->SetVolume(0, VolumeToChannel(volume));
}

bool CRealSession::GetVolume(int& volume)
{
    CDecodeChannel* channel = DecodeChannel();
    if (!channel)
        return false;
    volume = VolumeFromChannel(channel->GetVolume());
    return true;
}

void CRealSession::NotifyWindow(uint64_t wnd, int value1, int value2)
{
    if (CDecodeChannel* channel = DecodeChannel())
        channel->NotifyWindow(wnd, value1, value2);
}

void CRealSession::DisplayRegion(uint64_t, int64_t leftTop, int64_t rightBottom, int value1, int value2, bool enable)
{
    if (CDecodeChannel* channel = DecodeChannel())
        channel->DisplayRegion(0, leftTop, rightBottom, value1, value2, enable ? 1 : 0);
}

bool CRealSession::SetRenderStatus(uint8_t status)
{
    CDecodeChannel* channel = DecodeChannel();
    return channel && channel->SetRenderStatus(status, 0);
}

// ---- local recordings

QString CRealSession::WindowFolder(const QString& folder) const
{
    QString path = QStringLiteral("%1/%2").arg(folder).arg(m_window + 1);
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    return path;
}

QString CRealSession::RecordFolderRefusal(const QString& folder) const
{
    const QByteArray target = QFile::encodeName(WindowFolder(folder));
    struct stat info = {};
    if (::lstat(target.constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("it is a link");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("it is no folder");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("it is another user's");
    if (::access(target.constData(), W_OK | X_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

QString CRealSession::NewFileName(const QString& folder, const QString& extension)
{
    const QString format = QStringLiteral("yyyyMMddhhmmsszzz");
    QDateTime when = QDateTime::currentDateTime();
    // After the last name, also when the clock was set back.
    const QDateTime last = QDateTime::fromString(m_lastFileStem, format);
    if (last.isValid() && when <= last)
        when = last.addMSecs(1);
    for (;;) {
        const QString stem = when.toString(format);
        // An H.265 recording renames its AVI file, so neither spelling may be taken.
        if (!QFileInfo::exists(folder + QLatin1Char('/') + stem + extension)
            && !QFileInfo::exists(folder + QLatin1Char('/') + stem + QStringLiteral(".h265"))) {
            m_lastFileStem = stem;
            return stem + extension;
        }
        when = when.addMSecs(1);
    }
}

QString CRealSession::FilePath(const RecordFile& file) const
{
    return WindowFolder(file.folder) + QLatin1Char('/') + file.fileName;
}

void CRealSession::NoteOpened(const QString& path, int type, int provider, int64_t start) const
{
    // The tag lets the next run's recovery index the file under its camera should this run be
    // cut off; the note lists it in this run's searches while it is written.
    record_file_tag::Write(path, {m_deviceId, m_channel, type, provider});
    RecordFileItem item;
    item.DevID = static_cast<uint32_t>(m_deviceId);
    item.Channel = static_cast<uint8_t>(m_channel);
    item.Wnd = static_cast<uint8_t>(m_window);
    item.Type = static_cast<uint8_t>(type);
    item.StartTime = static_cast<int32_t>(start);
    item.EndTime = item.StartTime;
    item.Provider = provider;
    CopyTextBounded(path, item.FilePath);
    open_record_files::Opened(item);
}

void CRealSession::RaiseRecordEvent(Pelk_Event event, int result) const
{
    if (IEventSink* hub = m_parts.events.Get())
        hub->RaiseEvent(event, m_deviceId, m_channel, m_window, result, 0, 0);
}

bool CRealSession::StartDataRecord(int value, const QString& folder)
{
    m_dataRecord.folder = folder;
    const QString target = WindowFolder(folder);
    if (!record_disk::MakeRecordPath(folder))
        return false;
    MakeRecordFolder(target);
    Pelk_DeviceInfo device;
    CDecodeChannel* channel = DecodeChannel();
    if (!DeviceOf(device) || !channel)
        return false;
    const QString name = NewFileName(target, QStringLiteral(".avi"));
    MakeRecordFile(target + QLatin1Char('/') + name);
    m_dataRecord.on =
        channel->StartDataRecord(0, QFile::encodeName(target + QLatin1Char('/') + name).constData(), value);
    if (!m_dataRecord.on)
        DropUnstartedFile(target + QLatin1Char('/') + name);
    if (m_dataRecord.on) {
        m_dataRecord.fileName = name;
        m_dataRecord.start = Now();
        NoteOpened(target + QLatin1Char('/') + name, record_file_tag::kManualRecordType, device.Vendor,
                   m_dataRecord.start);
    }
    return m_dataRecord.on;
}

int64_t CRealSession::EndOfPictures(int64_t start) const
{
    return std::clamp(m_lastData.load(std::memory_order_relaxed), start, std::max(Now(), start));
}

int CRealSession::DataRecordFailure() const
{
    CDecodeChannel* channel = DecodeChannel();
    return m_dataRecord.on && channel ? channel->DataRecordFailure() : 0;
}

int CRealSession::RecordError() const
{
    CDecodeChannel* channel = DecodeChannel();
    return m_ownRecord.on && channel ? channel->RecordError() : 0;
}

void CRealSession::StopDataRecord()
{
    m_dataRecord.on = false;
    m_dataRecord.stop = EndOfPictures(m_dataRecord.start);
    if (CDecodeChannel* channel = DecodeChannel())
        channel->StopDataRecord(0);
}

bool CRealSession::StartRecord(const QString& folder)
{
    m_ownRecord.folder = folder;
    const QString target = WindowFolder(folder);
    if (!record_disk::MakeRecordPath(folder))
        return false;
    MakeRecordFolder(target);
    Pelk_DeviceInfo device;
    if (!DeviceOf(device))
        return false;
    // Streams in the maker's private framing are parsed into AVI from a key frame by the
    // channel; others (an ONVIF camera's) stay raw.
    const Pelk_VendorAbilities* vendor = Pelk_VendorOf(device.Vendor);
    const bool privateFraming = vendor && vendor->recordFraming == Pelk_RecordFraming::Avi;
    const QString name = NewFileName(target, privateFraming ? QStringLiteral(".avi") : QStringLiteral(".h264"));
    bool result = false;
    if (CDecodeChannel* channel = DecodeChannel()) {
        result = channel->IsRecording() != 0;
        if (!result) {
            MakeRecordFile(target + QLatin1Char('/') + name);
            result = channel->StartRecord(0, QFile::encodeName(target + QLatin1Char('/') + name).constData());
            if (!result)
                DropUnstartedFile(target + QLatin1Char('/') + name);
            if (result) {
                m_ownRecord.fileName = name;
                m_ownRecord.start = Now();
                NoteOpened(target + QLatin1Char('/') + name, record_file_tag::kPlanRecordType, device.Vendor,
                           m_ownRecord.start);
            }
        }
    }
    if (result != m_ownRecord.on)
        RaiseRecordEvent(PELK_EVENT_LOCAL_RECORD_STARTED, result ? 1 : 0);
    m_ownRecord.on = result;
    return result;
}

bool CRealSession::StopRecord()
{
    m_ownRecord.on = false;
    m_ownRecord.stop = EndOfPictures(m_ownRecord.start);
    CDecodeChannel* channel = DecodeChannel();
    if (!channel)
        return false;
    bool wasH265 = false;
    const bool closed = channel->StopRecord(0, &wasH265);
    // The channel renamed an H.265 stream's file (".avi" or ".h264" to ".h265").
    const int dot = m_ownRecord.fileName.lastIndexOf(QLatin1Char('.'));
    if (closed && wasH265 && dot >= 0)
        m_ownRecord.fileName = m_ownRecord.fileName.left(dot + 1) + QStringLiteral("h265");
    if (closed)
        RaiseRecordEvent(PELK_EVENT_LOCAL_RECORD_STOPPED, 1);
    return closed;
}

int CRealSession::IsRecording()
{
    CDecodeChannel* channel = DecodeChannel();
    if (!channel)
        return 0;
    const int recording = channel->IsRecording();
    m_ownRecord.on = recording != 0;
    return recording;
}
