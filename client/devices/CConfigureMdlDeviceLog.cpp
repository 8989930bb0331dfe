// The device-log query of the configure module: pages of at most 128 entries fetched from the
// device, kept so the viewer can page back and forth, and the parser that turns a raw entry
// into a record the viewer shows.
#include "devices/CConfigureMdl.h"

#include "base/util/TextUtils.h"
#include "devices/ISocketInterFace.h"

#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// An entry is 160 bytes: type at 0, user at 24, data at 56, the time words from 124 and the
// position in the last four bytes at 156. The field sizes and offsets have to change together, for
// example 24 + 32 = 56 for the data.
constexpr int kTypeField = 24;
constexpr int kUserField = 32;
constexpr int kDataField = 64;
constexpr int kUserOffset = 24;
constexpr int kDataOffset = 56;
constexpr int kTimeOffset = 124;
constexpr int kPositionOffset = 156;
constexpr int kDeviceNameChars = 63;

// ---- parser

// A text field of the entry as the device filled it: read no further than the field, and
// without the first bytes of a character the device's field had no room left for.
std::string Bounded(const char* text, std::size_t field)
{
    // A field filled to its last byte has no terminator, so strnlen stops at the field's size. A
    // null text reads as an empty one.
    return text ? std::string(text, WithoutCutCharacter(text, strnlen(text, field))) : std::string();
}

// The data begins with the whole word: empty or cut-off data names no word.
bool PrefixMatches(const std::string& data, const char* word)
{
    const std::size_t length = std::strlen(word);
    return data.size() >= length && data.compare(0, length, word, length) == 0;
}

// What a rule makes of an entry: name ends up in DeviceName and info in Info. Both start empty, so
// a rule that sets one leaves the other blank.
struct Parsed {
    std::string name;
    std::string info;
};

// Only the first comma splits: "a,b,c" gives the name "a" and the info "b,c". Data without a comma
// is all info.
Parsed SplitAtComma(const std::string& data)
{
    const std::size_t comma = data.find(',');
    if (comma == std::string::npos)
        return {{}, data};
    return {data.substr(0, std::min<std::size_t>(comma, kDeviceNameChars)), data.substr(comma + 1)};
}

std::string AfterComma(const std::string& data)
{
    const std::size_t comma = data.find(',');
    return comma == std::string::npos ? std::string() : data.substr(comma + 1);
}

// The data with its first "%s" replaced by the user text, as plain text.
std::string FillUser(const std::string& data, const std::string& user)
{
    // The search runs over the data once, before the user text goes in, so a "%s" inside the
    // user's own name stays as it is. Data without the mark comes back unchanged.
    std::string out = data;
    const std::size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, user);
    return out;
}

// The position of a word is part of the status that the Event rule returns, so inserting or
// reordering words renumbers the statuses the application receives. The first six words may be
// followed by a suffix, which is kept as info.
const char* const kEventWords[12] = {"LocalAlarm",      "AlarmNet",    "AlarmManual",     "MotionDetect",
                                     "LossDetect",      "BlindDetect", "VideoSplit",      "StorageFailure",
                                     "StorageLowSpace", "NetAbort",    "StorageNotExist", "NetIPConflict"};

enum class Rule {
    Split,
    Fixed,
    Data,
    WithUser,
    ShutDown,
    NatServer,
    SaveConfig,
    SetDriverType,
    Event,
    Record,
    LogIn,
    LogOut,
    FileAccessError,
    FileSearch,
    FileAccess,
};

// One row ties a type word of the device to its group, its status and the way its data is read. A
// Fixed row must have a text, because Apply assigns it to a string without a null check.
struct LogRule {
    const char* type;
    int group;
    int status; // for Event: the type's row a (0, 1, 2)
    Rule rule;
    const char* text; // the Fixed rule's text
};

// Rows are matched on the whole type word and the first match wins. The statuses count from 0
// within each group, so a row is identified by group and status together: TimeChanged and
// ModifyTime show the same text but report 1 and 2.
const LogRule kRules[] = {
    {"ShutDown", PELK_DEVLOG_SYSTEM, 0, Rule::ShutDown, nullptr},
    {"TimeChanged", PELK_DEVLOG_SYSTEM, 1, Rule::Fixed, "TimeChanged"},
    {"ModifyTime", PELK_DEVLOG_SYSTEM, 2, Rule::Fixed, "TimeChanged"},
    {"RecoverTime", PELK_DEVLOG_SYSTEM, 3, Rule::Fixed, "RecoverTime"},
    {"NTP", PELK_DEVLOG_SYSTEM, 4, Rule::Fixed, "ServerError"},
    {"ClearLog", PELK_DEVLOG_SYSTEM, 5, Rule::Data, nullptr},
    {"Reboot", PELK_DEVLOG_SYSTEM, 6, Rule::Data, nullptr},
    {"Upgrade", PELK_DEVLOG_SYSTEM, 7, Rule::WithUser, nullptr},
    {"Update", PELK_DEVLOG_SYSTEM, 8, Rule::Fixed, "UpdateFailed"},
    {"SetTime", PELK_DEVLOG_SYSTEM, 9, Rule::WithUser, nullptr},
    {"NatServer", PELK_DEVLOG_SYSTEM, 10, Rule::NatServer, nullptr},
    {"SaveSystemState", PELK_DEVLOG_SYSTEM, 11, Rule::WithUser, nullptr},
    {"SaveConfig", PELK_DEVLOG_CONFIG, 0, Rule::SaveConfig, nullptr},
    {"SetDriverType", PELK_DEVLOG_STORAGE, 0, Rule::SetDriverType, nullptr},
    {"ClearDriver", PELK_DEVLOG_STORAGE, 1, Rule::Fixed, "ClearDriver"},
    {"DiskOver", PELK_DEVLOG_STORAGE, 2, Rule::Fixed, "DiskOver"},
    {"DiskChanged", PELK_DEVLOG_STORAGE, 3, Rule::Fixed, "DiskChanged"},
    {"StorageDeviceError", PELK_DEVLOG_STORAGE, 4, Rule::Fixed, "StorageDeviceError"},
    {"EventStart", PELK_DEVLOG_ALARM, 0, Rule::Event, nullptr},
    {"EventStop", PELK_DEVLOG_ALARM, 1, Rule::Event, nullptr},
    {"EventLatch", PELK_DEVLOG_ALARM, 2, Rule::Event, nullptr},
    {"Record", PELK_DEVLOG_RECORD, 0, Rule::Record, nullptr},
    {"LogIn", PELK_DEVLOG_ACCOUNT, 0, Rule::LogIn, nullptr},
    {"LogOut", PELK_DEVLOG_ACCOUNT, 1, Rule::LogOut, nullptr},
    {"AccountRestore", PELK_DEVLOG_ACCOUNT, 2, Rule::Fixed, "AccountManual"},
    {"AddUser", PELK_DEVLOG_ACCOUNT, 3, Rule::Split, nullptr},
    {"ModifyUser", PELK_DEVLOG_ACCOUNT, 4, Rule::Split, nullptr},
    {"DeleteUser", PELK_DEVLOG_ACCOUNT, 5, Rule::Split, nullptr},
    {"ModifyPassword", PELK_DEVLOG_ACCOUNT, 6, Rule::Split, nullptr},
    {"AddGroup", PELK_DEVLOG_ACCOUNT, 7, Rule::Split, nullptr},
    {"DeleteGroup", PELK_DEVLOG_ACCOUNT, 8, Rule::Split, nullptr},
    {"ModifyGroup", PELK_DEVLOG_ACCOUNT, 9, Rule::Split, nullptr},
    {"FileAccessError", PELK_DEVLOG_FILE, 0, Rule::FileAccessError, nullptr},
    {"FileSearch", PELK_DEVLOG_FILE, 1, Rule::FileSearch, nullptr},
    {"FileAccess", PELK_DEVLOG_FILE, 2, Rule::FileAccess, nullptr},
};
// Used for a type that matches no row: the entry is still shown, in the group of other entries,
// with its data split at the comma.
const LogRule kOtherRule = {"", PELK_DEVLOG_OTHER, 0, Rule::Split, nullptr};

// Codes without a text of their own give an empty info, never null, so the result can be assigned
// to a string directly.
const char* LoginText(int code)
{
    switch (code) {
    case 203:
    case 205:
        return "Userislocked!";
    case 206:
        return "Ipaddressintheblacklist!";
    case 207:
        return "Userhaslanded!";
    case 208:
        return "LogOut";
    default:
        return "";
    }
}

// Applies the rule; returns the status (which some rules compute).
int Apply(const LogRule& rule, const std::string& data, const std::string& user, Parsed& out)
{
    switch (rule.rule) {
    case Rule::Split:
        out = SplitAtComma(data);
        return rule.status;
    case Rule::Fixed:
        out.info = rule.text;
        return rule.status;
    case Rule::Data:
        out.info = data;
        return rule.status;
    case Rule::WithUser:
        out.info = FillUser(data, user);
        return rule.status;
    case Rule::ShutDown: {
        // With a bracket, the word "Abnormal" anywhere in the data wins; otherwise the text before
        // the bracket is the info, so "Normal[1]" gives "Normal". Without one the data is split
        // like an ordinary entry.
        const std::size_t bracket = data.find('[');
        if (bracket == std::string::npos)
            out = SplitAtComma(data);
        else
            out.info = data.find("Abnormal") != std::string::npos ? "Abnormal" : data.substr(0, bracket);
        return rule.status;
    }
    case Rule::NatServer:
        // Only the name is set, as the matched phrase with "&" in front. Data that starts with
        // none of the three phrases leaves both texts empty.
        for (const char* word : {"Reboot for update host ip", "Update host ip", "Register Status switch"}) {
            if (PrefixMatches(data, word)) {
                out.name = std::string("&") + word;
                break;
            }
        }
        return rule.status;
    case Rule::SaveConfig: {
        const std::size_t colon = data.find(':');
        if (colon == std::string::npos) {
            out.info = data;
        } else {
            out.name = data.substr(0, colon);
            // The colon stays with the info: "Encode:1" gives the name "Encode" and the info ":1".
            out.info = data.substr(colon);
        }
        return rule.status;
    }
    case Rule::SetDriverType: {
        const std::size_t comma = data.find(',');
        if (comma == std::string::npos) {
            out.info = data;
        } else {
            // Here the part after the comma is wanted, in both texts, and the part before it is
            // dropped.
            out.name = data.substr(comma + 1);
            out.info = out.name;
        }
        return rule.status;
    }
    case Rule::Event:
        for (int i = 0; i < 12; ++i) {
            if (PrefixMatches(data, kEventWords[i])) {
                const std::size_t length = std::strlen(kEventWords[i]);
                if (i <= 5 && data.size() > length)
                    out.info = data.substr(length);
                // Each of the three event types has its own block of twelve statuses.
                // "MotionDetect3" of an EventStop is word 3 in block 1, so the status is 3 + 12 *
                // 1 = 15 and the info is "3".
                return i + 12 * rule.status;
            }
        }
        return 0;
    case Rule::Record: {
        // The status is the position of the leading word, not the table's: "Timing,2" gives status
        // 1 and the info "2". Data with none of the words keeps 0.
        int status = 0;
        const char* const words[3] = {"Manual", "Timing", "Close"};
        for (int i = 0; i < 3; ++i) {
            if (PrefixMatches(data, words[i])) {
                status = i;
                break;
            }
        }
        out.info = AfterComma(data);
        return status;
    }
    case Rule::LogIn: {
        const std::size_t comma = data.find(',');
        // The search starts at the first comma itself, so "admin,203" is found at once: the name
        // is "admin", the number is 203 and the info is "Userislocked!". Without a ",2" the entry
        // carries no code to translate and is split as it stands.
        const std::size_t code = comma == std::string::npos ? std::string::npos : data.find(",2", comma);
        if (code == std::string::npos) {
            out = SplitAtComma(data);
            return rule.status;
        }
        out.name = data.substr(0, std::min<std::size_t>(comma, kDeviceNameChars));
        int number = 0;
        // Starts behind the comma and stops at the first character that is no digit. The limit on
        // number ends the loop after six digits at most, so a long run of digits cannot overflow
        // the int.
        for (std::size_t i = code + 1; i < data.size() && data[i] >= '0' && data[i] <= '9' && number < 100000; ++i)
            number = number * 10 + (data[i] - '0');
        out.info = LoginText(number);
        return rule.status;
    }
    case Rule::LogOut:
        out = SplitAtComma(data);
        // Without a comma SplitAtComma has put the whole data into the info; the fixed word
        // replaces it.
        if (data.find(',') == std::string::npos)
            out.info = "LogOut";
        return rule.status;
    case Rule::FileAccessError: {
        // Empty data has no first character to test, so it takes the zero character and ends with
        // an empty info.
        const char first = data.empty() ? '\0' : data[0];
        out.info = first == 'D' ? "DeleteFileFailed"
            : first == 'R'      ? "ReadFileFailed"
            : first == 'W'      ? "IWriteFileFailed"
                                : "";
        return rule.status;
    }
    case Rule::FileSearch: {
        int y, mo, d, h, mi, s, n;
        char kind = 0;
        // All eight values must be read before the last one counts as the kind of search:
        // "2024-05-01 10:20:30, 1, *" gives "SearchAll". Anything shorter or shaped differently is
        // not a search line and is split at the comma instead.
        if (std::sscanf(data.c_str(), "%d-%d-%d %d:%d:%d, %d, %c", &y, &mo, &d, &h, &mi, &s, &n, &kind) == 8) {
            out.info = (kind == '*' || kind == '?') ? "SearchAll"
                : kind == 'A'                       ? "SearchAlarm"
                : kind == 'H'                       ? "SearchHand"
                : kind == 'M'                       ? "SearchDetect"
                                                    : "";
        } else {
            out = SplitAtComma(data);
        }
        return rule.status;
    }
    case Rule::FileAccess:
        if (data.find(',') == std::string::npos) {
            out.info = data;
        } else {
            // The comma only shows that the data has the expected form. "Backup,x" gives "Backup"
            // as both name and info, and an unknown leading word leaves both empty.
            for (const char* word : {"Backup", "PlayBack", "Download"}) {
                if (PrefixMatches(data, word)) {
                    out.name = word;
                    out.info = word;
                    break;
                }
            }
        }
        return rule.status;
    }
    return rule.status;
}

// ---- pages

int32_t WordAt(const unsigned char* entry, int offset)
{
    int32_t value;
    // Copied byte by byte because the page is a plain byte buffer, where an int32_t must not be
    // read through a cast pointer. The word is taken in the machine's own byte order.
    std::memcpy(&value, entry + offset, sizeof value);
    return value;
}

// Seconds since 1970 of the entry's local date and time; 0 when it is no valid time.
int64_t EntryTime(const unsigned char* entry)
{
    // The time is laid out as PutTime writes it: year, month, day, a word that is skipped at +12,
    // then hour, minute and second.
    const QDate date(WordAt(entry, kTimeOffset), WordAt(entry, kTimeOffset + 4), WordAt(entry, kTimeOffset + 8));
    const QTime time(WordAt(entry, kTimeOffset + 16), WordAt(entry, kTimeOffset + 20), WordAt(entry, kTimeOffset + 24));
    const QDateTime when(date, time);
    return when.isValid() ? when.toSecsSinceEpoch() : 0;
}

// The reverse of EntryTime: the seconds are turned back into local date and time fields, for
// entries replayed from the cache.
void SetRecordTime(Pelk_LogInfo& record, int64_t seconds)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(seconds);
    record.year = when.date().year();
    record.month = when.date().month();
    record.day = when.date().day();
    record.hour = when.time().hour();
    record.minute = when.time().minute();
    record.second = when.time().second();
}

void PutTime(unsigned char* at, uint32_t seconds)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(seconds);
    // Eight words of four bytes, 32 in all. The query therefore holds the log type at 0, the
    // search position at 4, the begin time at 8 and the end time at 40, and 40 + 32 makes its 72
    // bytes.
    const int32_t words[8] = {when.date().year(), when.date().month(),  when.date().day(),    0,
                              when.time().hour(), when.time().minute(), when.time().second(), 0};
    std::memcpy(at, words, sizeof words);
}

} // namespace

void CConfigureMdl::ParseDeviceLogEntry(const char* type, const char* data, const char* user, Pelk_LogInfo& record)
{
    const std::string typeText = Bounded(type, kTypeField);
    const std::string dataText = Bounded(data, kDataField);
    const std::string userText = Bounded(user, kUserField);
    const LogRule* rule = &kOtherRule;
    for (const LogRule& candidate : kRules) {
        if (typeText == candidate.type) {
            rule = &candidate;
            break;
        }
    }
    Parsed parsed;
    record.Status = Apply(*rule, dataText, userText, parsed);
    record.SubLogType = rule->group;
    // Not every rule limits the name itself (SaveConfig and SetDriverType do not), so the cut to
    // 63 characters is made here for all of them, leaving room for the terminator.
    CopyTextBounded(parsed.name.substr(0, kDeviceNameChars), record.DeviceName);
    CopyTextBounded(parsed.info, record.Info);
}

int CConfigureMdl::FetchLogPage(int deviceId, std::vector<unsigned char>& page)
{
    Pelk_DeviceInfo device;
    ISocketInterFace* connection = nullptr;
    if (!DeviceFor(deviceId, device, &connection) || device.loginHandle <= 0 || !connection)
        return -1;
    // The page is zeroed first, so whatever the device does not fill reads as a count of 0 or as
    // blank entries. The callers take a result of 1 as a page to read, 0 as an answer without one,
    // and anything else as a failure.
    page.assign(kLogPageSize, 0);
    return connection->SendDevCommand(device.loginHandle, m_logQuery.data(), page.data(), kLogPageSize, 0);
}

CConfigureMdl::LogPage CConfigureMdl::KeepLogPage(int deviceId, const std::vector<unsigned char>& page, bool send)
{
    int32_t count = 0;
    std::memcpy(&count, page.data(), sizeof count);
    // The count comes from the device and steers every read below. Held within 0 to 128 it keeps
    // the last entry inside the page: 4 + 128 * 160 = 20484 bytes, the size FetchLogPage asks for.
    count = std::clamp(count, 0, kLogPageEntries);
    LogPage kept;
    for (int i = 0; i < count; ++i) {
        const unsigned char* entry = page.data() + 4 + static_cast<std::size_t>(i) * kLogEntrySize;
        Pelk_LogInfo record;
        const int64_t when = EntryTime(entry);
        // The record sent now carries the device's own time words, while the cache keeps only the
        // seconds from EntryTime. A later replay rebuilds the fields from those seconds.
        record.year = WordAt(entry, kTimeOffset);
        record.month = WordAt(entry, kTimeOffset + 4);
        record.day = WordAt(entry, kTimeOffset + 8);
        record.hour = WordAt(entry, kTimeOffset + 16);
        record.minute = WordAt(entry, kTimeOffset + 20);
        record.second = WordAt(entry, kTimeOffset + 24);
        record.DeviceID = deviceId;
        ParseDeviceLogEntry(reinterpret_cast<const char*>(entry), reinterpret_cast<const char*>(entry + kDataOffset),
                            reinterpret_cast<const char*>(entry + kUserOffset), record);
        CachedLogEntry cached;
        cached.group = record.SubLogType;
        cached.status = record.Status;
        // The cached arrays are copied whole, terminator included, so their sizes have to match
        // the fields of Pelk_LogInfo; SendLogPage copies them back the same way.
        std::memcpy(cached.deviceName, record.DeviceName, sizeof cached.deviceName);
        std::memcpy(cached.info, record.Info, sizeof cached.info);
        cached.time = when;
        kept.push_back(cached);
        if (send) {
            ModuleMessage note;
            note.code = REQ_DEVICE_LOG;
            note.SetInt(Slot::Device, deviceId);
            note.SetInt(DeviceLogSlot::Count, count);
            std::memcpy(note.Area(DeviceLogSlot::Record), &record, sizeof record);
            PostToApp(note);
        }
    }
    if (count > 0) {
        // The next search goes on after the page's last entry.
        const unsigned char* last = page.data() + 4 + static_cast<std::size_t>(count - 1) * kLogEntrySize;
        // If the last entry is at position 127, the next fetch asks from 128. An empty page leaves
        // the query where it was.
        const int32_t next = WordAt(last, kPositionOffset) + 1;
        std::memcpy(m_logQuery.data() + 4, &next, sizeof next);
    }
    return kept;
}

void CConfigureMdl::SendLogPage(int deviceId, const LogPage& page, bool replay)
{
    const int count = static_cast<int>(page.size());
    for (const CachedLogEntry& cached : page) {
        Pelk_LogInfo record;
        // A replayed entry is marked by LogType 1 and carries the page's entry count in id.
        record.LogType = replay ? 1 : 0;
        record.SubLogType = cached.group;
        record.Status = cached.status;
        SetRecordTime(record, cached.time);
        record.DeviceID = deviceId;
        record.id = replay ? count : 0;
        std::memcpy(record.DeviceName, cached.deviceName, sizeof record.DeviceName);
        std::memcpy(record.Info, cached.info, sizeof record.Info);
        ModuleMessage note;
        note.code = REQ_DEVICE_LOG;
        note.SetInt(Slot::Device, deviceId);
        note.SetInt(DeviceLogSlot::Count, count);
        std::memcpy(note.Area(DeviceLogSlot::Record), &record, sizeof record);
        PostToApp(note);
    }
}

// Mode 0 starts a new query, 1 goes a page back and 2 a page forward. Pages already fetched are
// replayed from m_logPages; only a new query or a step past the last kept page reaches the device.
int CConfigureMdl::DeviceLog(const ModuleMessage& msg)
{
    const int deviceId = msg.GetInt(Slot::Device);
    const int action = msg.GetInt(DeviceLogRequestSlot::Mode);
    const auto pageState = [&](int previous, int next) {
        ModuleMessage note;
        note.code = NOTE_DEVICE_LOG_PAGE;
        note.SetInt(Slot::Device, deviceId);
        note.SetInt(DeviceLogSlot::HasPrevious, previous);
        note.SetInt(DeviceLogSlot::HasNext, next);
        PostToApp(note);
    };

    if (action == 0) {
        // The old query is dropped before the device is asked. If the fetch then fails,
        // m_currentLogPage stays -1 and paging is refused until a query succeeds.
        m_logPages.clear();
        m_currentLogPage = -1;
        m_logPageCount = -1;
        m_logDevice = deviceId;
        // Clearing the query also sets the search position at byte 4 back to 0, which KeepLogPage
        // had moved on for the query before.
        std::fill(m_logQuery.begin(), m_logQuery.end(), 0);
        const int32_t logType = msg.GetInt(DeviceLogRequestSlot::LogType);
        std::memcpy(m_logQuery.data(), &logType, sizeof logType);
        PutTime(m_logQuery.data() + 8, static_cast<uint32_t>(msg.GetInt(DeviceLogRequestSlot::Begin)));
        PutTime(m_logQuery.data() + 40, static_cast<uint32_t>(msg.GetInt(DeviceLogRequestSlot::End)));
        std::vector<unsigned char> page;
        const int result = FetchLogPage(deviceId, page);
        if (result == 0) {
            Reply(msg, 0);
            return 0;
        }
        if (result != 1)
            return result;
        const LogPage kept = KeepLogPage(deviceId, page, true);
        m_logPages[0] = kept;
        m_currentLogPage = 0;
        if (kept.empty()) {
            // KeepLogPage posts one message per entry, so an empty log would send nothing. This
            // single message with a count of 0 tells the application that the search ended without
            // entries.
            ModuleMessage note;
            note.code = REQ_DEVICE_LOG;
            note.SetInt(Slot::Device, deviceId);
            note.SetInt(DeviceLogSlot::Count, 0);
            Pelk_LogInfo empty;
            std::memcpy(note.Area(DeviceLogSlot::Record), &empty, sizeof empty);
            PostToApp(note);
            m_logPageCount = 1;
        } else if (static_cast<int>(kept.size()) >= kLogPageEntries) {
            // A full page of 128 entries may have more behind it, so a next page is offered and
            // m_logPageCount stays -1, meaning the end is not known yet.
            pageState(0, 1);
        } else {
            m_logPageCount = 1;
        }
        return 1;
    }

    // Paging belongs to the running query: another device's pages are not these.
    if (m_currentLogPage < 0 || deviceId != m_logDevice)
        return -1;

    if (action == 1) {
        if (m_currentLogPage <= 0)
            return 0;
        --m_currentLogPage;
        // Going back never asks the device, and the query keeps pointing behind the last page
        // fetched, so a later fetch goes on from there.
        SendLogPage(deviceId, m_logPages[m_currentLogPage], true);
        // There is always a next page here, the one just left. A previous one exists unless this
        // is page 0.
        pageState(m_currentLogPage > 0 ? 1 : 0, 1);
        return 1;
    }
    if (action != 2)
        return -1;

    const int cached = static_cast<int>(m_logPages.size());
    // Pages are stored without gaps from 0, so the map's size is the first number not yet fetched:
    // with pages 0 to 2 kept, going on from page 1 replays page 2.
    if (m_currentLogPage + 1 < cached) {
        ++m_currentLogPage;
        SendLogPage(deviceId, m_logPages[m_currentLogPage], true);
        pageState(1, 1);
        // On the last page of a log whose end is known, a second message takes the next page back.
        if (m_currentLogPage + 1 == m_logPageCount)
            pageState(1, 0);
        return 1;
    }
    // The last page is known and shown: there is nothing further to fetch.
    if (m_logPageCount >= 0 && m_currentLogPage + 1 >= m_logPageCount)
        return 0;
    std::vector<unsigned char> page;
    const int result = FetchLogPage(deviceId, page);
    if (result == 0) {
        Reply(msg, 0);
        return 0;
    }
    if (result != 1)
        return result;
    const LogPage kept = KeepLogPage(deviceId, page, true);
    // The step is made only after a successful fetch, so a failure leaves the viewer on the page
    // it shows.
    ++m_currentLogPage;
    m_logPages[m_currentLogPage] = kept;
    if (static_cast<int>(kept.size()) < kLogPageEntries) {
        // A page that is not full ends the log: a short page 2 makes the count 3. It may even be
        // empty, when the page before it held exactly the last 128 entries.
        m_logPageCount = m_currentLogPage + 1;
        pageState(1, 0);
    } else {
        pageState(1, 1);
    }
    return 1;
}
