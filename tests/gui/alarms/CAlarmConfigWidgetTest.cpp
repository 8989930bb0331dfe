// The "Alarm Config" window: the four alarm switches and their sound switches, set by clicks
// and Apply, decide at once which alarms of the simulated device reach the list and the sound
// player; Apply keeps the values it did not show; a settings file that cannot be written is
// not reported as a success; Play plays the language's own files.
#include "AlarmsTestSupport.h"
#include "WaitUntil.h"

#include "CDeviceSimulator.h"

#include "alarms/CAlarmConfigWidget.h"
#include "alarms/CAlarmGlobalConfigWidget.h"
#include "ground/CAppPaths.h"
#include "ground/CAppSettings.h"
#include "shell/CFuncWidgetManager.h"
#include "ground/CGlobalData.h"
#include "widgets/CModelManager.h"
#include "widgets/CAlarmListModel.h"
#include "widgets/ItemRoles.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Drives the window with mouse clicks and judges it from outside: by the toast, the stored
// settings, the shared alarm list and the files handed to the player. Settings, list, player and
// sound path belong to the process and outlive a window, so the fixture resets them around a test.
// A click changes a box alone; Apply stores the page, and showing it loads the stored values
// again. The row table ties a row's widgets to its sound file and device code, so the tests can
// walk the rows in loops.
[[maybe_unused]] const auto* const g_alarmConfigWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new AlarmsEnvironment);

constexpr int kBudgetMs = 30000;

// The page's rows, top to bottom: alarm switch, sound switch, file field and file name.
struct Kind {
    const char* alarmBox;
    const char* soundBox;
    const char* field;
    // A bare name, appended to the sound path to form what the field shows and the player
    // receives.
    const char* file;
    // Sent as the last number of the simulator's alarm command: "alarm 1 4" raises motion on
    // position 1.
    int eventCode; // what the device sends for the kind
};
// Order matters: the index is also the number given to playButton(), and rows 0 and 3 serve as the
// marker in the device test.
const Kind kKinds[] = {
    {"checkBoxEnableMotionDetect", "checkBoxEnableMDSound", "lineEditSoundFileMD", "motion.wav", 4},
    {"checkBoxBlindDetect", "checkBoxBDSound", "lineEditSoundFileBD", "cover.wav", 6},
    {"checkBoxEnableVideoLoss", "checkBoxEnableVLSound", "lineEditSoundFileVL", "lost.wav", 0},
    {"checkBoxEnableIOAlarm", "checkBoxEnableIOASound", "lineEditSoundFileIOA", "outAlarm.wav", 1},
};

// The ten stored values, in the file's own words.
const char* const kBoolKeys[] = {
    "AlarmGlobal/MotionDetect", "AlarmGlobal/VideoLoss",    "AlarmGlobal/BlindDetect",
    "AlarmGlobal/IOAlarm",      "AlarmGlobal/SoundMD",      "AlarmGlobal/SoundVL",
    "AlarmGlobal/SoundBD",      "AlarmGlobal/SoundIOAlarm", "AlarmGlobal/AlarmRecord",
};

QStandardItemModel* alarmList()
{
    return CModelManager::instance()->model(ModelNo::AlarmList);
}

// Writes the eight switches straight to the settings, without a window. The record switch and the
// pre-record time are left as they are.
void setAllSwitches(bool on)
{
    for (void (*set)(bool) :
         {&CAppSettings::setAlarmMotionDetect, &CAppSettings::setAlarmVideoLoss, &CAppSettings::setAlarmBlindDetect,
          &CAppSettings::setAlarmIOAlarm, &CAppSettings::setAlarmSoundMD, &CAppSettings::setAlarmSoundVL,
          &CAppSettings::setAlarmSoundBD, &CAppSettings::setAlarmSoundIOAlarm})
        set(on);
}

class AlarmConfigWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path must end in a slash, because file names are appended to it as they are.
        CGlobalData::instance()->setSoundPath(FacadeEnvironment::basePath() + QStringLiteral("/sound/English/"));
        CModelManager::instance()->alarms()->onClearList();
        FacadeEnvironment::player().played.clear();
        clearToast();
        m_window = std::make_unique<CAlarmConfigWidget>();
        m_window->resize(1000, 500);
    }
    void TearDown() override
    {
        // The window goes first, so no page is alive while the stored values change under it.
        m_window.reset();
        // The settings outlive the test; switches left on would let alarms through in tests that
        // follow.
        setAllSwitches(false);
        CModelManager::instance()->alarms()->onClearList();
    }

    CAlarmGlobalConfigWidget* page() const { return m_window->globalPage(); }
    QCheckBox* box(const char* name) const { return page()->findChild<QCheckBox*>(QLatin1String(name)); }
    QLineEdit* field(const char* name) const { return page()->findChild<QLineEdit*>(QLatin1String(name)); }

    void show()
    {
        m_window->show();
        // Clicks need a window on screen. A failed assertion here leaves this helper, not the
        // calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Sets a box by clicking it when it differs.
    void setBox(const char* name, bool on)
    {
        QCheckBox* target = box(name);
        ASSERT_NE(target, nullptr) << name;
        // A click toggles, so a box already in the wanted state must not be clicked. The point
        // lies near the left edge because the middle of a wide box may be past its clickable part.
        if (target->isChecked() != on)
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));
        ASSERT_EQ(target->isChecked(), on) << name;
    }
    // The click is delivered before this returns, so callers can read the toast at once.
    void apply() { QTest::mouseClick(page()->applyButton(), Qt::LeftButton); }

    std::unique_ptr<CAlarmConfigWidget> m_window;
};

} // namespace

TEST_F(AlarmConfigWindow, IdFourteenIsOneWindowWithTheGlobalTab)
{
    CFuncWidgetManager::destroyInstance();
    CFuncWidgetManager* manager = CFuncWidgetManager::instance();
    // The test takes ownership; the window is deleted when the test ends, after the manager.
    std::unique_ptr<QWidget> window(manager->getWidget(CFuncWidgetManager::FuncAlarmConfig));
    auto* config = qobject_cast<CAlarmConfigWidget*>(window.get());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(manager->getWidget(CFuncWidgetManager::FuncAlarmConfig), window.get());
    ASSERT_EQ(config->tabWidget()->count(), 1);
    EXPECT_EQ(config->tabWidget()->tabText(0), QStringLiteral("Global Config"));
    EXPECT_EQ(config->tabWidget()->widget(0), config->globalPage());
    EXPECT_EQ(CFuncWidgetManager::rightOf(CFuncWidgetManager::FuncAlarmConfig), 6);
    CFuncWidgetManager::destroyInstance();
}

TEST_F(AlarmConfigWindow, TheNextDeviceAlarmFollowsTheSwitchesWithoutARestart)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator sim;
    CDeviceSimulator::Options options;
    options.channels = 4;
    options.alarmInputs = 2;
    ASSERT_TRUE(sim.Start(options)) << sim.Output().toStdString();
    CGlobalLogic* facade = CGlobalLogic::instance();
    QList<long> connected;
    QList<int> kept; // alarm types the facade passed on
    // Context of both connections: they end with it, and being declared after the two lists the
    // lambdas write to, it is destroyed before them.
    QObject receiver;
    QObject::connect(facade, &CGlobalLogic::deviceConnected, &receiver, [&](long device) { connected.append(device); });
    QObject::connect(facade, &CGlobalLogic::alarmInfo, &receiver,
                     [&](Pelk_LogInfo info) { kept.append(info.SubLogType); });
    const int device =
        facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), sim.Port(), QString(), QStringLiteral("admin"),
                          QStringLiteral("admin"), QStringLiteral("Gate"), 0, true);
    ASSERT_GT(device, 0);
    ASSERT_TRUE(waitUntil([&] { return connected.contains(device); }, kBudgetMs));
    show();

    int channel = 0;
    for (int k = 0; k < 4; ++k) {
        const Kind& kind = kKinds[k];
        // A second kind, kept but silent, follows every alarm under test: once its row is
        // there, the alarm before it has been handled either way.
        const Kind& marker = kKinds[k == 3 ? 0 : 3];
        for (const bool alarmOn : {false, true}) {
            for (const bool soundOn : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1 alarm %2 sound %3")
                                 .arg(QLatin1String(kind.file))
                                 .arg(alarmOn)
                                 .arg(soundOn)
                                 .toStdString());
                // Everything goes off first, so of the four kinds just the tested one and the
                // marker can add a row.
                for (const Kind& other : kKinds) {
                    setBox(other.alarmBox, false);
                    setBox(other.soundBox, false);
                }
                setBox(kind.alarmBox, alarmOn);
                setBox(kind.soundBox, soundOn);
                // The marker's sound stays off, so a played file can come from the tested kind
                // alone.
                setBox(marker.alarmBox, true);
                apply();
                EXPECT_EQ(toastText(), QStringLiteral("Success!"));

                kept.clear();
                FacadeEnvironment::player().played.clear();
                CModelManager::instance()->alarms()->onClearList();
                const int at = channel++ % 2;
                ASSERT_EQ(sim.Control(QStringLiteral("alarm %1 %2").arg(at).arg(kind.eventCode)), QStringLiteral("ok"));
                // Code 12 is in no row of the table and must leave no trace: the counts below have
                // no place for it.
                ASSERT_EQ(sim.Control(QStringLiteral("alarm %1 12").arg(at)), QStringLiteral("ok"));
                ASSERT_EQ(sim.Control(QStringLiteral("alarm %1 %2").arg(at).arg(marker.eventCode)),
                          QStringLiteral("ok"));
                // An alarm comes on the library's thread and reaches each receiver as a call of
                // its own: the list can have its row while this test's call still waits. Both
                // are waited for, so none is left over for the next round.
                const int rows = alarmOn ? 2 : 1;
                // With the alarm on, its own row and the marker's make 2; with it off, the
                // marker's row stands alone.
                ASSERT_TRUE(
                    waitUntil([&] { return alarmList()->rowCount() == rows && kept.size() == rows; }, kBudgetMs))
                    << alarmList()->rowCount() << ' ' << kept.size();
                EXPECT_EQ(kept.size(), alarmOn ? 2 : 1);
                EXPECT_EQ(alarmList()->rowCount(), alarmOn ? 2 : 1);
                // Sound needs both switches: sound on with the alarm off must play nothing. With
                // both on for row 0, one entry ending in motion.wav is expected.
                const QStringList expected = alarmOn && soundOn
                    ? QStringList{CGlobalData::instance()->getSoundPath() + QLatin1String(kind.file)}
                    : QStringList{};
                EXPECT_EQ(FacadeEnvironment::player().played, expected);
            }
        }
    }
    // The facade outlives this test and the simulator does not, so the device is taken out while
    // the simulator still exists.
    facade->removeDevice(device);
}

TEST_F(AlarmConfigWindow, ApplyKeepsTheTenStoredValuesIncludingTheHiddenOnes)
{
    // A fixed seed makes a failing round come back with the same values.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // Same order as kBoolKeys, which the comparison below indexes together with it: 1 is video
        // loss, 2 blind detection, 8 the record switch.
        bool values[9];
        for (bool& value : values)
            value = random.bounded(2) == 1;
        const int preRecord = random.bounded(11);
        CAppSettings::setAlarmMotionDetect(values[0]);
        CAppSettings::setAlarmVideoLoss(values[1]);
        CAppSettings::setAlarmBlindDetect(values[2]);
        CAppSettings::setAlarmIOAlarm(values[3]);
        CAppSettings::setAlarmSoundMD(values[4]);
        CAppSettings::setAlarmSoundVL(values[5]);
        CAppSettings::setAlarmSoundBD(values[6]);
        CAppSettings::setAlarmSoundIOAlarm(values[7]);
        CAppSettings::setAlarmRecord(values[8]);
        CAppSettings::setPreRecordTime(preRecord);

        show();
        // An unapplied click is forgotten at the next show.
        setBox(kKinds[round % 4].alarmBox, !box(kKinds[round % 4].alarmBox)->isChecked());
        // Loading happens on show, so the window must go away and return. In round 0 the motion
        // box was flipped; were the flip to survive, Apply would store the opposite of values[0].
        m_window->hide();
        show();
        clearToast();
        apply();
        EXPECT_EQ(toastText(), QStringLiteral("Success!"));
        m_window->hide();

        QSettings file(CAppPaths::configFile(), QSettings::IniFormat);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(file.value(QLatin1String(kBoolKeys[i])).toBool(), values[i]) << kBoolKeys[i];
        EXPECT_EQ(file.value(QStringLiteral("AlarmGlobal/PreRecordTime")).toInt(), preRecord);
        EXPECT_EQ(CAppSettings::getAlarmRecord(), values[8]);
        EXPECT_EQ(CAppSettings::getPreRecordTime(), preRecord);
    }
    // isHidden() is true for a widget hidden itself, not for one merely inside a hidden window, so
    // the check means something although the window is hidden by now.
    EXPECT_TRUE(box("checkBoxAlarmRecord")->isHidden());
    EXPECT_TRUE(field("lineEditPreRecord")->isHidden());
}

TEST_F(AlarmConfigWindow, ASettingsFileThatCannotBeWrittenIsNoSuccess)
{
    const QString path = CAppPaths::configFile();
    const QString aside = path + QStringLiteral(".aside");
    ASSERT_TRUE(!QFile::exists(path) || QFile::rename(path, aside));
    // A folder in the file's place cannot be replaced, whoever runs the test.
    ASSERT_TRUE(QDir().mkdir(path));
    show();
    setBox(kKinds[0].alarmBox, true);
    apply();
    // Kept as text, so the folder can be removed and the file restored before the message is
    // judged.
    const QString told = toastText();
    // rmdir() removes an empty folder only, so this also shows that Apply left nothing inside.
    ASSERT_TRUE(QDir().rmdir(path));
    if (QFile::exists(aside)) {
        ASSERT_TRUE(QFile::rename(aside, path));
    }
    EXPECT_FALSE(told.isEmpty());
    EXPECT_NE(told, QStringLiteral("Success!"));

    // Once the file is back, Apply says so again.
    clearToast();
    apply();
    EXPECT_EQ(toastText(), QStringLiteral("Success!"));
}

TEST_F(AlarmConfigWindow, PlayPlaysTheLanguagesOwnFileOfEachRow)
{
    show();
    const QString folder = CGlobalData::instance()->getSoundPath();
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(kKinds[row].file);
        EXPECT_EQ(field(kKinds[row].field)->text(), folder + QLatin1String(kKinds[row].file));
        EXPECT_FALSE(field(kKinds[row].field)->isEnabled());
        FacadeEnvironment::player().played.clear();
        QTest::mouseClick(page()->playButton(row), Qt::LeftButton);
        EXPECT_EQ(FacadeEnvironment::player().played, QStringList{folder + QLatin1String(kKinds[row].file)});
    }
    // Another language's folder shows at the next show.
    CGlobalData::instance()->setSoundPath(FacadeEnvironment::basePath() + QStringLiteral("/sound/Chinese/"));
    // Showing a window that is already visible sends no show event, so it is hidden first to make
    // the page read the path again.
    m_window->hide();
    show();
    EXPECT_EQ(field(kKinds[3].field)->text(),
              FacadeEnvironment::basePath() + QStringLiteral("/sound/Chinese/outAlarm.wav"));
}
