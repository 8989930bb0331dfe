// A device's own log: the parser's rules over entry types and texts, and the query against the
// simulated device with its pages fetched, kept and replayed.
#include "ConfigureFixture.h"

#include <QDateTime>

#include <cstring>
#include <string>

namespace {

// One row of the parser table: the three texts handed to ParseDeviceLogEntry and the four values
// expected back. The expected group is compared with SubLogType and the expected name with
// DeviceName.
struct ParseCase {
    const char* type;
    const char* data;
    const char* user;
    int group;
    int status;
    const char* name;
    const char* info;
};

const ParseCase kParseCases[] = {
    {"ShutDown", "Abnormal[3]", "", 1, 0, "", "Abnormal"},
    {"ShutDown", "Normal[0]", "", 1, 0, "", "Normal"},
    {"ShutDown", "dev,off", "", 1, 0, "dev", "off"},
    {"TimeChanged", "x", "", 1, 1, "", "TimeChanged"},
    {"ModifyTime", "x", "", 1, 2, "", "TimeChanged"},
    {"RecoverTime", "x", "", 1, 3, "", "RecoverTime"},
    {"NTP", "x", "", 1, 4, "", "ServerError"},
    {"ClearLog", "all of it", "", 1, 5, "", "all of it"},
    {"Reboot", "by user", "", 1, 6, "", "by user"},
    // The user text takes the place of the first "%s", as text: nothing else is read as a format.
    {"Upgrade", "%s did it %s", "bob", 1, 7, "", "bob did it %s"},
    {"Upgrade", "%n%s%x", "u%d", 1, 7, "", "%nu%d%x"},
    {"Update", "x", "", 1, 8, "", "UpdateFailed"},
    {"SetTime", "%s set it", "eve", 1, 9, "", "eve set it"},
    {"NatServer", "Update host ip 10.0.0.1", "", 1, 10, "&Update host ip", ""},
    {"NatServer", "Reboot for update host ip", "", 1, 10, "&Reboot for update host ip", ""},
    {"NatServer", "zzz", "", 1, 10, "", ""},
    {"SaveSystemState", "%s saved", "al", 1, 11, "", "al saved"},
    {"SaveConfig", "Record:Channel 1", "", 2, 0, "Record", ":Channel 1"},
    {"SaveConfig", "plain", "", 2, 0, "", "plain"},
    {"SetDriverType", "Disk 1,ReadWrite", "", 3, 0, "ReadWrite", "ReadWrite"},
    {"SetDriverType", "Disk 1", "", 3, 0, "", "Disk 1"},
    {"ClearDriver", "", "", 3, 1, "", "ClearDriver"},
    {"DiskOver", "", "", 3, 2, "", "DiskOver"},
    {"DiskChanged", "", "", 3, 3, "", "DiskChanged"},
    {"StorageDeviceError", "", "", 3, 4, "", "StorageDeviceError"},
    {"EventStart", "LocalAlarm,1", "", 4, 0, "", ",1"},
    {"EventStop", "MotionDetect,1", "", 4, 15, "", ",1"},
    {"EventLatch", "NetAbort", "", 4, 33, "", ""},
    {"EventStart", "Unheard of", "", 4, 0, "", ""},
    // Empty or cut-off data names no word: nothing is taken for the first word that starts alike.
    {"EventStop", "", "", 4, 0, "", ""},
    {"EventLatch", "Motion", "", 4, 0, "", ""},
    {"NatServer", "", "", 1, 10, "", ""},
    {"Record", "Clo", "", 5, 0, "", ""},
    {"FileAccess", "Play,1", "", 7, 2, "", ""},
    {"Record", "Timing,Channel 1", "", 5, 1, "", "Channel 1"},
    {"Record", "Close", "", 5, 2, "", ""},
    {"LogIn", "admin,192.168.1.5,205", "", 6, 0, "admin", "Userislocked!"},
    {"LogIn", "admin,203", "", 6, 0, "admin", "Userislocked!"},
    {"LogIn", "admin,10.0.0.1,206", "", 6, 0, "admin", "Ipaddressintheblacklist!"},
    {"LogIn", "admin,207", "", 6, 0, "admin", "Userhaslanded!"},
    {"LogIn", "admin,208", "", 6, 0, "admin", "LogOut"},
    {"LogIn", "admin,209", "", 6, 0, "admin", ""},
    {"LogIn", "admin,192.168.1.5", "", 6, 0, "admin", "192.168.1.5"},
    {"LogOut", "admin,192.168.1.5", "", 6, 1, "admin", "192.168.1.5"},
    {"LogOut", "admin", "", 6, 1, "", "LogOut"},
    {"AccountRestore", "", "", 6, 2, "", "AccountManual"},
    {"AddUser", "admin,guest", "", 6, 3, "admin", "guest"},
    {"ModifyUser", "admin,guest", "", 6, 4, "admin", "guest"},
    {"DeleteUser", "admin,guest", "", 6, 5, "admin", "guest"},
    {"ModifyPassword", "admin,guest", "", 6, 6, "admin", "guest"},
    {"AddGroup", "admin,night", "", 6, 7, "admin", "night"},
    {"DeleteGroup", "admin,night", "", 6, 8, "admin", "night"},
    {"ModifyGroup", "admin,night", "", 6, 9, "admin", "night"},
    {"FileAccessError", "Delete", "", 7, 0, "", "DeleteFileFailed"},
    {"FileAccessError", "Read", "", 7, 0, "", "ReadFileFailed"},
    {"FileAccessError", "Write", "", 7, 0, "", "IWriteFileFailed"},
    {"FileAccessError", "x", "", 7, 0, "", ""},
    {"FileSearch", "2026-03-14 10:00:00, 1, A", "", 7, 1, "", "SearchAlarm"},
    {"FileSearch", "2026-03-14 10:00:00, 1, *", "", 7, 1, "", "SearchAll"},
    {"FileSearch", "2026-03-14 10:00:00, 1, M", "", 7, 1, "", "SearchDetect"},
    {"FileSearch", "2026-03-14 10:00:00, 1, Q", "", 7, 1, "", ""},
    {"FileSearch", "by hand,all", "", 7, 1, "by hand", "all"},
    {"FileAccess", "Download,Channel 1", "", 7, 2, "Download", "Download"},
    {"FileAccess", "Other,1", "", 7, 2, "", ""},
    {"FileAccess", "alone", "", 7, 2, "", "alone"},
    {"Heartbeat", "dev,alive", "", 8, 0, "dev", "alive"},
};

class DeviceLog : public ConfigureFixture
{
protected:
    // Pins the day of the simulator's made-up entries. The tests compare year, month and day with
    // it and build their time spans from it, so a change here has to be made there too.
    CDeviceSimulator::Options SimOptions() const override
    {
        CDeviceSimulator::Options options;
        options.recordDate = QStringLiteral("2026-03-14");
        return options;
    }
    // Asks and waits until `records` records and `pages` page events have come.
    std::vector<ConfigEvent> Query(int mode, int records, int pages, int logType = 0, unsigned begin = 0,
                                   unsigned end = 0xffffffffu)
    {
        // Taken before the request goes out, so records and page events of earlier queries in the
        // same test are not counted again.
        const std::size_t from = EventCount();
        EXPECT_EQ(Pelk_Client_QueryDeviceLogInfo(QStringLiteral("Sim"), 0, logType, begin, end, mode), 0);
        EXPECT_TRUE(m_recorder.WaitFor(
            [&] {
                // Each comparison adds 0 or 1, so r counts records (1, 10) and p counts page
                // events (1, 11). The test is "at least", and a query expected to bring nothing
                // passes 0 and 0 and is through at once.
                int r = 0, p = 0;
                for (std::size_t i = from; i < m_events.size(); ++i) {
                    r += m_events[i].type == 1 && m_events[i].kind == 10;
                    p += m_events[i].type == 1 && m_events[i].kind == 11;
                }
                return r >= records && p >= pages;
            },
            60000));
        // The wait above ends as soon as enough events are there. The read made here is answered
        // after the query, so surplus events are in the list by now and the callers' exact counts
        // and empty checks can notice them.
        Sync();
        std::vector<ConfigEvent> got;
        for (const ConfigEvent& e : EventsFrom(from))
            if (e.type == 1 && (e.kind == 10 || e.kind == 11))
                got.push_back(e);
        return got;
    }
    void Sync()
    {
        // The value read is of no interest; what counts is that the read's own event has come
        // back. The helper returns void because ASSERT_EQ leaves the function with a plain return.
        int32_t scratch = 0;
        ASSERT_EQ(Read(0, 12, &scratch, 4), 0);
    }
    static int Count(const std::vector<ConfigEvent>& events, int kind)
    {
        int n = 0;
        for (const ConfigEvent& e : events)
            n += e.kind == kind;
        return n;
    }
    // The two numbers of each page event, in order of arrival. As the paging test shows, the first
    // is 1 when there is a page before this one and the second is 1 when another follows: {0, 1}
    // on the first page, {1, 0} on the last.
    static std::vector<std::pair<int, int>> Pages(const std::vector<ConfigEvent>& events)
    {
        std::vector<std::pair<int, int>> pages;
        for (const ConfigEvent& e : events)
            if (e.kind == 11)
                pages.emplace_back(e.b, e.c);
        return pages;
    }
};

using PageStates = std::vector<std::pair<int, int>>;

} // namespace

TEST(DeviceLogParser, EveryRuleFillsGroupStatusNameAndInfo)
{
    for (const ParseCase& c : kParseCases) {
        // A new record for each row, so a text left by the row before cannot pass for one the
        // parser wrote.
        Pelk_LogInfo record;
        CConfigureMdl::ParseDeviceLogEntry(c.type, c.data, c.user, record);
        EXPECT_EQ(record.SubLogType, c.group) << c.type << " " << c.data;
        EXPECT_EQ(record.Status, c.status) << c.type << " " << c.data;
        EXPECT_STREQ(record.DeviceName, c.name) << c.type << " " << c.data;
        EXPECT_STREQ(record.Info, c.info) << c.type << " " << c.data;
    }
}

TEST(DeviceLogParser, FieldsAreReadWithinTheirBoundsAndTheRecordsTextsEndInside)
{
    // One raw entry whose texts fill their fields without a terminator.
    unsigned char entry[160];
    // Type, user and data lie end to end, 24 + 32 + 64 bytes, followed by 40 bytes of 'Z', with no
    // zero byte anywhere. Reading past the data field would bring 'Z' into the info.
    std::memset(entry, 'T', 24);
    std::memset(entry + 24, 'U', 32);
    std::memset(entry + 56, 'D', 64);
    std::memset(entry + 120, 'Z', 40);
    Pelk_LogInfo record;
    CConfigureMdl::ParseDeviceLogEntry(reinterpret_cast<const char*>(entry), reinterpret_cast<const char*>(entry + 56),
                                       reinterpret_cast<const char*>(entry + 24), record);
    // Twenty-four 'T's match no rule, hence group 8. The data has no comma, so all 64 bytes of it
    // become the info.
    EXPECT_EQ(record.SubLogType, 8);
    EXPECT_EQ(std::string(record.Info), std::string(64, 'D'));

    // The data text ends with its field: a comma after it is not seen.
    Pelk_LogInfo named;
    // 63 letters and the comma fill the 64 bytes exactly. The 'x' would be byte 65, so the name is
    // whole and the info stays empty.
    CConfigureMdl::ParseDeviceLogEntry("AddUser", (std::string(63, 'n') + ",x").c_str(), "", named);
    EXPECT_EQ(std::string(named.DeviceName), std::string(63, 'n'));
    EXPECT_STREQ(named.Info, "");
    // Now the comma is byte 71 and out of reach: the first 64 letters count as text without a
    // comma and go to the info. The record is used a second time on purpose of the check below:
    // the name written by the first call has to be emptied again.
    CConfigureMdl::ParseDeviceLogEntry("AddUser", (std::string(70, 'n') + ",x").c_str(), "", named);
    EXPECT_STREQ(named.DeviceName, "");
    EXPECT_EQ(std::string(named.Info), std::string(64, 'n'));
    // The user text fills the data's "%s" up to its own field.
    char user[32];
    std::memset(user, 'u', sizeof user);
    Pelk_LogInfo filled;
    CConfigureMdl::ParseDeviceLogEntry("Upgrade", "%s", user, filled);
    EXPECT_EQ(std::string(filled.Info), std::string(32, 'u'));
}

// A device fills its 64-byte data field to the end and may stop inside a character: the
// record keeps what is whole and drops the cut rest, so no broken character reaches the viewer.
TEST(DeviceLogParser, ACharacterCutAtTheEndOfTheDataFieldIsDropped)
{
    struct Case {
        const char* what;
        std::string tail; // the field's last bytes, after 'a's
        std::string kept;
    };
    const Case cases[] = {
        {"cut 2-byte", "\xC3", ""},
        {"cut 3-byte", "\xE2\x82", ""},
        {"cut 4-byte", "\xF0\x9F\x98", ""},
        {"whole 2-byte", "\xC3\xA9", "\xC3\xA9"},
        {"whole 4-byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"ascii", "z", "z"},
    };
    for (const Case& c : cases) {
        char data[64];
        // The head shrinks as the tail grows, so the tail's last byte is always byte 64 of the
        // field. For "\xE2\x82" that means 62 letters and two bytes of a three-byte character, and
        // only the 62 letters may come out.
        const std::string head(sizeof data - c.tail.size(), 'a');
        std::memcpy(data, (head + c.tail).data(), sizeof data);
        Pelk_LogInfo record;
        CConfigureMdl::ParseDeviceLogEntry("ClearLog", data, "", record);
        EXPECT_EQ(std::string(record.Info), head + c.kept) << c.what;
    }
    // The user field is a device's text too: cut inside its 32 bytes, as the data's "%s".
    char user[32];
    std::memset(user, 'u', sizeof user);
    // This byte opens a three-byte character in the last place of the user field. The "!" after
    // the "%s" has to survive, which shows that the cut rest is dropped from the user text itself
    // and not just from the end of the finished info.
    user[31] = '\xE2';
    Pelk_LogInfo filled;
    CConfigureMdl::ParseDeviceLogEntry("Upgrade", "%s!", user, filled);
    EXPECT_EQ(std::string(filled.Info), std::string(31, 'u') + "!");
}

// 300 entries make pages of 128, 128 and 44. Mode 0 starts a new query, mode 2 goes a page forward
// and mode 1 a page back. A record event carries the number of records of its page in c, and
// LogType tells a fetched page (0) from a replayed one (1). The steps build on each other, since
// each query moves the current page.
TEST_F(DeviceLog, ThreeHundredEntriesPageAsTwoFullPagesAndARest)
{
    std::vector<ConfigEvent> page = Query(0, 128, 1);
    EXPECT_EQ(Count(page, 10), 128);
    EXPECT_EQ(Pages(page), (PageStates{{0, 1}}));
    EXPECT_EQ(page.front().c, 128);
    EXPECT_EQ(page.front().log.LogType, 0);
    EXPECT_EQ(page.front().log.DeviceID, m_device);
    EXPECT_EQ(page.front().log.year, 2026);
    EXPECT_EQ(page.front().log.month, 3);
    EXPECT_EQ(page.front().log.day, 14);
    EXPECT_EQ(page.front().log.SubLogType, 1) << "the first entry shuts the device down";

    page = Query(2, 128, 1);
    EXPECT_EQ(Count(page, 10), 128);
    EXPECT_EQ(Pages(page), (PageStates{{1, 1}}));
    page = Query(2, 44, 1);
    EXPECT_EQ(Count(page, 10), 44);
    EXPECT_EQ(page.front().c, 44);
    EXPECT_EQ(Pages(page), (PageStates{{1, 0}}));

    // Back and forth: the pages come from the cache, marked as replayed with their size.
    page = Query(1, 128, 1);
    EXPECT_EQ(Count(page, 10), 128);
    EXPECT_EQ(page.front().log.LogType, 1);
    // In a replayed record the id holds the size of its page: 128 here, 44 for the last page
    // further down.
    EXPECT_EQ(page.front().log.id, 128);
    // The entries lie a minute apart from midnight on, so the one after the first 128 is at 128
    // minutes, which is 2 hours and 8 minutes.
    EXPECT_EQ(page.front().log.hour, 2) << "page two starts at 02:08";
    EXPECT_EQ(page.front().log.minute, 8);
    EXPECT_EQ(Pages(page), (PageStates{{1, 1}}));
    page = Query(1, 128, 1);
    EXPECT_EQ(Pages(page), (PageStates{{0, 1}}));
    // From the first page there is no going back: nothing happens.
    page = Query(1, 0, 0);
    EXPECT_TRUE(page.empty());
    page = Query(2, 128, 1);
    EXPECT_EQ(page.front().log.LogType, 1);
    // Stepping onto the kept last page brings two page events, (1, 1) and then (1, 0), so the
    // query waits for both. The second one tells that no page follows.
    page = Query(2, 44, 2);
    EXPECT_EQ(page.front().log.id, 44);
    EXPECT_EQ(Pages(page), (PageStates{{1, 1}, {1, 0}}));
    page = Query(2, 0, 0);
    EXPECT_TRUE(page.empty()) << "past the last page nothing is fetched";
}

TEST_F(DeviceLog, AnEmptyAnswerSendsOneEmptyRecordAndNoPageEvent)
{
    ASSERT_EQ(m_sim.Control(QStringLiteral("devlog clear")), QStringLiteral("ok"));
    // The single record only says that the answer was empty: its count c is 0, where a real record
    // carries at least 1.
    const std::vector<ConfigEvent> page = Query(0, 1, 0);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].kind, 10);
    EXPECT_EQ(page[0].c, 0);
    EXPECT_EQ(page[0].log.SubLogType, 0);

    ASSERT_EQ(m_sim.Control(QStringLiteral("devlog add LogIn|admin|admin,10.1.1.1,205|2026-03-14 08:00:00")),
              QStringLiteral("ok"));
    // The log holds just the entry added above. An answer that fits into one page sends no page
    // event either, so one event is all that comes.
    const std::vector<ConfigEvent> one = Query(0, 1, 0);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].log.SubLogType, 6);
    EXPECT_STREQ(one[0].log.DeviceName, "admin");
    EXPECT_STREQ(one[0].log.Info, "Userislocked!");
    EXPECT_EQ(one[0].log.hour, 8);
}

TEST_F(DeviceLog, TheDeviceFiltersByTypeAndSpan)
{
    // Three of the 36 made-up types are alarm events: 8 whole rounds and 12 more entries.
    std::vector<ConfigEvent> alarms = Query(0, 24, 0, 4);
    // 300 is 8 x 36 + 12, and 8 rounds of 3 give 24, so the 12 entries left over hold no alarm
    // event.
    EXPECT_EQ(Count(alarms, 10), 24);
    for (const ConfigEvent& e : alarms) {
        if (e.kind == 10) {
            EXPECT_EQ(e.log.SubLogType, 4);
        }
    }

    // QDateTime takes a date and time without a zone as local time, so the span is in the same
    // local hours as the records' hour and minute fields.
    const unsigned begin = static_cast<unsigned>(QDateTime(QDate(2026, 3, 14), QTime(0, 10)).toSecsSinceEpoch());
    const unsigned end = static_cast<unsigned>(QDateTime(QDate(2026, 3, 14), QTime(0, 19)).toSecsSinceEpoch());
    // Both ends belong to the span: minutes 10 to 19 are ten entries.
    const std::vector<ConfigEvent> span = Query(0, 10, 0, 0, begin, end);
    EXPECT_EQ(Count(span, 10), 10);
    EXPECT_EQ(span.front().log.minute, 10);
}

TEST_F(DeviceLog, PagingForAnotherDeviceReplaysNothing)
{
    Query(0, 128, 1);
    const std::size_t from = EventCount();
    // The handle takes a device number, so the test can name another device than the one whose
    // page is kept. The result 1 only says that the request was taken; whether anything was
    // replayed shows in the events after Sync.
    ASSERT_EQ(ConfigureHandle()->QueryDeviceLog(m_device + 1000, 0, 0, 0, 0, 2), 1);
    ASSERT_EQ(ConfigureHandle()->QueryDeviceLog(m_device + 1000, 0, 0, 0, 0, 1), 1);
    Sync();
    for (const ConfigEvent& e : EventsFrom(from))
        EXPECT_FALSE(e.type == 1 && (e.kind == 10 || e.kind == 11)) << "kind " << e.kind;
}
