/*
 * Keeps log entries in memory and answers a client's log search from them in fixed-size binary
 * records. Generating entries or loading a file replaces the whole list, while a single added line
 * goes to its end. A search walks the list in stored order, without sorting by time, and filters
 * by group and time span. Each match carries its index in the whole list, so a client can go on
 * from the index after the last one it received.
 */
#include "CSimDeviceLog.h"

#include "CWireReader.h"
#include "CWireWriter.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kPageEntries = 128;
// Type 24 bytes, user 32, data 64, 4 bytes left zero, the time as eight 32-bit words, and a 32-bit
// position: 24 + 32 + 64 + 4 + 32 + 4 = 160.
constexpr size_t kEntrySize = 160;
constexpr int kMaxLines = 100000;

// Every entry type with a sample user and data text, and its group.
struct Sample {
    const char* type;
    int group;
    const char* data;
};
const Sample kSamples[] = {
    // clang-format off
    {"ShutDown", 1, "Normal[0]"},          {"TimeChanged", 1, ""},
    {"ModifyTime", 1, ""},                 {"RecoverTime", 1, ""},
    {"NTP", 1, "pool.ntp.org"},            {"ClearLog", 1, "ClearAll"},
    {"Reboot", 1, "ByUser"},               {"Upgrade", 1, "%s upgraded the firmware"},
    {"Update", 1, ""},                     {"SetTime", 1, "%s set the clock"},
    {"NatServer", 1, "Update host ip 10.0.0.1"}, {"SaveSystemState", 1, "%s saved"},
    {"SaveConfig", 2, "Record:Channel 1"}, {"SetDriverType", 3, "Disk 1,ReadWrite"},
    {"ClearDriver", 3, ""},                {"DiskOver", 3, ""},
    {"DiskChanged", 3, ""},                {"StorageDeviceError", 3, ""},
    {"EventStart", 4, "MotionDetect,1"},   {"EventStop", 4, "MotionDetect,1"},
    {"EventLatch", 4, "LocalAlarm,2"},     {"Record", 5, "Manual,Channel 1"},
    {"LogIn", 6, "admin,192.168.1.5"},     {"LogOut", 6, "admin,192.168.1.5"},
    {"AccountRestore", 6, ""},             {"AddUser", 6, "admin,guest"},
    {"ModifyUser", 6, "admin,guest"},      {"DeleteUser", 6, "admin,guest"},
    {"ModifyPassword", 6, "admin,guest"},  {"AddGroup", 6, "admin,night"},
    {"DeleteGroup", 6, "admin,night"},     {"ModifyGroup", 6, "admin,night"},
    {"FileAccessError", 7, "Read failed"}, {"FileSearch", 7, "2026-03-14 10:00:00, 1, A"},
    {"FileAccess", 7, "Download,Channel 1"}, {"Heartbeat", 8, "SimDevice,alive"},
    // clang-format on
};

int GroupOf(const QByteArray& type)
{
    for (const Sample& sample : kSamples)
        if (type == sample.type)
            return sample.group;
    // Types outside the table, which a loaded file may hold, fall into group 8.
    return 8;
}

// Consumes all eight words so that the next read starts at the right offset. Words 3 and 7 are
// ignored. An impossible date, such as all zeros, gives an invalid time, which the search treats
// as an open end of the span.
QDateTime ReadTime(quoril::wire::CWireReader& reader)
{
    int32_t w[8];
    for (int32_t& word : w)
        word = reader.I32();
    const QDateTime when(QDate(w[0], w[1], w[2]), QTime(w[4], w[5], w[6]));
    return when;
}

// Writes no terminator itself, so the target must be zeroed beforehand. A 30-byte type in the
// 24-byte field keeps 23 bytes and the zero after them.
void PutText(unsigned char* at, size_t field, const QByteArray& text)
{
    std::memcpy(at, text.constData(), std::min(field - 1, static_cast<size_t>(text.size())));
}

} // namespace

void CSimDeviceLog::Generate(int count, const QDateTime& first)
{
    m_entries.clear();
    const int samples = static_cast<int>(sizeof kSamples / sizeof kSamples[0]);
    for (int i = 0; i < count; ++i) {
        const Sample& sample = kSamples[i % samples];
        // With 36 samples, entry 36 is ShutDown again, 36 minutes after `first`. The data text is
        // stored as it stands, a %s included.
        m_entries.append({sample.type, "admin", sample.data, first.addSecs(60LL * i)});
    }
}

bool CSimDeviceLog::Load(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("--device-log %1: %2").arg(path, file.errorString());
        return false;
    }
    // Cleared only once the file is open, so a failed open keeps the old entries. A bad line ends
    // the load with the entries before it already in the list.
    m_entries.clear();
    int number = 0;
    while (!file.atEnd() && number < kMaxLines) {
        const QString line = QString::fromUtf8(file.readLine(1024)).trimmed();
        // Counted before the test for blank lines, so these count in the reported number and
        // towards kMaxLines.
        ++number;
        if (line.isEmpty())
            continue;
        if (!Add(line)) {
            error = QStringLiteral("--device-log %1: line %2 is no entry").arg(path).arg(number);
            return false;
        }
    }
    return true;
}

bool CSimDeviceLog::Add(const QString& line)
{
    const QStringList parts = line.split(QLatin1Char('|'));
    // Needs exactly three bars, so no field can contain one. User and data may be empty, the type
    // may not.
    if (parts.size() != 4 || parts[0].isEmpty())
        return false;
    const QDateTime time = QDateTime::fromString(parts[3].trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!time.isValid())
        return false;
    m_entries.append({parts[0].toUtf8(), parts[1].toUtf8(), parts[2].toUtf8(), time});
    return true;
}

quoril::wire::Bytes CSimDeviceLog::Page(const quoril::wire::Bytes& query) const
{
    quoril::wire::CWireReader reader(query);
    const int type = reader.I32();
    const int start = std::max(0, reader.I32());
    const QDateTime begin = ReadTime(reader);
    const QDateTime end = ReadTime(reader);
    std::vector<unsigned char> entries;
    int count = 0;
    // The limit counts matches, not entries looked at. With 300 entries and no filter, starts 0,
    // 128 and 256 return 128, 128 and 44 entries; a start past the end returns none.
    for (int position = start; position < m_entries.size() && count < kPageEntries; ++position) {
        const Entry& e = m_entries[position];
        if ((type != 0 && GroupOf(e.type) != type) || (begin.isValid() && e.time < begin)
            || (end.isValid() && e.time > end))
            continue;
        unsigned char entry[kEntrySize] = {};
        PutText(entry, 24, e.type);
        PutText(entry + 24, 32, e.user);
        PutText(entry + 56, 64, e.data);
        // Qt counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0 and leaves the
        // other days alone.
        const int32_t when[8] = {
            e.time.date().year(), e.time.date().month(),  e.time.date().day(),    e.time.date().dayOfWeek() % 7,
            e.time.time().hour(), e.time.time().minute(), e.time.time().second(), 0};
        std::memcpy(entry + 124, when, sizeof when);
        std::memcpy(entry + 156, &position, 4);
        entries.insert(entries.end(), entry, entry + kEntrySize);
        ++count;
    }
    quoril::wire::CWireWriter page;
    page.U32(static_cast<uint32_t>(count));
    if (!entries.empty())
        page.Raw(entries.data(), entries.size());
    return page.Take();
}
