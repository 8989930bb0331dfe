/*
 * Translates the connection interface into dhnetsdk calls, turning times, record types, sizes and
 * return codes into the forms each side uses. Constructing the object starts the SDK and
 * destroying it shuts the SDK down, so the handles given out are of use only in between.
 * ConnectDevice yields the login handle that streams, searches, playback and downloads then take.
 * A search gives each file a name that DownLoadByRecordFile later parses back into the SDK's
 * record, while playback needs only the item's times. Lost connections come in through
 * OnDisconnect and go on to the callback kept in m_callbacks.
 */
#include "devices/CDHConnect.h"

#include "devices/DeviceAddress.h"
#include "devices/DeviceSdkError.h"

#include "base/util/TextUtils.h"
#include "base/util/TimeUtils.h"
#include "storage/RecordFileItem.h"

#include "dhnetsdk.h"

#include <QDate>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kDhConnectWaitMs = 5000;
constexpr int kConnectTries = 2;
constexpr int kSearchWaitMs = 5000;
constexpr int kLastPtzCommand = 13;
constexpr int kCloudLogin = 2;

// ParseRecordName reads this same layout, so the two must change together. Channel 2 on 2024-03-05
// from 10:00:00 to 10:30:00 with the values 1, 2a, 0, 0, 0 becomes
// /idea0/2024-03-05/002/10.00.00-10.30.00[1 2a][0 0][0].h264.
const char* const kRecordNameFormat = "/idea0/%04d-%02d-%02d/%03d/%02d.%02d.%02d-%02d.%02d.%02d[%x %x][%x %x][%x].h264";

// The library's record type (1 alarm, 2 motion, 3 regular, 4 manual) of a file's SDK type.
int32_t RecordTypeOf(uint8_t dhType)
{
    switch (dhType) {
    case DH_RECORD_ALARM:
        return 1;
    case DH_RECORD_MOTION:
        return 2;
    case DH_RECORD_MANUAL:
        return 4;
    // Types not listed above count as regular recordings too.
    default:
        return 3;
    }
}

// Local calendar time of a count of seconds since 1970. A tm counts years from 1900 and months
// from 0, hence the two offsets. A time that cannot be converted gives all zeros.
DhTime ToDhTime(int64_t seconds)
{
    std::tm t{};
    if (!LocalTime(seconds, &t))
        return DhTime{};
    return DhTime{static_cast<uint32_t>(t.tm_year + 1900), static_cast<uint32_t>(t.tm_mon + 1),
                  static_cast<uint32_t>(t.tm_mday),        static_cast<uint32_t>(t.tm_hour),
                  static_cast<uint32_t>(t.tm_min),         static_cast<uint32_t>(t.tm_sec)};
}

DhTime Now()
{
    return ToDhTime(static_cast<int64_t>(std::time(nullptr)));
}

// Seconds since 1970 of a local time; -1 when it is not one.
int64_t Seconds(const DhTime& time)
{
    std::tm t{};
    t.tm_year = static_cast<int>(time.year) - 1900;
    t.tm_mon = static_cast<int>(time.month) - 1;
    t.tm_mday = static_cast<int>(time.day);
    t.tm_hour = static_cast<int>(time.hour);
    t.tm_min = static_cast<int>(time.minute);
    t.tm_sec = static_cast<int>(time.second);
    // -1 leaves it to the conversion to decide whether summer time applies on that date.
    t.tm_isdst = -1;
    return MakeTime(&t);
}

// Fills year, month, day, weekday, hour, minute, second and a closing 0. Qt numbers Monday 1 to
// Sunday 7, and the remainder by 7 makes Sunday 0: Tuesday 2024-03-05 gives 2. An invalid date
// gets weekday 0.
void ToEntryTime(const DhTime& time, int32_t (&out)[8])
{
    const QDate date(static_cast<int>(time.year), static_cast<int>(time.month), static_cast<int>(time.day));
    out[0] = static_cast<int32_t>(time.year);
    out[1] = static_cast<int32_t>(time.month);
    out[2] = static_cast<int32_t>(time.day);
    out[3] = date.isValid() ? date.dayOfWeek() % 7 : 0;
    out[4] = static_cast<int32_t>(time.hour);
    out[5] = static_cast<int32_t>(time.minute);
    out[6] = static_cast<int32_t>(time.second);
    out[7] = 0;
}

bool ValidClock(int hour, int minute, int second)
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

} // namespace

CDHConnect::CDHConnect()
{
    // The SDK hands this object back to OnDisconnect as its user pointer.
    DH_Init(&CDHConnect::OnDisconnect, this);
    DH_SetAutoReconnect(nullptr, nullptr);
}

CDHConnect::~CDHConnect()
{
    // This runs before the members are destroyed, so m_callbacks still exists while the SDK shuts
    // down.
    DH_Cleanup();
}

void CDHConnect::RecordName(const DhRecordFile& file, char (&name)[108])
{
    // Eight hex digits for drive and cluster and two for each of the other three values make 74
    // characters with a four-digit year and three-digit channel, so such a name fits uncut.
    std::snprintf(name, sizeof name, kRecordNameFormat, file.begin.year, file.begin.month, file.begin.day, file.channel,
                  file.begin.hour, file.begin.minute, file.begin.second, file.end.hour, file.end.minute,
                  file.end.second, file.driveNo, file.startCluster, file.recordType, file.importantRecId, file.hint);
}

bool CDHConnect::ParseRecordName(const char* name, std::size_t length, DhRecordFile& out)
{
    if (!name)
        return false;
    // The name need not be terminated in its field.
    const std::string text(name, strnlen(name, length));
    int year, month, day, channel, h1, m1, s1, h2, m2, s2;
    unsigned drive, cluster, type, important, hint;
    char tail = 0;
    const int fields = std::sscanf(
        text.c_str(), "/idea0/%4d-%2d-%2d/%3d/%2d.%2d.%2d-%2d.%2d.%2d[%x %x][%x %x][%x].h264%c", &year, &month, &day,
        &channel, &h1, &m1, &s1, &h2, &m2, &s2, &drive, &cluster, &type, &important, &hint, &tail);
    // The final %c catches a character after the extension and makes the count 16, so a longer
    // name is refused just like one with fields missing.
    if (fields != 15)
        return false;
    const QDate begin(year, month, day);
    // The signed fields can be read as negative numbers, and the last three values must fit the
    // single bytes they are stored in below.
    if (!begin.isValid() || channel < 0 || !ValidClock(h1, m1, s1) || !ValidClock(h2, m2, s2) || type > 0xff
        || important > 0xff || hint > 0xff)
        return false;
    // A file that runs past midnight ends on the next day.
    const bool nextDay = h2 * 3600 + m2 * 60 + s2 < h1 * 3600 + m1 * 60 + s1;
    // From 23:50:00 to 00:10:00 compares 600 with 85800 seconds, so the end moves to the next day.
    // Equal times stay on the same day.
    const QDate end = nextDay ? begin.addDays(1) : begin;
    DhRecordFile file;
    // The name holds no size, so it stays 0 here; DownLoadByRecordFile fills it in.
    std::memset(&file, 0, sizeof file);
    file.channel = static_cast<uint32_t>(channel);
    file.begin = DhTime{static_cast<uint32_t>(year), static_cast<uint32_t>(month), static_cast<uint32_t>(day),
                        static_cast<uint32_t>(h1),   static_cast<uint32_t>(m1),    static_cast<uint32_t>(s1)};
    file.end =
        DhTime{static_cast<uint32_t>(end.year()), static_cast<uint32_t>(end.month()), static_cast<uint32_t>(end.day()),
               static_cast<uint32_t>(h2),         static_cast<uint32_t>(m2),          static_cast<uint32_t>(s2)};
    file.driveNo = drive;
    file.startCluster = cluster;
    file.recordType = static_cast<uint8_t>(type);
    file.importantRecId = static_cast<uint8_t>(important);
    file.hint = static_cast<uint8_t>(hint);
    out = file;
    return true;
}

// Returns the login handle, 0 when the address cannot be resolved, or the code of the failure. The
// time limits are set first so that they are in place for the login below.
int CDHConnect::ConnectDevice(Pelk_DeviceInfo& in, Pelk_DeviceInfo& out)
{
    DH_SetConnectTime(kDhConnectWaitMs, kConnectTries);
    DhNetParam param;
    std::memset(&param, 0, sizeof param);
    param.waitMs = 8000;
    param.connectMs = 3000;
    param.connectTries = 3;
    param.subConnectSpaceMs = 100;
    DH_SetNetworkParam(&param);
    DhDeviceInfo info;
    std::memset(&info, 0, sizeof info);
    // This login type is refused before an address is resolved or the device contacted; only the
    // mode is noted in the caller's record.
    if (in.LoginType == kCloudLogin) {
        in.connectMode = kCloudLogin;
        return PELK_ERR_NOT_SUPPORTED;
    }
    if (!ResolveDeviceAddress(in))
        return 0;
    int error = 0;
    const int handle = DH_Login(in.Address, static_cast<uint16_t>(in.Port), in.UserName, in.Password, &info, &error);
    if (handle <= 0) {
        // A failure never reads as a login, whatever the SDK left as its last error.
        const int result = MapDeviceSdkFailure(DH_GetLastError(), DEVICE_SDK_DH);
        out.loginResult = result;
        return result;
    }
    out.loginResult = 1;
    out.DigitalChan = 0;
    out.AnalogChan = info.analogChannels;
    out.AlarmChan = info.alarmOutputs;
    // A device with exactly one analog channel counts as a camera.
    out.DeviceType = info.analogChannels == 1 ? kCameraType : 0;
    const DhTime now = Now();
    // The result is not looked at: a device that refuses the clock stays logged in.
    DH_SetDeviceTime(handle, &now);
    return handle;
}

bool CDHConnect::DisconnectDevice(int loginHandle)
{
    return DH_Logout(loginHandle) != 0;
}

// The lock covers both the start and the attaching of the data callback, so two starts never
// interleave. Streams other than 0 and 1 use the general play type. Only a handle of 0 counts as
// failure here, whereas a login also fails on negative values.
int CDHConnect::ConnectChanel(int loginHandle, int channel, int stream, void*, StreamDataCallback callback, void* user)
{
    QMutexLocker lock(&m_streamMutex);
    const int kind = stream == 0 ? DH_PLAY_MAIN_STREAM : stream == 1 ? DH_PLAY_SUB_STREAM : DH_PLAY_MAIN;
    const int handle = DH_RealPlay(loginHandle, channel, 0, kind);
    if (handle == 0) {
        std::printf("dh real play of channel %d failed: %d\n", channel, DH_GetLastError());
        return 0;
    }
    // The callback can be attached only once the stream has a handle. The entry is kept only if
    // the SDK accepted it, and DisconnectChanel removes it.
    if (DH_SetRealDataCallback(handle, callback, user))
        SetHandleCallback(handle, StreamCallbackEntry{callback, user});
    return handle;
}

bool CDHConnect::DisconnectChanel(int streamHandle, int, int)
{
    const bool stopped = DH_StopRealPlay(streamHandle) != 0;
    // The entry goes even when the SDK reports that the stop failed.
    RemoveHandleCallback(streamHandle);
    return stopped;
}

bool CDHConnect::MakeKeyFrame(int loginHandle, int channel, int stream)
{
    return DH_MakeKeyFrame(loginHandle, channel, stream) != 0;
}

// Only value1 and the stop flag reach the SDK; the raw data and the last flag are not used.
bool CDHConnect::PTZControl(int loginHandle, int command, int channel, const PtzParams& params, const void*, int, bool)
{
    if (command < 0 || command > kLastPtzCommand)
        return false;
    return DH_PtzControl(loginHandle, channel, command, params.value1, params.stop) != 0;
}

// Returns 1 on every path; the results go through the callback, one call per round. A count of -1
// means the query failed and 0 that nothing was found, both sent only if no files were reported
// before. A later failure or empty round ends the search silently.
int CDHConnect::FindRecordFile(const RecordSearchRequest& request, RecordSearchCallback callback, void* user)
{
    if (!callback)
        return 1;
    // At least 1 keeps the buffers from being empty, at most 1024 bounds their memory: 0 becomes 1
    // and 5000 becomes 1024.
    const int perRound = std::clamp(request.filesPerRound, 1, kMaxFilesPerRound);
    std::vector<DhRecordFile> files(static_cast<std::size_t>(perRound));
    std::vector<RecordFileEntry> entries(static_cast<std::size_t>(perRound));
    int64_t begin = request.begin;
    const DhTime end = ToDhTime(request.end);
    bool reported = false;
    // A full round may leave files behind: the next round starts where its last file ended,
    // until a round comes back short or the start stops moving.
    for (int round = 0; round < kMaxSearchRounds && begin < request.end; ++round) {
        const DhTime from = ToDhTime(begin);
        int found = 0;
        const int ok = DH_QueryRecordFile(request.loginHandle, request.channel, request.fileType, &from, &end, nullptr,
                                          files.data(), perRound * static_cast<int>(sizeof(DhRecordFile)), &found,
                                          kSearchWaitMs, 0);
        if (!ok) {
            if (!reported)
                callback(request.loginHandle, nullptr, -1, user);
            break;
        }
        // The SDK's count is held to the buffer's size, since it indexes both vectors below.
        found = std::clamp(found, 0, perRound);
        if (found == 0) {
            if (!reported)
                callback(request.loginHandle, nullptr, 0, user);
            break;
        }
        for (int i = 0; i < found; ++i) {
            const DhRecordFile& file = files[static_cast<std::size_t>(i)];
            RecordFileEntry& entry = entries[static_cast<std::size_t>(i)];
            // The entries are reused from round to round, so each one is cleared before it is
            // filled.
            entry = RecordFileEntry();
            entry.channel = static_cast<int32_t>(file.channel);
            entry.size = KilobytesOfDeviceSize(file.size);
            entry.recordType = RecordTypeOf(file.recordType);
            RecordName(file, entry.fileName);
            ToEntryTime(file.begin, entry.begin);
            ToEntryTime(file.end, entry.end);
        }
        // The next round overwrites these entries, so the callback has to take what it needs
        // before it returns.
        callback(request.loginHandle, entries.data(), found, user);
        reported = true;
        if (found < perRound)
            break;
        const int64_t next = Seconds(files[static_cast<std::size_t>(found - 1)].end);
        // This also stops the search when the end time is invalid, because Seconds then gives -1,
        // which is below any start from 1970 on.
        if (next <= begin)
            break;
        begin = next;
    }
    return 1;
}

int CDHConnect::PlayBackByRecordFile(int loginHandle, int channel, const RecordFileItem* item,
                                     PositionCallback onPosition, StreamDataCallback onData, void* user, void*)
{
    if (!item)
        return 0;
    // Playback goes by the item's time span, not by its file name, and both callbacks get the same
    // user pointer.
    const DhTime begin = ToDhTime(item->StartTime);
    const DhTime end = ToDhTime(item->EndTime);
    return DH_PlayBackByTime(loginHandle, channel, &begin, &end, nullptr, onPosition, user, onData, user);
}

// The channel comes from the parsed name, not from the parameter. A name that RecordName did not
// shape fails to parse and gives 0, as do a null item and a null path.
int CDHConnect::DownLoadByRecordFile(int loginHandle, int, const RecordFileItem* item, const char* localPath,
                                     PositionCallback onPosition, void* user)
{
    if (!item || !localPath)
        return 0;
    DhRecordFile file;
    if (!ParseRecordName(item->FilePath, sizeof item->FilePath, file))
        return 0;
    // The size comes from the item, in kilobytes. The SDK's field has 32 bits, so anything above
    // 4294967295 bytes is held at that value instead of wrapping round.
    file.size = static_cast<uint32_t>(std::min<int64_t>(DeviceBytesOfKilobytes(item->FileSize), UINT32_MAX));
    return DH_DownloadByRecordFile(loginHandle, &file, localPath, onPosition, user);
}

bool CDHConnect::PausePlayBack(int playHandle, int, int, bool pause)
{
    return DH_PausePlayBack(playHandle, pause ? 1 : 0) != 0;
}

bool CDHConnect::StopPlayBack(int playHandle, int, int)
{
    // 0 is what a failed start returns, so it is never passed on to the SDK.
    return playHandle != 0 && DH_StopPlayBack(playHandle) != 0;
}

bool CDHConnect::StopDownLoad(int downloadHandle, int, int)
{
    return downloadHandle != 0 && DH_StopDownload(downloadHandle) != 0;
}

bool CDHConnect::SeekPlayBack(int playHandle, int value1, int value2, int, int)
{
    // A negative value1 becomes 0, while value2 keeps its bits: -1 arrives as 4294967295.
    return DH_SeekPlayBack(playHandle, static_cast<uint32_t>(std::max(value1, 0)), static_cast<uint32_t>(value2)) != 0;
}

// On entry count holds how many devices are wanted, on success how many were filled in; when false
// is returned it is unchanged.
bool CDHConnect::SearchDevice(Pelk_LanDeviceInfo* out, int capacity, int* count, int waitMs)
{
    if (!out || !count || capacity <= 0 || *count <= 0)
        return false;
    // Room for 50 with 100 wanted asks for 50, and no search asks for more than 1024.
    const int wanted = std::min({capacity, *count, kMaxLanRecords});
    std::vector<DhLanRecord> records(static_cast<std::size_t>(wanted));
    int returned = 0;
    if (!DH_SearchDevices(reinterpret_cast<char*>(records.data()), wanted * static_cast<int>(sizeof(DhLanRecord)),
                          &returned, waitMs, 0)
        || returned <= 0)
        return false;
    // The SDK answers in bytes; dividing gives whole records and drops a partial one at the end.
    const int received = std::min(returned / static_cast<int>(sizeof(DhLanRecord)), wanted);
    int filled = 0;
    for (int i = 0; i < received && filled < wanted; ++i) {
        const DhLanRecord& record = records[static_cast<std::size_t>(i)];
        // Five characters cannot be an IPv4 address: a broken answer.
        if (strnlen(record.address, sizeof record.address) <= 5)
            continue;
        Pelk_LanDeviceInfo& device = out[filled++];
        device = Pelk_LanDeviceInfo();
        device.vendor = PELK_VENDOR_DHNET;
        device.adapterValue = 0;
        // The text fields need not be terminated, so each length is measured within its field.
        CopyTextBounded(record.address, strnlen(record.address, sizeof record.address), device.ipAddress,
                        static_cast<int>(sizeof device.ipAddress));
        device.port = record.port;
        CopyTextBounded(record.mask, strnlen(record.mask, sizeof record.mask), device.subnetMask,
                        static_cast<int>(sizeof device.subnetMask));
        CopyTextBounded(record.gateway, strnlen(record.gateway, sizeof record.gateway), device.gateway,
                        static_cast<int>(sizeof device.gateway));
        const std::size_t macLength = strnlen(record.mac, sizeof record.mac);
        CopyTextBounded(record.mac, macLength, device.mac, static_cast<int>(sizeof device.mac));
        // The MAC address also serves as the serial number.
        CopyTextBounded(record.mac, macLength, device.serialNumber, 40);
    }
    *count = std::min(received, filled);
    // Skipped records are not counted, so the result can be true with a count of 0.
    return true;
}

int CDHConnect::SyncDeviceTime(int loginHandle)
{
    const DhTime now = Now();
    return DH_SetDeviceTime(loginHandle, &now) != 0 ? 1 : 0;
}

bool CDHConnect::SetAlarmListen(int loginHandle, bool on)
{
    return (on ? DH_StartListen(loginHandle) : DH_StopListen(loginHandle)) != 0;
}

int CDHConnect::RebootDevice(int loginHandle)
{
    return DH_RebootDevice(loginHandle) != 0 ? 1 : 0;
}

void CDHConnect::SetMessageCallback(int kind, DeviceMessageCallback onMessage, ConnectionEventCallback onEvent,
                                    void* user)
{
    m_callbacks.Set(kind, onMessage, onEvent, user);
}

// The lost login is passed to the connection event callback, if one is set, on the thread the SDK
// calls from.
void CDHConnect::OnDisconnect(int loginHandle, const char*, int, void* user)
{
    if (user)
        static_cast<CDHConnect*>(user)->m_callbacks.RaiseLost(loginHandle);
}
