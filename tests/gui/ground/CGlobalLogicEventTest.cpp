// Library events through the facade's callback, on the real library: each event becomes its
// signals, texts and blocks arrive as copies, null pointers and unknown events do no harm,
// alarms follow their switches, and the playback and login records reach logs.db.
#include "FacadeTestSupport.h"
#include "CFacadeSpy.h"
#include "WaitUntil.h"

#include "ground/CAppSettings.h"
#include "ground/COperatorNotice.h"
#include "ground/CLiveLayoutModel.h"
#include "ground/FieldText.h"
#include "ground/TileBinding.h"
#include "widgets/CModelManager.h"
#include "widgets/CAlarmListModel.h"
#include "widgets/ItemRoles.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

[[maybe_unused]] const auto* const g_globalLogicEventEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

constexpr int kNoDevice = 9999; // no such device: reading its record fails

// One spy per signal of the facade, so a case can say exactly which signals it emits.
class AllSignals
{
public:
    explicit AllSignals(QObject* object)
    {
        const QMetaObject* meta = object->metaObject();
        // The facade's signals include those of the slices, which it inherits.
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // A signal with default arguments is listed once more per default: spy on the full one.
            if (method.methodType() == QMetaMethod::Signal && !(method.attributes() & QMetaMethod::Cloned))
                m_spies[method.name().toStdString()] = std::make_unique<QSignalSpy>(object, method);
        }
    }
    // Names of the signals emitted, each as often as it was.
    std::multiset<std::string> emitted() const
    {
        std::multiset<std::string> names;
        for (const auto& [name, spy] : m_spies)
            for (int i = 0; i < spy->count(); ++i)
                names.insert(name);
        return names;
    }
    QList<QVariant> args(const std::string& name) const
    {
        const auto found = m_spies.find(name);
        return found == m_spies.end() || found->second->isEmpty() ? QList<QVariant>() : found->second->first();
    }

private:
    std::map<std::string, std::unique_ptr<QSignalSpy>> m_spies;
};

void fire(int type, int kind, int a, int b, int c, intptr_t p1 = 0, intptr_t p2 = 0, int d = 0)
{
    CGlobalLogic::onClientEvent(type, kind, a, b, c, p1, p2, d, CGlobalLogic::instance());
}

intptr_t ptr(const void* p)
{
    return reinterpret_cast<intptr_t>(p);
}

bool isZero(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
}

class GlobalLogicEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_facade = CGlobalLogic::instance();
        ASSERT_NE(m_facade, nullptr);
        CGlobalData::instance()->reset();
        // The alarm-sound tests of the program install players of their own and leave none.
        CAlarmSound::setPlayer(&FacadeEnvironment::player());
        FacadeEnvironment::player().played.clear();
    }
    void TearDown() override { CGlobalData::instance()->reset(); }

    CGlobalLogic* m_facade = nullptr;
};

} // namespace

TEST_F(GlobalLogicEvents, EachEventEmitsItsSignalsWithTheirArguments)
{
    static const char kPath[] = "/tmp/shots/1.bmp";
    static const char kName[] = "file_1.h264";
    static const char kLocal[] = "/tmp/download/file_1.h264";
    const struct Case {
        const char* name;
        int type, kind, a, b, c;
        intptr_t p1, p2;
        int d;
        std::multiset<std::string> emits;
        std::string checked;  // the signal whose arguments are compared
        QList<QVariant> args; // an invalid QVariant is not compared
    } cases[] = {
        // clang-format off
        {"record edited, device unreadable", 1, 1, kNoDevice, 0, 1, 0, 0, 0, {}, "", {}},
        {"login refused", 1, 3, kNoDevice, 0, -7, 0, 0, 0,
         {"updateDeviceStatus", "deviceDisconected", "updateDeviceDisconnectStatus"}, "updateDeviceStatus", {kNoDevice, -7}},
        {"logged in (100)", 1, 3, kNoDevice, 0, 5, 0, 0, 0,
         {"updateDeviceStatus", "deviceConnected", "updateDeviceDisconnectStatus"}, "updateDeviceStatus", {kNoDevice, 1}},
        {"no connection", 1, 3, kNoDevice, 0, 0, 0, 0, 0,
         {"updateDeviceStatus", "deviceDisconected", "updateDeviceDisconnectStatus"}, "updateDeviceDisconnectStatus", {kNoDevice, 0}},
        {"device lost", 1, 4, kNoDevice, 0, 0, 0, 0, 0,
         {"updateDeviceStatus", "deviceDisconected", "updateDeviceDisconnectStatus"}, "deviceDisconected", {kNoDevice}},
        {"talk started", 1, 5, 3, 0, 0, 0, 0, 0, {"talkStarted"}, "talkStarted", {3}},
        {"talk stopped", 1, 6, 3, 0, 0, 0, 0, 0, {"talkStopped"}, "talkStopped", {3}},
        {"sound refused", 3, 19, kNoDevice, 0, 0, -49, 0, 256, {"windowSoundRefused"}, "windowSoundRefused", {256, -49}},
        {"reboot result", 1, 7, 3, 0, 1, 0, 0, 0, {"notifyRebootResult"}, "notifyRebootResult", {3, 1}},
        {"empty device log, null record", 1, 10, 3, 0, 0, 0, 0, 0, {"deviceLogInfoSearch"}, "deviceLogInfoSearch", {QVariant(), 0}},
        {"device log page", 1, 11, 3, 1, 0, 0, 0, 0, {"emitLoginfoDeviceBtnState"}, "emitLoginfoDeviceBtnState", {3, 1, 0}},
        {"record search end, null record", 1, 12, 3, 7, -1, 0, 0, 0, {"recordSearched"}, "recordSearched", {3, 7, QVariant(), -1}},
        {"plan record started", 1, 13, 3, 1, 0, 0, 0, 0, {}, "", {}},
        {"alarms not passed on", 1, 17, kNoDevice, 12, 2730, 0, 0, 3, {}, "", {}},
        {"open failed", 2, 0, 3, 1, 1, 0, 0, -1, {"updateRealPlayStatus"}, "updateRealPlayStatus", {3, 1, -1}},
        {"opened on the sub stream", 2, 0, 3, 1, 1, 0, 0, 0,
         {"updateRealPlayStatus", "realPlayStarted"}, "realPlayStarted", {3, 1, 1}},
        {"window stopped", 2, 1, 3, 1, 4, 0, 0, 0, {"updateRealPlayStatus", "realPlayStoped"}, "updateRealPlayStatus", {3, 1, 2}},
        {"window of a lost device", 2, 3, 3, 1, 4, 0, 0, 1,
         {"closeVideoByDeviceDisConnect"}, "closeVideoByDeviceDisConnect", {3, 1, 4, 1}},
        {"video opened", 3, 0, 7, 2, 12, 0, 0, 0, {"showVideoRsp", "showFishEyeEnable"}, "showVideoRsp", {12, 33554439}},
        {"video closed", 3, 1, 7, 2, 12, 0, 0, 0, {"closeVideoRsp", "showFishEyeEnable"}, "showFishEyeEnable", {12, 7, 2}},
        {"capture without path", 3, 2, 3, 1, 4, 0, 0, 0, {}, "", {}},
        {"capture", 3, 2, 3, 1, 4, ptr(kPath), 0, 0, {"capturePicture"}, "capturePicture", {3, 1, 4, QString::fromLatin1(kPath)}},
        {"capture for the configuration", 3, 2, 3, 1, -1, ptr(kPath), 0, 0,
         {"capturePictureByDeviceConfig"}, "capturePictureByDeviceConfig", {3, 1, -1, QString::fromLatin1(kPath)}},
        {"local record started", 3, 3, 3, 1, 4, 1, 0, 0, {"updateRecordStatus"}, "updateRecordStatus", {3, 1, 4, true}},
        {"local record stopped, no file", 3, 4, 3, 1, 4, 0, 0, 0, {"updateRecordStatus"}, "updateRecordStatus", {3, 1, 4, true}},
        {"manual record without a file", 3, 23, 3, 1, 4, ptr(kPath), 0, 0, {"updateRecordStatus"}, "updateRecordStatus",
         {3, 1, 4, false}},
        {"manual record without a file, null folder", 3, 23, 3, 1, 4, 0, 0, 0, {"updateRecordStatus"}, "updateRecordStatus",
         {3, 1, 4, false}},
        {"picture size", 3, 7, 4, 704, 576, 0, 0, 0, {"resolutionChanged"}, "resolutionChanged", {4, 704, 576}},
        {"playback opened", 3, 8, 7, 2, 260, 0, 0, 0, {"openPlaybackRsp"}, "openPlaybackRsp", {260, 33554439}},
        {"playback closed", 3, 9, 7, 2, 260, 0, 0, 0, {"closePlayBackRsp"}, "closePlayBackRsp", {260}},
        {"download progress, null texts", 3, 10, 3, 1, 9, 0, 0, 500,
         {"updateDownloadFilesPos"}, "updateDownloadFilesPos", {3, 1, 9, QByteArray(), QByteArray(), 500}},
        {"download progress", 3, 10, 3, 1, 9, ptr(kName), ptr(kLocal), 500, {"updateDownloadFilesPos"}, "updateDownloadFilesPos",
         {3, 1, 9, QByteArray(kName), QByteArray(kLocal), 500}},
        {"download by time progress, texts swapped", 3, 11, 3, 1, 9, ptr(kName), ptr(kLocal), 20,
         {"downloadByTimePosChanged"}, "downloadByTimePosChanged", {3, 1, 9, QString::fromLatin1(kLocal), QString::fromLatin1(kName), 20}},
        {"download failed, null name", 3, 12, 3, 1, -2, 0, 0, 0,
         {"updateDownloadFileState"}, "updateDownloadFileState", {3, 1, QByteArray(), -2}},
        {"download by time failed, null name", 3, 13, 3, 1, -1, 0, 0, 0,
         {"downloadByTimeState"}, "downloadByTimeState", {3, 1, QString(), -1}},
        {"playback window closed", 3, 15, 3, 1, 1, 0, 257, 1,
         {"playbackStoped", "emitChangedPausedStyle"}, "playbackStoped", {true, 3, 1, 257}},
        {"speed", 3, 16, 3, 1, 2048, 0, 0, 0, {"playbackFastedSpeed", "playbackSlowedSpeed"}, "playbackSlowedSpeed", {2048}},
        {"tour step without a tour page", 3, 17, 0, 0, 9, 0, 0, 0, {}, "", {}},
        {"view removed, null record", 3, 22, -1, -1, -1, 0, 0, 0, {}, "", {}},
        {"configuration read", 4, 0, 3, 1, 12, ptr(kPath), 64, 1, {"deviceConfigUpdated"}, "deviceConfigUpdated",
         {3, 1, 12, QVariant(), 64, 1}},
        {"output mode saved", 4, 1, 3, 1, 40, 1, 0, 0, {"outputModeConfigChanged", "deviceConfigSaved"}, "deviceConfigSaved", {3, 1, 40, 1}},
        {"other configuration saved", 4, 1, 3, 1, 12, 0, 0, 0, {"deviceConfigSaved"}, "deviceConfigSaved", {3, 1, 12, 0}},
        {"stream values, null block", 4, 2, 3, 1, 39, 0, 0, 1, {"getQualifiedRate"}, "getQualifiedRate", {3, 1, 1, QByteArray()}},
        {"asked stream values, null block", 4, 3, 3, 1, 0, 0, 0, 1,
         {"deviceConfigGetEncodeBitRateValue"}, "deviceConfigGetEncodeBitRateValue", {3, 1, 0, QByteArray(), 1}},
        {"channel names, null buffer", 4, 4, 3, 0, -3, 0, 0, 0, {"updateChannelNames"}, "updateChannelNames", {3, QByteArray(), -3}},
        {"batch upgrade", 4, 6, -1, 2, 0, 0, 0, -1,
         {"updateDeviceBatchUpgradeProgress"}, "updateDeviceBatchUpgradeProgress", {-1, -1, 2, 0, 0, 0}},
        {"upgrade", 4, 6, 3, 1, 50, 2, 4096, 77,
         {"updateDeviceUpgradeProgress"}, "updateDeviceUpgradeProgress", {3, 77, 1, 50, 2, 4096}},
        {"operator message, null text", 7, 0, 0, 0, 5, 0, 0, 0, {}, "", {}},
        // Events nobody raises, or pairs outside the table: dropped.
        {"unknown (0, 0)", 0, 0, 1, 1, 1, 1, 1, 1, {}, "", {}},
        {"unknown (1, 2)", 1, 2, 1, 1, 1, 1, 1, 1, {}, "", {}},
        {"unknown (3, 24)", 3, 24, 1, 1, 1, 1, 1, 1, {}, "", {}},
        {"unknown (4, 5)", 4, 5, 1, 1, 1, 1, 1, 1, {}, "", {}},
        {"unknown (9, 0)", 9, 0, 1, 1, 1, 1, 1, 1, {}, "", {}},
        {"negative type and kind", -1, -1, 1, 1, 1, 1, 1, 1, {}, "", {}},
        {"kind beyond any", 1, 999, 1, 1, 1, 1, 1, 1, {}, "", {}},
        {"type beyond any", 200, 1, 1, 1, 1, 1, 1, 1, {}, "", {}},
        {"alarm type beyond any", 8, 99, 1, 1, 1, 1, 1, 1, {}, "", {}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AllSignals spies(m_facade);
        fire(c.type, c.kind, c.a, c.b, c.c, c.p1, c.p2, c.d);
        EXPECT_EQ(spies.emitted(), c.emits);
        if (c.checked.empty())
            continue;
        const QList<QVariant> args = spies.args(c.checked);
        ASSERT_EQ(args.size(), c.args.size());
        for (int i = 0; i < args.size(); ++i) {
            if (c.args[i].isValid()) {
                EXPECT_EQ(args[i], c.args[i]) << "argument " << i << ": " << args[i].toString().toStdString();
            }
        }
    }
}

TEST_F(GlobalLogicEvents, NullRecordsArriveAsEmptyRecordsAndRecordsAsCopies)
{
    CFacadeSpy found(m_facade, &CGlobalLogic::recordSearched);
    fire(1, 12, 3, 0, -1);
    Pelk_RecordInfo record;
    record.deviceId = 3;
    record.channel = 2;
    std::strcpy(record.fileName, "ch2_0800.h264");
    fire(1, 12, 3, 0, 0, ptr(&record));
    std::memset(static_cast<void*>(&record), 0x5A, sizeof record); // the library's buffer is reused
    ASSERT_EQ(found.count(), 2);
    const auto empty = qvariant_cast<Pelk_RecordInfo>(found[0][2]);
    EXPECT_TRUE(isZero(&empty, sizeof empty));
    const auto copy = qvariant_cast<Pelk_RecordInfo>(found[1][2]);
    EXPECT_EQ(copy.channel, 2);
    EXPECT_STREQ(copy.fileName, "ch2_0800.h264");

    CFacadeSpy logRowsFound(m_facade, &CGlobalLogic::deviceLogInfoSearch);
    fire(1, 10, 3, 0, 0);
    ASSERT_EQ(logRowsFound.count(), 1);
    const auto emptyLog = qvariant_cast<Pelk_LogInfo>(logRowsFound[0][0]);
    EXPECT_EQ(emptyLog.LogType, 0);
    EXPECT_EQ(emptyLog.Info[0], '\0');
}

// A queued receiver runs after the callback has returned and the library has reused its
// buffers: what it reads must be the facade's copy.
TEST_F(GlobalLogicEvents, QueuedReceiversGetCopiesOfBuffersThatLivedOnlyDuringTheCallback)
{
    QObject receiver;
    QByteArray names;
    QByteArray block;
    QByteArray fileName;
    QByteArray filePos;
    bool onGuiThread = true;
    auto note = [&] { onGuiThread = onGuiThread && QThread::currentThread() == receiver.thread(); };
    QObject::connect(m_facade, &CGlobalLogic::updateChannelNames, &receiver, [&](long, QByteArray bytes, int) {
        note();
        names = bytes;
    });
    QObject::connect(m_facade, &CGlobalLogic::getQualifiedRate, &receiver, [&](long, int, int, QByteArray bytes) {
        note();
        block = bytes;
    });
    QObject::connect(m_facade, &CGlobalLogic::updateDownloadFileState, &receiver,
                     [&](long, int, QByteArray bytes, int) {
                         note();
                         fileName = bytes;
                     });
    QObject::connect(m_facade, &CGlobalLogic::updateDownloadFilesPos, &receiver,
                     [&](long, int, int, QByteArray text1, QByteArray, long) {
                         note();
                         filePos = text1;
                     });

    std::thread library([] {
        std::vector<char> buffer(CGlobalLogic::kChannelNamesSize, 'N');
        fire(4, 4, 3, 0, 1, ptr(buffer.data()));
        std::fill(buffer.begin(), buffer.end(), 'x');
        std::vector<char> values(CGlobalLogic::kStreamValueBlockSize, 'V');
        fire(4, 2, 3, 1, 39, ptr(values.data()), 0, 0);
        std::fill(values.begin(), values.end(), 'x');
        char file[32] = "ch1_0800.h264";
        fire(3, 12, 3, 1, -1, ptr(file));
        fire(3, 10, 3, 1, 9, ptr(file), ptr(file), 10);
        std::memset(file, 'x', sizeof file - 1);
    });
    library.join();

    ASSERT_TRUE(waitUntil([&] { return !filePos.isEmpty(); }, 30000));
    EXPECT_TRUE(onGuiThread);
    EXPECT_EQ(names, QByteArray(CGlobalLogic::kChannelNamesSize, 'N'));
    EXPECT_EQ(block, QByteArray(CGlobalLogic::kStreamValueBlockSize, 'V'));
    EXPECT_EQ(fileName, QByteArray("ch1_0800.h264"));
    EXPECT_EQ(filePos, QByteArray("ch1_0800.h264"));
}

TEST_F(GlobalLogicEvents, AlarmsFollowTheirPassOnAndSoundSwitches)
{
    using Setter = void (*)(bool);
    // Pass-on and sound switch per alarm type; types 3, 5 and 6 have neither.
    const std::map<int, std::pair<Setter, Setter>> switches = {
        {0, {&CAppSettings::setAlarmVideoLoss, &CAppSettings::setAlarmSoundVL}},
        {1, {&CAppSettings::setAlarmIOAlarm, &CAppSettings::setAlarmSoundIOAlarm}},
        {2, {&CAppSettings::setAlarmMotionDetect, &CAppSettings::setAlarmSoundMD}},
        {4, {&CAppSettings::setAlarmBlindDetect, &CAppSettings::setAlarmSoundBD}},
    };
    auto setAll = [&](bool passOn, bool sound) {
        for (const auto& [type, setters] : switches) {
            setters.first(passOn);
            setters.second(sound);
        }
    };
    const QString soundFolder = FacadeEnvironment::basePath() + QStringLiteral("/sound/");
    CGlobalData::instance()->setSoundPath(soundFolder);

    for (int type = 0; type <= 6; ++type) {
        for (const bool passOn : {false, true}) {
            for (const bool sound : {false, true}) {
                SCOPED_TRACE(testing::Message() << "type " << type << " pass on " << passOn << " sound " << sound);
                setAll(passOn, sound);
                FacadeEnvironment::player().played.clear();
                const int rowsBefore = logRows("alarmLogInfo");
                CFacadeSpy alarms(m_facade, &CGlobalLogic::alarmInfo);

                const int when = 1773480000; // 2026-03-14, in this machine's local time
                fire(8, type, 3, 2, when, 1);

                const bool shown = passOn && switches.count(type) == 1;
                ASSERT_EQ(alarms.count(), shown ? 1 : 0);
                const bool sounded = shown && sound;
                EXPECT_EQ(FacadeEnvironment::player().played,
                          sounded ? QStringList{soundFolder + CAlarmSound::fileForAlarmType(type)} : QStringList());
                // Motion alarms are shown and sounded, never kept.
                EXPECT_EQ(logRows("alarmLogInfo") - rowsBefore, shown && type != 2 ? 1 : 0);
                if (!shown)
                    continue;
                const auto record = qvariant_cast<Pelk_LogInfo>(alarms[0][0]);
                const QDateTime local = QDateTime::fromSecsSinceEpoch(when);
                EXPECT_EQ(record.LogType, PELK_LOG_ALARM);
                EXPECT_EQ(record.SubLogType, type);
                EXPECT_EQ(record.DeviceID, 3);
                EXPECT_EQ(record.ChannelID, 2);
                EXPECT_EQ(record.id, -1);
                EXPECT_EQ(record.Status, 1);
                EXPECT_EQ(record.year, local.date().year());
                EXPECT_EQ(record.day, local.date().day());
                EXPECT_EQ(record.hour, local.time().hour());
                EXPECT_EQ(record.second, local.time().second());
            }
        }
    }
    setAll(false, false);
}

// Recording stopped because no record disk has room: the library reports a disk-full alarm of
// no device that names the disks. The operator gets it whatever the alarm switches say, as a row
// of the alarm list and of the alarm log that name the disk, and a toast; a device's own
// disk-full alarm stays dropped. A ticked record disk that is not mounted, or that this user
// may not record on, comes the same way as a disk error (a device's stays dropped), with a
// toast that says what is wrong with it.
TEST_F(GlobalLogicEvents, ADiskFullStopOfThisClientReachesTheOperatorAsAnAlarmAndAToastNamingTheDisk)
{
    CModelManager* models = CModelManager::instance();
    ASSERT_NE(models, nullptr);
    models->alarms()->onClearList();
    QStandardItemModel* list = models->model(ModelNo::AlarmList);
    QSignalSpy notices(COperatorNotice::instance(), &COperatorNotice::message);
    const QString where =
        QStringLiteral("SubLogType = %1 AND Info = '/media/rec1, /media/rec2'").arg(PELK_ALARM_DISK_FULL);
    removeLogRows("alarmLogInfo", where);
    const int logged = logRows("alarmLogInfo");

    fire(8, PELK_ALARM_DISK_FULL, 3, 0, 1773480000, 1); // a device's disk
    const QByteArray disks("/media/rec1, /media/rec2");
    fire(8, PELK_ALARM_DISK_FULL, 0, -1, 1773480000, 1, ptr(disks.constData()), 0);
    const QByteArray disk("/media/rec1");
    const QString errors = QStringLiteral("SubLogType = %1 AND Info = '/media/rec1'").arg(PELK_ALARM_DISK_ERROR);
    removeLogRows("alarmLogInfo", errors);
    fire(8, PELK_ALARM_DISK_ERROR, 3, 0, 1773480000, 1); // a device's disk
    fire(8, PELK_ALARM_DISK_ERROR, 0, -1, 1773480060, 1, ptr(disk.constData()), 2);
    fire(8, PELK_ALARM_DISK_ERROR, 0, -1, 1773480120, 1, ptr(disk.constData()), 3);
    fire(8, PELK_ALARM_DISK_ERROR, 0, -1, 1773480180, 1, ptr(disk.constData()), 6);

    ASSERT_TRUE(waitUntil([&] { return list->rowCount() == 4; }));
    EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("Disk Full")) << "a state, not an event that happens";
    EXPECT_EQ(list->item(0, 4)->text(), QStringLiteral("/media/rec1, /media/rec2"))
        << "the disks, where a device's name goes";
    EXPECT_EQ(list->item(0, 5)->text(), QString()) << "no channel";
    for (int row = 1; row < 4; ++row) {
        EXPECT_EQ(list->item(row, 2)->text(), QStringLiteral("Disk Error")) << "no full disk: " << row;
        EXPECT_EQ(list->item(row, 4)->text(), QStringLiteral("/media/rec1"));
    }
    ASSERT_TRUE(waitUntil([&] { return logRows("alarmLogInfo") - logged == 4; }));
    EXPECT_EQ(logRows("alarmLogInfo", where), 1) << "the log rows name the disk";
    EXPECT_EQ(logRows("alarmLogInfo", errors), 3);
    ASSERT_TRUE(waitUntil([&] { return notices.count() == 4; }));
    EXPECT_EQ(notices[0][0].toString(),
              QStringLiteral("Recording stopped: no room above the reserve space on /media/rec1, /media/rec2."));
    EXPECT_EQ(notices[1][0].toString(),
              QStringLiteral("Record disk /media/rec1 is not mounted: nothing is recorded onto it."));
    EXPECT_EQ(notices[2][0].toString(),
              QStringLiteral("Record disk /media/rec1 cannot be recorded onto: its Records folder belongs to another "
                             "user and is not shared."));
    EXPECT_EQ(notices[3][0].toString(),
              QStringLiteral("Record disk /media/rec1 cannot be recorded onto: your folder in its Records folder is "
                             "a link."));
    models->alarms()->onClearList();
    removeLogRows("alarmLogInfo", where);
    removeLogRows("alarmLogInfo", errors);
}

// The library raises notices on its own thread (a clock the device would not take); a receiver
// connected without a context, like the spies of the tests, must still run on the GUI thread.
TEST_F(GlobalLogicEvents, NoticesRaisedOnTheLibrarysThreadReachReceiversOnTheGuiThread)
{
    std::vector<QThread*> threads;
    const QMetaObject::Connection tap =
        QObject::connect(COperatorNotice::instance(), &COperatorNotice::message,
                         [&](const QString&) { threads.push_back(QThread::currentThread()); });
    std::thread library([] {
        COperatorNotice::raise(QStringLiteral("one"));
        COperatorNotice::raiseLasting(QStringLiteral("two"));
    });
    library.join();
    QSignalSpy lasting(COperatorNotice::instance(), &COperatorNotice::lastingMessage);
    EXPECT_TRUE(waitUntil([&] { return threads.size() == 1 && lasting.count() == 1; }));
    QObject::disconnect(tap);
    for (QThread* thread : threads)
        EXPECT_EQ(thread, QThread::currentThread());
}

// Each playback is one "Start Playback" and one "Stop Playback" row of its own kind, in the order
// the library tells a window's file list: a file's end, then the window's stop or the next
// file's start.
TEST_F(GlobalLogicEvents, EachPlaybackIsOneStartAndOneStopRow)
{
    auto rows = [](int code, const char* info) {
        return logRows("operateLogInfo",
                       QStringLiteral("DeviceID = 5 AND ChannelID = 1 AND SubLogType = %1 AND Info = '%2'")
                           .arg(code)
                           .arg(QLatin1String(info)));
    };
    // The log outlives the case: only the rows this run adds count.
    const int localStarts = rows(PELK_OP_START_PLAYBACK, "Local Playback");
    const int localStops = rows(PELK_OP_STOP_PLAYBACK, "Local Playback");
    const int deviceStops = rows(PELK_OP_STOP_PLAYBACK, "Device Playback");
    // A list of two local files in window 256: each file ends, the window stops and the next
    // file starts; after the last the window stops.
    for (int file = 0; file < 2; ++file) {
        fire(3, 15, 5, 1, 0, 0, 256, 0);
        CGlobalLogic::onPlayProgress(256, 500, 1773480000, m_facade);
        CGlobalLogic::onPlayProgress(256, -1, 1773480000, m_facade);
        fire(3, 15, 5, 1, 1, 0, 256, 0);
    }
    EXPECT_EQ(rows(PELK_OP_START_PLAYBACK, "Local Playback") - localStarts, 2);
    EXPECT_EQ(rows(PELK_OP_STOP_PLAYBACK, "Local Playback") - localStops, 2);

    // A device playback whose last file runs out ends without a stop of its window; a local
    // playback in window 258 is stopped by the operator meanwhile; a download ends (its
    // progress names no playback window). Each ends as its own kind, once.
    fire(3, 15, 5, 1, 0, 0, 257, 1);
    fire(3, 15, 5, 1, 0, 0, 258, 0);
    CGlobalLogic::onPlayProgress(3, -1, 1773480000, m_facade);
    fire(3, 15, 5, 1, 1, 0, 258, 0);
    CGlobalLogic::onPlayProgress(257, -1, 1773480000, m_facade);
    CGlobalLogic::onPlayProgress(257, -1, 1773480000, m_facade);
    EXPECT_EQ(rows(PELK_OP_STOP_PLAYBACK, "Device Playback") - deviceStops, 1);
    EXPECT_EQ(rows(PELK_OP_STOP_PLAYBACK, "Local Playback") - localStops, 3);
    // A window stopped that played nothing logged: no row.
    fire(3, 15, 5, 1, 1, 0, 259, 0);
    EXPECT_EQ(rows(PELK_OP_STOP_PLAYBACK, "Local Playback") - localStops, 3);
}

// Every start and stop of a window's recording is a row of the operation log. What the
// operator did himself reads as his other actions do (no remark); what the plan or an outage
// did says so, with the reason, so nobody takes it for an operator's action. An operator's
// recording that ended by itself for good is told at once as well.
TEST_F(GlobalLogicEvents, RecordingRowsSayWhatStartedOrStoppedTheRecording)
{
    const struct Case {
        const char* name;
        int kind; // 13 started, 14 stopped
        int manual;
        int why;
        int code;
        const char* info;
        const char* notice = ""; // empty: none; device 8 is not listed, so its name is empty
    } cases[] = {
        {"plan starts", 13, 0, PELK_RECORD_STOP_ASKED, PELK_OP_START_RECORD, "Record plan"},
        {"plan ends", 14, 0, PELK_RECORD_STOP_ASKED, PELK_OP_STOP_RECORD, "Record plan"},
        {"plan cut by the device's loss", 14, 0, PELK_RECORD_STOP_DEVICE_OFFLINE, PELK_OP_STOP_RECORD,
         "Record plan, Stopped: device offline"},
        {"plan again after the device's loss", 13, 0, PELK_RECORD_STOP_DEVICE_OFFLINE, PELK_OP_START_RECORD,
         "Record plan, Recording again after: device offline"},
        {"plan stopped by a full disk", 14, 0, PELK_RECORD_STOP_DISK_FULL, PELK_OP_STOP_RECORD,
         "Record plan, Stopped: disk full"},
        {"plan again once there is room", 13, 0, PELK_RECORD_STOP_DISK_FULL, PELK_OP_START_RECORD,
         "Record plan, Recording again after: disk full"},
        {"operator starts", 13, 1, PELK_RECORD_STOP_ASKED, PELK_OP_START_RECORD, ""},
        {"operator stops", 14, 1, PELK_RECORD_STOP_ASKED, PELK_OP_STOP_RECORD, ""},
        {"operator's recording cut by the device's loss", 14, 1, PELK_RECORD_STOP_DEVICE_OFFLINE, PELK_OP_STOP_RECORD,
         "Stopped: device offline"},
        {"operator's recording again after the device's loss", 13, 1, PELK_RECORD_STOP_DEVICE_OFFLINE,
         PELK_OP_START_RECORD, "Recording again after: device offline"},
        {"plan cut by the loss of the camera's stream", 14, 0, PELK_RECORD_STOP_STREAM_LOST, PELK_OP_STOP_RECORD,
         "Record plan, Stopped: stream lost"},
        {"plan again after the stream's loss", 13, 0, PELK_RECORD_STOP_STREAM_LOST, PELK_OP_START_RECORD,
         "Record plan, Recording again after: stream lost"},
        {"operator's recording cut by the stream's loss", 14, 1, PELK_RECORD_STOP_STREAM_LOST, PELK_OP_STOP_RECORD,
         "Stopped: stream lost"},
        {"operator's recording again after the stream's loss", 13, 1, PELK_RECORD_STOP_STREAM_LOST,
         PELK_OP_START_RECORD, "Recording again after: stream lost"},
        {"operator's recording whose next file cannot be made", 14, 1, PELK_RECORD_STOP_NO_FILE, PELK_OP_STOP_RECORD,
         "Stopped: record folder not writable", " channel 4: recording stopped, record folder not writable."},
        {"operator's recording whose disk filled", 14, 1, PELK_RECORD_STOP_DISK_FULL, PELK_OP_STOP_RECORD,
         "Stopped: disk full", " channel 4: recording stopped, disk full."},
        {"operator's recording whose disk failed", 14, 1, PELK_RECORD_STOP_WRITE_FAILED, PELK_OP_STOP_RECORD,
         "Stopped: disk write failed", " channel 4: recording stopped, disk write failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString where = QStringLiteral("DeviceID = 8 AND ChannelID = 3 AND SubLogType = %1 AND Info = '%2'")
                                  .arg(c.code)
                                  .arg(QLatin1String(c.info));
        const int before = logRows("operateLogInfo", where);
        QSignalSpy notices(COperatorNotice::instance(), &COperatorNotice::message);
        fire(1, c.kind, 8, 3, 2, c.manual, 0, c.why);
        EXPECT_EQ(logRows("operateLogInfo", where) - before, 1);
        if (QByteArray(c.notice).isEmpty()) {
            EXPECT_EQ(notices.count(), 0);
            continue;
        }
        ASSERT_EQ(notices.count(), 1);
        EXPECT_EQ(notices[0][0].toString(), QLatin1String(c.notice));
    }
}

// A device's alarms the library did not pass on are one row of the operation log per report,
// naming the device and how many were lost and why; a report of nothing writes none.
TEST_F(GlobalLogicEvents, AlarmsNotPassedOnAreOneRowNamingHowManyAndWhy)
{
    const struct {
        int merged, dropped, malformed;
        const char* info; // empty: no row
    } cases[] = {
        {12, 2730, 3,
         "2745 alarms not passed on: 2730 dropped as too many waited, 12 repeats merged, 3 without a valid channel or "
         "date"},
        {0, 2742, 0, "2742 alarms not passed on: 2742 dropped as too many waited"},
        {499, 0, 0, "499 alarms not passed on: 499 repeats merged"},
        {0, 0, 0, ""},
    };
    const QString ofDevice =
        QStringLiteral("DeviceID = 8 AND ChannelID = -1 AND SubLogType = %1").arg(PELK_OP_ALARMS_NOT_PASSED_ON);
    removeLogRows("operateLogInfo", ofDevice);
    int rows = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        fire(1, 17, 8, c.merged, c.dropped, 0, 0, c.malformed);
        const bool logged = c.info[0] != 0;
        rows += logged ? 1 : 0;
        EXPECT_EQ(logRows("operateLogInfo", ofDevice), rows);
        if (logged) {
            EXPECT_EQ(
                logRows("operateLogInfo", ofDevice + QStringLiteral(" AND Info = '%1'").arg(QLatin1String(c.info))), 1);
        }
    }
    removeLogRows("operateLogInfo", ofDevice);
}

// An earlier run that ended without a quit is told by the next start: a "Stop Record" row for
// each recording it cut, dated at the recording's end, and the plan's first start afterwards
// (only that one) goes on after it. The operator's recording, which does not come back by
// itself, has its stop row alone.
TEST_F(GlobalLogicEvents, ARecordingTheEarlierRunsKillCutIsStoppedAtItsEndAndItsPlanRecordsAgainAfterIt)
{
    const QString plan = QStringLiteral("DeviceID = 8 AND ChannelID = 5 AND SubLogType = %1 AND Info = '%2'");
    const QString stopped =
        plan.arg(PELK_OP_STOP_RECORD).arg(QStringLiteral("Record plan, Stopped: program ended unexpectedly"));
    const QString again = plan.arg(PELK_OP_START_RECORD)
                              .arg(QStringLiteral("Record plan, Recording again after: program ended unexpectedly"));
    const QString manualStopped = QStringLiteral("DeviceID = 8 AND ChannelID = 6 AND SubLogType = %1 AND Info = '%2'")
                                      .arg(PELK_OP_STOP_RECORD)
                                      .arg(QStringLiteral("Stopped: program ended unexpectedly"));
    const QString plainStart = plan.arg(PELK_OP_START_RECORD).arg(QStringLiteral("Record plan"));
    const int before[] = {logRows("operateLogInfo", stopped), logRows("operateLogInfo", again),
                          logRows("operateLogInfo", manualStopped), logRows("operateLogInfo", plainStart)};
    const QDateTime end(QDate(2024, 5, 17), QTime(13, 45, 30));

    fire(1, 14, 8, 5, -1, 0, static_cast<intptr_t>(end.toSecsSinceEpoch()), PELK_RECORD_STOP_PROGRAM_KILLED);
    fire(1, 14, 8, 6, -1, 1, static_cast<intptr_t>(end.toSecsSinceEpoch()), PELK_RECORD_STOP_PROGRAM_KILLED);
    fire(1, 13, 8, 6, 3, 0, 0, PELK_RECORD_STOP_ASKED); // another channel's plan: nothing to go on after
    fire(1, 13, 8, 5, 2, 0, 0, PELK_RECORD_STOP_ASKED);
    fire(1, 14, 8, 5, -1, 0, 0, PELK_RECORD_STOP_ASKED);
    fire(1, 13, 8, 5, 2, 0, 0, PELK_RECORD_STOP_ASKED);

    EXPECT_EQ(logRows("operateLogInfo", stopped) - before[0], 1);
    EXPECT_EQ(logRows("operateLogInfo", again) - before[1], 1) << "the first start only";
    EXPECT_EQ(logRows("operateLogInfo", manualStopped) - before[2], 1);
    EXPECT_EQ(logRows("operateLogInfo", plainStart) - before[3], 1) << "the later start is a plain one";
    EXPECT_EQ(logRows("operateLogInfo", stopped + QStringLiteral(" AND datetime(time) = '2024-05-17 13:45:30'")), 1)
        << "dated at the recording's end";
    removeLogRows("operateLogInfo", QStringLiteral("DeviceID = 8 AND ChannelID IN (5, 6)"));
}

// A stop reported for a channel whose preview never started is no "Stop Preview" of the log:
// the log shows a stop only after its start.
TEST_F(GlobalLogicEvents, APreviewStopIsLoggedOnlyAfterItsStart)
{
    auto rows = [](int code) {
        return logRows("operateLogInfo",
                       QStringLiteral("DeviceID = 6 AND ChannelID = 2 AND SubLogType = %1").arg(code));
    };
    const int starts = rows(PELK_OP_START_PREVIEW);
    const int stops = rows(PELK_OP_STOP_PREVIEW);
    const struct {
        int status;
        int starts;
        int stops;
    } steps[] = {{2, 0, 0}, {0, 1, 0}, {2, 1, 1}, {2, 1, 1}, {1, 2, 1}, {2, 2, 2}};
    for (const auto& step : steps) {
        m_facade->onUpdateRealPlayStatus(6, 2, step.status);
        EXPECT_EQ(rows(PELK_OP_START_PREVIEW) - starts, step.starts);
        EXPECT_EQ(rows(PELK_OP_STOP_PREVIEW) - stops, step.stops);
    }
}

// A PTZ report: only a command the device carried out is logged; a refusal is told, naming
// the channel and the preset or cruise; a cruise edit the device took is confirmed.
TEST_F(GlobalLogicEvents, PtzReportsLogWhatWasDoneAndTellWhatWasNot)
{
    constexpr int kDevice = 7;
    const auto logged = [] {
        return logRows("operateLogInfo",
                       QStringLiteral("DeviceID = %1 AND ChannelID = 1 AND SubLogType = %2")
                           .arg(kDevice)
                           .arg(PELK_OP_PTZ_CONTROL));
    };
    struct Case {
        const char* what;
        int command, result, number;
        int logs;
        const char* notice; // empty: none; the device is not listed, so its name is empty
    };
    const Case cases[] = {
        {"move left", 2, 0, 0, 1, ""},
        {"move left refused", 2, -1, 0, 0, " channel 2: the camera could not be turned."},
        {"zoom refused", 9, -1, 0, 0, " channel 2: the zoom could not be changed."},
        {"preset 5 set", 17, 0, 5, 1, ""},
        {"preset 5 set, refused", 17, -1, 5, 0, " channel 2: preset 5 could not be set."},
        {"preset 9 called, never set", 19, -1, 9, 0, " channel 2: preset 9 could not be called."},
        {"preset 5 deleted, refused", 18, -1, 5, 0, " channel 2: preset 5 could not be deleted."},
        {"preset 3 added to the cruise", 26, 0, 3, 1, " channel 2: preset 3 added to the cruise."},
        {"preset 3 kept out of the cruise", 26, -1, 3, 0, " channel 2: preset 3 could not be added to the cruise."},
        {"cruise 1 cleared", 30, 0, 1, 1, " channel 2: cruise 1 cleared."},
        {"cruise 1 not started", 28, -1, 1, 0, " channel 2: cruise 1 could not be started."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QSignalSpy notices(COperatorNotice::instance(), &COperatorNotice::message);
        const int before = logged();
        fire(3, 18, kDevice, 1, c.command, c.result, 0, c.number);
        EXPECT_EQ(logged() - before, c.logs);
        if (QByteArray(c.notice).isEmpty()) {
            EXPECT_EQ(notices.count(), 0);
            continue;
        }
        ASSERT_EQ(notices.count(), 1);
        EXPECT_EQ(notices[0][0].toString(), QLatin1String(c.notice));
    }
}

TEST_F(GlobalLogicEvents, ProgressIsPassedOnAsPlaybackTimePosition)
{
    CFacadeSpy positions(m_facade, &CGlobalLogic::playbackTimePos);
    CGlobalLogic::onPlayProgress(258, 250, 1773480000, m_facade);
    CGlobalLogic::onPlayProgress(258, 250, 1773480000, nullptr); // no facade: ignored
    ASSERT_EQ(positions.count(), 1);
    EXPECT_EQ(positions[0][0].toLongLong(), 258);
    EXPECT_EQ(positions[0][1].toLongLong(), 250);
    EXPECT_EQ(positions[0][2].toLongLong(), 1773480000);
}

TEST_F(GlobalLogicEvents, WindowsOfALostDeviceAreStoppedAndListedForReconnection)
{
    CGlobalData* data = CGlobalData::instance();
    const int windows[] = {0, 5, 70};
    for (int i = 0; i < 3; ++i)
        data->askWindow(windows[i], kNoDevice, i, i % 2);
    for (int i = 0; i < 3; ++i)
        fire(2, 3, kNoDevice, i, windows[i], 0, 0, i % 2);

    EXPECT_TRUE(data->getPlayingWnds().isEmpty());
    for (int i = 0; i < 3; ++i) {
        int wnd = -1;
        int stream = -1;
        ASSERT_TRUE(data->findReconnectWnd(kNoDevice, i, &wnd, &stream)) << i;
        EXPECT_EQ(wnd, windows[i]);
        EXPECT_EQ(stream, i % 2);
    }
    // The device reports back but cannot be read: the list stays for the next time.
    fire(1, 3, kNoDevice, 0, 1);
    int wnd = -1;
    int stream = -1;
    EXPECT_TRUE(data->findReconnectWnd(kNoDevice, 2, &wnd, &stream));
}

// A close with a negative result is an open the library refused: the window is no longer
// listed as playing. A plain close leaves the list to the stops (it may answer a stop made
// before the window was asked again).
TEST_F(GlobalLogicEvents, AnOpenTheLibraryRefusedIsNoLongerListedAsPlaying)
{
    CGlobalData* data = CGlobalData::instance();
    data->askWindow(3, kNoDevice, 1, 0);
    data->askWindow(70, kNoDevice, 2, 1);
    fire(3, 1, kNoDevice, 2, 70);
    fire(3, 1, kNoDevice, 1, 3, 0, 0, -1);
    fire(3, 1, kNoDevice, 5, 70, 0, 0, -1); // about another channel than window 70 plays
    const QList<sPlayingWnd> playing = data->getPlayingWnds();
    ASSERT_EQ(playing.size(), 1);
    EXPECT_EQ(playing.at(0).wnd, 70);
    EXPECT_EQ(playing.at(0).channel, 2);
}

// One live tile through its life, without a widget: what the facade asks and what the library
// reports is all the layout model of the page that owns the window holds, and no other page's
// model hears of it.
TEST_F(GlobalLogicEvents, ALiveTileWalksFromIdleThroughLostAndRefusedToRemoved)
{
    using State = CLiveLayoutModel::State;
    CGlobalData* data = CGlobalData::instance();
    constexpr int kPage = 1;
    constexpr int kIndex = 5;
    constexpr int kWnd = kPage * CGlobalData::kWindowsPerPage + kIndex;
    const CLiveLayoutModel* owner = data->liveLayout(kPage);
    std::vector<std::unique_ptr<QSignalSpy>> others;
    for (int page = 0; page < CGlobalData::kPageCount; ++page)
        if (page != kPage)
            others.push_back(std::make_unique<QSignalSpy>(data->liveLayout(page), &CLiveLayoutModel::tileChanged));

    const int channel2 = TileBinding::pack(kNoDevice, 2);
    const int channel3 = TileBinding::pack(kNoDevice, 3);
    struct Step {
        const char* name;
        std::function<void()> act;
        State look;
        bool listedPlaying; // among the playing windows (automatic capture, the preview file)
        bool listedLost;    // to reopen when the device comes back
        int binding;
        int refusal;
    };
    const Step steps[] = {
        {"idle", [] {}, State::Idle, false, false, 0, 0},
        {"opening: asked, nothing reported", [&] { data->askWindow(kWnd, kNoDevice, 2, 1); }, State::Opening, true,
         false, channel2, 0},
        {"playing", [] { fire(3, 0, kNoDevice, 2, kWnd); }, State::Playing, true, false, channel2, 0},
        {"lost with its device", [] { fire(2, 3, kNoDevice, 2, kWnd, 0, 0, 1); }, State::Lost, false, true, channel2,
         0},
        {"the close answering the lost window's stop", [] { fire(3, 1, kNoDevice, 2, kWnd); }, State::Lost, false, true,
         channel2, 0},
        {"reopened", [&] { data->askWindow(kWnd, kNoDevice, 2, 1); }, State::Opening, true, false, channel2, 0},
        {"playing again", [] { fire(3, 0, kNoDevice, 2, kWnd); }, State::Playing, true, false, channel2, 0},
        {"asked for another channel: shows the old one until it closes",
         [&] { data->askWindow(kWnd, kNoDevice, 3, 0); }, State::Playing, true, false, channel3, 0},
        {"the old channel closed", [] { fire(3, 1, kNoDevice, 2, kWnd); }, State::Opening, true, false, channel3, 0},
        {"refused", [] { fire(3, 1, kNoDevice, 3, kWnd, 0, 0, -1); }, State::Idle, false, false, 0, -1},
        {"asked and played once more",
         [&] {
             data->askWindow(kWnd, kNoDevice, 3, 0);
             fire(3, 0, kNoDevice, 3, kWnd);
         },
         State::Playing, true, false, channel3, 0},
        {"its device removed: shown until the library closes it", [&] { data->releaseDevice(kNoDevice); },
         State::Playing, false, false, channel3, 0},
        {"closed: empty", [] { fire(3, 1, kNoDevice, 3, kWnd); }, State::Idle, false, false, 0, 0},
    };
    for (const Step& step : steps) {
        step.act();
        const CLiveLayoutModel::Tile tile = owner->tile(kIndex);
        EXPECT_EQ(tile.look(), step.look) << step.name;
        EXPECT_EQ(owner->binding(kIndex), step.binding) << step.name;
        EXPECT_EQ(tile.refusal, step.refusal) << step.name;
        bool listed = false;
        for (const sPlayingWnd& wnd : data->getPlayingWnds())
            listed = listed || wnd.wnd == kWnd;
        EXPECT_EQ(listed, step.listedPlaying) << step.name;
        int wnd = -1;
        int stream = -1;
        const bool lost = data->findReconnectWnd(kNoDevice, 2, &wnd, &stream);
        EXPECT_EQ(lost, step.listedLost) << step.name;
        if (lost) {
            EXPECT_EQ(wnd, kWnd) << step.name;
            EXPECT_EQ(stream, 1) << step.name;
        }
    }
    for (const auto& spy : others)
        EXPECT_EQ(spy->count(), 0) << "a report about window " << kWnd << " reached another page";
}

// The Record button of a tile shows the operator's recording of its window: it goes off with
// every end of that recording that the window names, also when the window already shows another
// camera; a recording cut by a lost channel goes on once it is back, and keeps it on.
TEST_F(GlobalLogicEvents, TheOperatorsRecordingEndingForGoodTurnsItsTilesRecordButtonOff)
{
    constexpr int kPage = 1;
    constexpr int kIndex = 2;
    constexpr int kWnd = kPage * CGlobalData::kWindowsPerPage + kIndex;
    QSignalSpy marks(CGlobalData::instance()->liveLayout(kPage), &CLiveLayoutModel::recordingChanged);
    const struct {
        const char* name;
        int window;
        int manual;
        int why;
        bool off; // the tile is told its recording is off
    } cases[] = {
        {"stopped: a click, its window closed or given another camera", kWnd, 1, PELK_RECORD_STOP_ASKED, true},
        {"a full disk", kWnd, 1, PELK_RECORD_STOP_DISK_FULL, true},
        {"a failed write", kWnd, 1, PELK_RECORD_STOP_WRITE_FAILED, true},
        {"no next file", kWnd, 1, PELK_RECORD_STOP_NO_FILE, true},
        {"its device lost: it goes on when back", kWnd, 1, PELK_RECORD_STOP_DEVICE_OFFLINE, false},
        {"its stream lost: it goes on when back", kWnd, 1, PELK_RECORD_STOP_STREAM_LOST, false},
        {"the plan's recording", -1, 0, PELK_RECORD_STOP_ASKED, false},
        {"an earlier run's, found at the start", -1, 1, PELK_RECORD_STOP_PROGRAM_KILLED, false},
    };
    for (const auto& c : cases) {
        marks.clear();
        fire(1, 13, kNoDevice, 0, kWnd, 1);
        fire(1, 14, kNoDevice, 0, c.window, c.manual, 0, c.why);
        ASSERT_GE(marks.count(), 1) << c.name;
        EXPECT_EQ(marks.count(), c.off ? 2 : 1) << c.name;
        EXPECT_EQ(marks.last().at(0).toInt(), kIndex) << c.name;
        EXPECT_EQ(marks.last().at(1).toBool(), !c.off) << c.name;
    }
}

TEST_F(GlobalLogicEvents, ATourStepReachesOnlyARegisteredTourPage)
{
    CFacadeSpy steps(m_facade, &CGlobalLogic::tourChangeWindowMode);
    QObject page;
    m_facade->setTourPage(&page);
    fire(3, 17, 0, 0, 9);
    m_facade->setTourPage(nullptr);
    fire(3, 17, 0, 0, 16);
    ASSERT_EQ(steps.count(), 1);
    EXPECT_EQ(steps[0][0].toInt(), 9);
}

// An offline device is retried for as long as it stays away and every try is reported: the
// same failure again changes nothing the operator sees and reaches no receiver; another
// failure, a login and a loss do.
TEST_F(GlobalLogicEvents, ALoginFailingAsBeforeReachesNoReceiver)
{
    constexpr int kRetried = 9997;
    fire(1, 4, kRetried, 0, 0); // shown offline
    const struct Step {
        const char* name;
        int kind;
        int result;
        bool passed;
    } steps[] = {
        {"first failure", 3, -1, true},
        {"same failure", 3, -1, false},
        {"same failure again", 3, -1, false},
        {"another failure", 3, -3, true},
        {"logged in", 3, 100, true},
        {"login reported again", 3, 1, true},
        {"lost", 4, 0, true},
        {"no connection, offline as shown", 3, 0, false},
        {"failure after the loss", 3, -4, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        AllSignals spies(m_facade);
        fire(1, s.kind, kRetried, 0, s.result);
        EXPECT_EQ(!spies.emitted().empty(), s.passed);
    }
}

// The GUI work of a refused try of an offline device, counted as the signals the facade queues
// to the GUI thread. A try refused as "device offline" while the rows say "Offline" changes
// nothing the operator sees; a failure changes nothing of the record but its login result,
// which no row shows, so it never rewrites the device's rows. A login does, and so does a loss.
TEST_F(GlobalLogicEvents, ARefusedTryOfAnOfflineDeviceChangesNoRow)
{
    // A device by UUID: this client has no relay, its one login fails at once and is never
    // tried again, so no try of the library's own mixes with the ones fired here.
    CFacadeSpy status(m_facade, &CGlobalLogic::updateDeviceStatus);
    const int device = m_facade->addDevice(0, 4, QString(), 0, QStringLiteral("UUID-OFFLINE-TRIES"),
                                           QStringLiteral("admin"), QString(), QStringLiteral("Gate"), 0, false);
    ASSERT_GT(device, 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            for (int i = 0; i < status.count(); ++i)
                if (status[i][0].toInt() == device)
                    return true;
            return false;
        },
        30000));
    const std::multiset<std::string> shownOffline{"updateDeviceStatus", "deviceDisconected",
                                                  "updateDeviceDisconnectStatus"};
    const struct Step {
        const char* name;
        int kind;
        int result;
        std::multiset<std::string> work;
    } steps[] = {
        {"lost", 4, 0, shownOffline},
        {"refused as offline", 3, -3, {}},
        {"no connection", 3, 0, {}},
        {"timed out", 3, -4, shownOffline},
        {"timed out again", 3, -4, {}},
        {"logged in",
         3,
         100,
         {"updateDeviceStatus", "deviceConnected", "updateDeviceDisconnectStatus", "updateDeviceInfo"}},
        {"lost again", 4, 0, shownOffline},
        {"wrong password", 3, -7, shownOffline},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        AllSignals spies(m_facade);
        fire(1, s.kind, device, 0, s.result);
        EXPECT_EQ(spies.emitted(), s.work);
    }
    EXPECT_TRUE(removeDeviceAndWait(device));
}

// Rows built again start as "Not Connected": the next failure is shown on them even when it
// is the one shown before.
TEST_F(GlobalLogicEvents, DevicesLoadedAgainShowTheirNextLoginFailure)
{
    constexpr int kReloaded = 9996;
    fire(1, 3, kReloaded, 0, -1);
    m_facade->loadDevices();
    CFacadeSpy status(m_facade, &CGlobalLogic::updateDeviceStatus);
    fire(1, 3, kReloaded, 0, -1);
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status[0][1].toInt(), -1);
}

TEST_F(GlobalLogicEvents, GroupsAndDevicesAnnounceWhatChangedWithUtf8Names)
{
    QStringList order;
    QObject receiver;
    QObject::connect(m_facade, &CGlobalLogic::groupAdded, &receiver, [&](Pelk_DeviceGroupInfo group) {
        order << QStringLiteral("group ") + FieldText::read(group.Name);
    });
    QObject::connect(m_facade, &CGlobalLogic::deviceAdded, &receiver, [&](Pelk_DeviceInfo device) {
        order << QStringLiteral("device ") + FieldText::read(device.Name);
    });
    QObject::connect(m_facade, &CGlobalLogic::deviceRemoved, &receiver, [&](Pelk_DeviceInfo device) {
        order << QStringLiteral("removed ") + FieldText::read(device.Name);
    });
    QObject::connect(m_facade, &CGlobalLogic::groupRemoved, &receiver,
                     [&](long) { order << QStringLiteral("group removed"); });

    const QString groupName = QStringLiteral("Hof Süd 東");
    const int group = m_facade->addGroup(groupName);
    ASSERT_GT(group, 0);
    Pelk_DeviceGroupInfo stored;
    ASSERT_EQ(m_facade->getGroupInfo(group, &stored), 1);
    EXPECT_EQ(FieldText::read(stored.Name), groupName); // UTF-8 both ways
    EXPECT_EQ(m_facade->getGroupInfo(group, nullptr), -1);

    // Addresses of the documentation range: nobody answers, the devices stay offline.
    for (const char* name : {"Tor 1", "Tor 2"})
        ASSERT_GT(m_facade->addDevice(group, 0, QStringLiteral("192.0.2.%1").arg(name[4]), 34567, QString(),
                                      QStringLiteral("admin"), QString(), QString::fromUtf8(name), 0, true),
                  0);
    ASSERT_GE(m_facade->removeGroup(group), 1);
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("group ") + groupName, QStringLiteral("device Tor 1"),
                           QStringLiteral("device Tor 2"), QStringLiteral("removed Tor 1"),
                           QStringLiteral("removed Tor 2"), QStringLiteral("group removed")}));
}

TEST_F(GlobalLogicEvents, ALocalRecordSearchWithoutResultStillAnswersOnce)
{
    CFacadeSpy found(m_facade, &CGlobalLogic::recordSearched);
    m_facade->qureyLocalRecordByChannel(kNoDevice, 0, QDateTime::fromSecsSinceEpoch(0), QDateTime::currentDateTime(),
                                        0);
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found[0][3].toInt(), -1);
}

// The operator's recording is no plan: starting and stopping it leaves the window's stored
// plan as it was. Disabling the plan keeps its days and span, and a window without a plan gets
// none from it.
TEST_F(GlobalLogicEvents, TheOperatorsRecordingLeavesThePlanAndDisablingKeepsItsTimes)
{
    Pelk_RecordPlan plan;
    plan.Wnd = 12;
    plan.Enable = 1;
    plan.Begin = 3600;
    plan.End = 7200;
    ASSERT_EQ(Pelk_Client_SetRecordPlan(&plan), 1);
    EXPECT_TRUE(m_facade->recordsByPlan(12));
    EXPECT_TRUE(m_facade->plannedWindows().contains(12));

    m_facade->startRecord(12); // nothing plays in the window: nothing records
    m_facade->stopRecord(12);
    Pelk_RecordPlan stored;
    ASSERT_EQ(Pelk_Client_GetRecordPlan(12, &stored), 1);
    EXPECT_EQ(stored.Enable, 1);
    EXPECT_EQ(m_facade->isManualRecording(12), 0);

    EXPECT_EQ(m_facade->disableRecordPlan(12), 1);
    ASSERT_EQ(Pelk_Client_GetRecordPlan(12, &stored), 1);
    EXPECT_EQ(stored.Enable, 0);
    EXPECT_EQ(stored.Begin, 3600);
    EXPECT_EQ(stored.End, 7200);
    EXPECT_FALSE(m_facade->recordsByPlan(12));
    EXPECT_FALSE(m_facade->plannedWindows().contains(12));

    EXPECT_EQ(m_facade->disableRecordPlan(13), 1);
    EXPECT_EQ(Pelk_Client_GetRecordPlan(13, &stored), -1);
}

namespace {

// MetaCall events (queued signals and posted calls) an object receives.
class MetaCallCounter : public QObject
{
public:
    int calls = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++calls;
        return false;
    }
};

} // namespace

// A recorder of 64 channels opening reports each window from the library's thread: the reports
// reach the page all, in the order they came, and an event in between (a device lost) keeps its
// place; the GUI thread gets a few posted calls for them, not one per report and receiver.
TEST_F(GlobalLogicEvents, WindowReportsFromALibraryThreadArriveInOrderInFewPostedCalls)
{
    constexpr int kWindows = 64;
    QObject page;
    std::vector<std::string> seen;
    QObject::connect(m_facade, &CGlobalLogic::showVideoRsp, &page,
                     [&](int wnd, long) { seen.push_back("opened " + std::to_string(wnd)); });
    QObject::connect(m_facade, &CGlobalLogic::resolutionChanged, &page, [&](int wnd, int width, int) {
        seen.push_back("size " + std::to_string(wnd) + " " + std::to_string(width));
    });
    QObject::connect(m_facade, &CGlobalLogic::updateDeviceStatus, &page,
                     [&](long device, int) { seen.push_back("lost " + std::to_string(device)); });
    // What earlier cases left posted to the facade is not this case's.
    QCoreApplication::sendPostedEvents();
    MetaCallCounter pageCalls;
    MetaCallCounter facadeCalls;
    page.installEventFilter(&pageCalls);
    m_facade->installEventFilter(&facadeCalls);

    std::thread library([] {
        for (int wnd = 0; wnd < kWindows; ++wnd) {
            fire(3, 0, kNoDevice, wnd, wnd); // the video opened
            fire(3, 7, wnd, 352 + wnd, 288); // its picture size
            if (wnd == kWindows / 2)
                fire(1, 4, kNoDevice, 0, 0); // the device is lost halfway
        }
    });
    library.join();

    const size_t expected = 2 * kWindows + 1;
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= expected; }, 30000));
    QCoreApplication::processEvents();
    m_facade->removeEventFilter(&facadeCalls);
    std::vector<std::string> wanted;
    for (int wnd = 0; wnd < kWindows; ++wnd) {
        wanted.push_back("opened " + std::to_string(wnd));
        wanted.push_back("size " + std::to_string(wnd) + " " + std::to_string(352 + wnd));
        if (wnd == kWindows / 2)
            wanted.push_back("lost " + std::to_string(kNoDevice));
    }
    EXPECT_EQ(seen, wanted);
    // The batch before the device lost, the lost device's own signal to each of its receivers
    // and the batch after it: a handful, where a call per report and receiver made 129.
    EXPECT_LE(pageCalls.calls + facadeCalls.calls, 8);
}
