// The captions of a device's log entries: the type caption of the group, and the remark made by
// the rule of (group, code) from the event caption and the detail text, with and without a
// translation loaded.
#include "AlarmsTestSupport.h"

#include "alarms/CLogInfoDevice.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTranslator>

namespace {

[[maybe_unused]] const auto* const g_deviceLogCaptionsEnvironment =
    ::testing::AddGlobalTestEnvironment(new AlarmsEnvironment);

// A translation that marks every caption of the device-log tab, so a test sees which parts of
// a remark were translated and which were not.
class CaptionMarkingTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "CLogInfoDevice") != 0)
            return QString();
        return QStringLiteral("<") + QString::fromUtf8(source) + QStringLiteral(">");
    }
    bool isEmpty() const override { return false; }
};

struct Case {
    int group;
    int code;
    const char* detail;
    const char* type;
    const char* remark;
    // The same with every caption translated by CaptionMarkingTranslator.
    const char* translatedRemark;
};

const Case kCases[] = {
    // bracketed, with a user name as detail
    {6, 3, "guest", "UserManager", "[Add User]guest", "[<Add User>]guest"},
    // group 1's two replaced details, and any other detail left as it came
    {1, 1, "TimeChanged", "SystemManager", "[Time Changed]Check Time", "[<Time Changed>]<Check Time>"},
    {1, 1, "timechanged", "SystemManager", "[Time Changed]timechanged", "[<Time Changed>]timechanged"},
    {1, 4, "ServerError", "SystemManager", "[NTP]Server Error", "[<NTP>]<Server Error>"},
    // keyword: whole and case-sensitive
    {2, 0, "BlindDetect", "ConfigOperation", "[Save Config]Camera Masking", "[<Save Config>]<Camera Masking>"},
    {2, 0, "blinddetect", "ConfigOperation", "[Save Config]blinddetect", "[<Save Config>]blinddetect"},
    {2, 0, "EncodeStaticParamV2", "ConfigOperation", "[Save Config]EncodeStaticParamV2",
     "[<Save Config>]<EncodeStaticParamV2>"},
    {2, 0, "Play", "ConfigOperation", "[Save Config]Play Back", "[<Save Config>]<Play Back>"},
    // alarm events: phase * 12 + kind, truncating
    {4, 15, "3", "AlarmEvent", "[Event Stop]Motion Detect3 Channel", "[<Event Stop>]<Motion Detect>3 <Channel>"},
    {4, 42, "x", "AlarmEvent", "[]Video Splitx", "[]<Video Split>x"},
    {4, 48, "2", "AlarmEvent", "[]Local Alarm2 Channel", "[]<Local Alarm>2 <Channel>"},
    {4, 35, "", "AlarmEvent", "[Event Latch]IP Conflict", "[<Event Latch>]<IP Conflict>"},
    // event only, record
    {3, 2, "anything", "StorageManager", "Disk Over", "<Disk Over>"},
    {6, 1, "admin", "UserManager", "Logout", "<Logout>"},
    {5, 2, "Manual", "RecordOperation", "[Record]Close Record", "[<Record>]<Close Record>"},
    {7, 1, "2026-03-14", "FileAccess", "[File Search]2026-03-14", "[<File Search>]2026-03-14"},
    // no remark of the rule's own, no rule, negative kinds, groups outside 1-7: the detail
    {1, 6, "ByUser", "SystemManager", "ByUser", "ByUser"},
    {1, 12, "odd", "SystemManager", "odd", "odd"},
    {2, 1, "Record", "ConfigOperation", "Record", "Record"},
    {5, 4, "late", "RecordOperation", "late", "late"},
    {4, -1, "neg", "AlarmEvent", "neg", "neg"},
    {4, -13, "neg", "AlarmEvent", "neg", "neg"},
    {0, 0, "zero", "", "zero", "zero"},
    {8, 0, "SimDevice,alive", "", "SimDevice,alive", "SimDevice,alive"},
    {-3, 2, "", "", "", ""},
};

class DeviceLogCaptions : public ::testing::Test
{
protected:
    void check(bool translated)
    {
        for (const Case& c : kCases) {
            m_tab.describeLogEntry(c.group, c.code, QString::fromUtf8(c.detail));
            const QString type = QString::fromUtf8(c.type);
            EXPECT_EQ(m_tab.logTypeText(),
                      translated && !type.isEmpty() ? QLatin1Char('<') + type + QLatin1Char('>') : type)
                << c.group << '/' << c.code;
            EXPECT_EQ(m_tab.logRemarkText(), QString::fromUtf8(translated ? c.translatedRemark : c.remark))
                << c.group << '/' << c.code << ' ' << c.detail;
        }
    }

    CLogInfoDevice m_tab{CGlobalLogic::instance()};
};

} // namespace

TEST_F(DeviceLogCaptions, EveryFormMakesItsRemark)
{
    check(false);
}

TEST_F(DeviceLogCaptions, ATranslationChangesTheCaptionsOnly)
{
    CaptionMarkingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    check(true);
    QCoreApplication::removeTranslator(&translator);
}

TEST_F(DeviceLogCaptions, AnEntryWithoutARuleKeepsNothingOfTheOneBefore)
{
    m_tab.describeLogEntry(6, 0, QStringLiteral("admin"));
    ASSERT_EQ(m_tab.logRemarkText(), QStringLiteral("[Login]admin"));
    m_tab.describeLogEntry(1, 6, QString());
    EXPECT_EQ(m_tab.logEventText(), QStringLiteral("Reboot"));
    EXPECT_EQ(m_tab.logRemarkText(), QString());
    m_tab.describeLogEntry(6, 0, QStringLiteral("admin"));
    m_tab.describeLogEntry(9, 0, QString());
    EXPECT_EQ(m_tab.logTypeText(), QString());
    EXPECT_EQ(m_tab.logEventText(), QString());
    EXPECT_EQ(m_tab.logRemarkText(), QString());
}

// The type list offers the group captions in group order after "All".
TEST_F(DeviceLogCaptions, TheTypeListNamesTheGroupsInOrder)
{
    QComboBox* types = m_tab.typeComboBox();
    ASSERT_EQ(types->count(), 8);
    EXPECT_EQ(types->itemText(0), QStringLiteral("All"));
    for (int group = 1; group < 8; ++group) {
        m_tab.describeLogEntry(group, 0, QString());
        EXPECT_EQ(types->itemText(group), m_tab.logTypeText()) << group;
    }
}
