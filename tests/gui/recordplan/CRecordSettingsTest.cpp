// The record settings window over the real library: what it shows of the stored plans and
// storage settings, what Apply and Restore Default send, and what they refuse.
#include "RecordPlanTestSupport.h"

#include "recordplan/CRecordSettings.h"
#include "ground/AppSettingKeys.h"
#include "ground/CAppSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>

#include <array>
#include <cstring>
#include <functional>

namespace {

[[maybe_unused]] const auto* const g_recordSettingsEnvironment =
    ::testing::AddGlobalTestEnvironment(new RecordPlanEnvironment);

Pelk_RecordPlan stored(int wnd)
{
    Pelk_RecordPlan plan;
    plan.Wnd = -99;
    CGlobalLogic::instance()->getRecordPlan(wnd, &plan);
    return plan;
}

std::array<Pelk_RecordPlan, CRecordSettings::kWindows> allPlans()
{
    std::array<Pelk_RecordPlan, CRecordSettings::kWindows> plans;
    for (int wnd = 0; wnd < CRecordSettings::kWindows; ++wnd)
        plans[static_cast<size_t>(wnd)] = stored(wnd);
    return plans;
}

bool samePlan(const Pelk_RecordPlan& a, const Pelk_RecordPlan& b)
{
    // Byte 5 is padding: compare field by field.
    return a.Wnd == b.Wnd && a.Enable == b.Enable && a.DaysOfWeek == b.DaysOfWeek && a.Begin == b.Begin
        && a.End == b.End && a.bDaysWeek == b.bDaysWeek && a.bMon == b.bMon && a.bTue == b.bTue && a.bWedn == b.bWedn
        && a.bThur == b.bThur && a.bFri == b.bFri && a.bSat == b.bSat && a.bSun == b.bSun;
}

std::string describe(const Pelk_RecordPlan& p)
{
    return QStringLiteral("wnd %1 enable %2 dow %3 %4-%5 every %6 days %7%8%9%10%11%12%13")
        .arg(p.Wnd)
        .arg(p.Enable)
        .arg(p.DaysOfWeek)
        .arg(p.Begin)
        .arg(p.End)
        .arg(p.bDaysWeek)
        .arg(p.bMon)
        .arg(p.bTue)
        .arg(p.bWedn)
        .arg(p.bThur)
        .arg(p.bFri)
        .arg(p.bSat)
        .arg(p.bSun)
        .toStdString();
}

Pelk_RecordSettings storedSettings()
{
    Pelk_RecordSettings settings;
    CGlobalLogic::instance()->getRecordSettings(&settings);
    return settings;
}

void storeSettings(int leaveSpace, int packageTime, bool cover, const QStringList& disks)
{
    Pelk_RecordSettings settings;
    settings.LeaveSpace = leaveSpace;
    settings.PackageTime = packageTime;
    settings.IsCover = cover ? 1 : 0;
    for (const QString& disk : disks)
        settings.Disks.push_back(disk.toStdString());
    ASSERT_EQ(CGlobalLogic::instance()->setRecordSettings(&settings), 1);
}

void storePlan(const Pelk_RecordPlan& plan)
{
    ASSERT_EQ(CGlobalLogic::instance()->setRecordPlan(&plan), 1);
}

// Every window back to a plan of nothing, and the bounds back to none.
void resetLibrary()
{
    for (int wnd = 0; wnd < CRecordSettings::kWindows; ++wnd) {
        Pelk_RecordPlan plan;
        plan.Wnd = wnd;
        storePlan(plan);
    }
    storeSettings(5000, 30, true, {});
    for (const CTextSetting* key : {&AppKey::RecordMinLeaveSpace, &AppKey::RecordMaxLeaveSpace,
                                    &AppKey::RecordMinPackageTime, &AppKey::RecordMaxPackageTime}) {
        QSettings file(userConfigFile(), QSettings::IniFormat);
        file.remove(key->Key());
    }
}

class RecordSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetLibrary();
        clearToast();
    }
    // Nothing stays behind for the tests after: a plan left enabled is what a later test's
    // window opens with, and ticking its switches there would turn it off.
    void TearDown() override
    {
        m_window.reset();
        resetLibrary();
    }

    // The window as the function-window manager makes it, shown.
    CRecordSettings& open()
    {
        m_window = std::make_unique<CRecordSettings>(CGlobalLogic::instance());
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return *m_window;
    }
    void choose(int key) // -1 "All", else a window
    {
        m_window->windowList()->setCurrentIndex(key + 1);
    }
    void apply() { clickText<QToolButton>(m_window.get(), QStringLiteral("Apply")); }
    template <typename T>
    T* child(const char* name) const
    {
        return m_window->findChild<T*>(QLatin1String(name));
    }

    FakeVolumes m_volumes;
    std::unique_ptr<CRecordSettings> m_window;
};

TEST_F(RecordSettings, BoundsComeFromThePerUserFileAndFallBackOnBadValues)
{
    struct Case {
        const char* minLeave;
        const char* maxLeave;
        const char* minPackage;
        const char* maxPackage;
        const char* leaveText;
        const char* packageText;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "5000-5000000(MB)", "5-120(minute)"},
        {"1", "9000", "1", "60", "1-9000(MB)", "1-60(minute)"},
        {"abc", "9000", "-5", "60", "5000-9000(MB)", "5-60(minute)"},
        {"3000000000", "9000", "1", "2147483647", "5000-9000(MB)", "1-2147483647(minute)"},
        {"9000", "8000", "70", "60", "5000-5000000(MB)", "5-120(minute)"}, // min above max
    };
    for (const Case& c : cases) {
        resetLibrary();
        const std::pair<const CTextSetting*, const char*> values[] = {{&AppKey::RecordMinLeaveSpace, c.minLeave},
                                                                      {&AppKey::RecordMaxLeaveSpace, c.maxLeave},
                                                                      {&AppKey::RecordMinPackageTime, c.minPackage},
                                                                      {&AppKey::RecordMaxPackageTime, c.maxPackage}};
        for (const auto& [key, value] : values)
            if (value)
                CAppSettings::setUserText(*key, QString::fromLatin1(value));
        CRecordSettings& window = open();
        EXPECT_EQ(child<QLabel>("labelReseveSpace")->text(), QLatin1String(c.leaveText)) << c.leaveText;
        EXPECT_EQ(child<QLabel>("labelPacketTime")->text(), QLatin1String(c.packageText)) << c.packageText;
        const QStringList leave = QString::fromLatin1(c.leaveText).chopped(4).split(QLatin1Char('-'));
        EXPECT_EQ(child<QSpinBox>("m_sbLeaveSpace")->minimum(), leave[0].toInt());
        EXPECT_EQ(child<QSpinBox>("m_sbLeaveSpace")->maximum(), leave[1].toInt());
        EXPECT_EQ(child<QSpinBox>("m_sbPackageTime")->singleStep(), 5);
        (void)window;
        m_window.reset();
    }
}

TEST_F(RecordSettings, OnlyWritableDataVolumesAreOfferedAndNothingIsCreatedOnThem)
{
    const QString data = m_volumes.add(100 * kGiB, 50 * kGiB);
    m_volumes.addRoot(QStringLiteral("/"), 100 * kGiB, 50 * kGiB);
    m_volumes.addRoot(QStringLiteral("/mnt/a,b"), 100 * kGiB, 50 * kGiB);
    const QString trailing = m_volumes.add(10 * kGiB, 5 * kGiB);
    CRecordSettings& window = open();
    // The system volume stands as a record folder of its own; a root holding the list separator
    // is not offered; a root is offered without trailing slash.
    const QString folder = CRecordSettings::systemRecordFolder();
    QStringList expected{data, trailing, folder};
    expected.sort();
    EXPECT_EQ(window.driveRoots(), expected);
    EXPECT_EQ(window.driveBox(folder)->text(), folder + QStringLiteral(" (system volume)"));
    EXPECT_TRUE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A one-partition machine: only "/" is writable. Recordings get a folder there, a disk stored
// in the file that the list does not show survives Apply, and an enabled plan without any disk
// is refused instead of being accepted and never recording.
TEST_F(RecordSettings, WithOnlyTheSystemVolumeTheRecordFolderIsOfferedAndAPlanNeedsADisk)
{
    m_volumes.addRoot(QStringLiteral("/"), 100 * kGiB, 50 * kGiB);
    const QString folder = CRecordSettings::systemRecordFolder();
    QDir(folder).removeRecursively();

    open();
    choose(4);
    tick(child<QCheckBox>("m_ckbEnable"));
    apply();
    EXPECT_EQ(toastText(),
              QStringLiteral("Recording is enabled but no disk is chosen: tick a disk for the recordings!"));
    EXPECT_EQ(stored(4).Enable, 0);

    ASSERT_NE(m_window->driveBox(folder), nullptr);
    tick(m_window->driveBox(folder));
    tick(child<QCheckBox>("m_ckbEveryDay")); // an enabled plan needs a day to record on
    apply();
    EXPECT_EQ(toastText(), QStringLiteral("Success!"));
    EXPECT_EQ(stored(4).Enable, 1);
    ASSERT_EQ(storedSettings().Disks, std::list<std::string>{folder.toStdString()});
    EXPECT_TRUE(QFileInfo(folder).isDir());
    m_window.reset();

    // A folder set by hand in the file is no volume of the list: it gets a box of its own, its
    // room is measured on the volume that holds it, and an unedited Apply keeps it.
    const QStringList hand{QStringLiteral("/srv/records"), folder};
    storeSettings(5000, 30, true, hand);
    open();
    for (const QString& disk : hand) {
        ASSERT_NE(m_window->driveBox(disk), nullptr) << disk.toStdString();
        EXPECT_TRUE(m_window->driveBox(disk)->isChecked()) << disk.toStdString();
    }
    apply();
    EXPECT_EQ(toastText(), QStringLiteral("Success!"));
    QStringList kept;
    for (const std::string& disk : storedSettings().Disks)
        kept << QString::fromStdString(disk);
    kept.sort();
    QStringList expected = hand;
    expected.sort();
    EXPECT_EQ(kept, expected);
    QDir(folder).removeRecursively();
}

// Random valid stored values, shown and applied unedited, read back as they were: nothing of
// a window the form does not show is lost, and no other window changes.
TEST_F(RecordSettings, ApplyingUneditedKeepsEveryStoredValue)
{
    const QString diskA = m_volumes.add(500 * kGiB, 200 * kGiB);
    const QString diskB = m_volumes.add(500 * kGiB, 300 * kGiB);
    QRandomGenerator random(31);
    for (int round = 0; round < 6; ++round) {
        resetLibrary();
        const int wnd = random.bounded(CRecordSettings::kWindows);
        Pelk_RecordPlan plan;
        plan.Wnd = wnd;
        plan.Enable = random.bounded(2);
        plan.DaysOfWeek = static_cast<uint16_t>(random.bounded(200));
        plan.Begin = random.bounded(86000);
        plan.End = plan.Begin + 1 + random.bounded(86399 - plan.Begin);
        plan.bDaysWeek = random.bounded(2);
        uint8_t* days[7] = {&plan.bMon, &plan.bTue, &plan.bWedn, &plan.bThur, &plan.bFri, &plan.bSat, &plan.bSun};
        for (uint8_t* day : days)
            *day = plan.bDaysWeek ? 1 : random.bounded(2); // "every day" shows all seven ticked
        storePlan(plan);
        QStringList disks;
        if (random.bounded(2))
            disks << diskA;
        if (random.bounded(2))
            disks << diskB;
        disks.sort();
        const int leave = 5000 + random.bounded(100000);
        const int package = 5 + random.bounded(116);
        const bool cover = random.bounded(2);
        storeSettings(leave, package, cover, disks);
        const auto before = allPlans();

        open();
        choose(wnd);
        apply();
        EXPECT_EQ(toastText(), QStringLiteral("Success!"));
        const auto after = allPlans();
        for (int other = 0; other < CRecordSettings::kWindows; ++other)
            EXPECT_TRUE(samePlan(after[static_cast<size_t>(other)], before[static_cast<size_t>(other)]))
                << "round " << round << ": " << describe(after[static_cast<size_t>(other)]) << " was "
                << describe(before[static_cast<size_t>(other)]);
        const Pelk_RecordSettings settings = storedSettings();
        EXPECT_EQ(settings.LeaveSpace, leave);
        EXPECT_EQ(settings.PackageTime, package);
        EXPECT_EQ(settings.IsCover != 0, cover);
        QStringList storedDisks;
        for (const std::string& disk : settings.Disks)
            storedDisks << QString::fromStdString(disk);
        EXPECT_EQ(storedDisks, disks);
        m_window.reset();
    }
}

TEST_F(RecordSettings, AnEditedFieldOfTheShownWindowReachesTheLibrary)
{
    const QString disk = m_volumes.add(100 * kGiB, 50 * kGiB);
    open();
    choose(3);
    tick(m_window->driveBox(disk));
    tick(child<QCheckBox>("m_ckbEnable"));
    child<QTimeEdit>("m_teStart")->setTime(QTime(8, 0, 0));
    child<QTimeEdit>("m_teEnd")->setTime(QTime(23, 59, 59));
    tick(child<QCheckBox>("m_ckbTuesday"));
    apply();
    const Pelk_RecordPlan plan = stored(3);
    EXPECT_EQ(plan.Enable, 1);
    EXPECT_EQ(plan.Begin, 8 * 3600);
    EXPECT_EQ(plan.End, 86399);
    EXPECT_EQ(plan.bTue, 1);
    EXPECT_EQ(plan.bMon, 0);
}

// What Apply sends, and what it refuses before sending anything.
TEST_F(RecordSettings, ApplyChecksTheWholeFormFirstAndSendsOnlyTheShownChoice)
{
    const QString small = m_volumes.add(100 * kGiB, 4 * kGiB);   // below 5 GiB
    const QString eleven = m_volumes.add(100 * kGiB, 11 * kGiB); // enough for 10240 MB
    const QString ten = m_volumes.add(100 * kGiB, 10 * kGiB);    // not enough for 10240 MB
    struct Case {
        const char* name;
        int key; // window shown, -1 "All"
        QTime start, end;
        QStringList disks; // ticked
        int leaveSpace;
        bool everyDay;
        bool sent;         // anything reached the library
        const char* toast; // expected toast ("" none)
    };
    const Case cases[] = {
        // clang-format off
        {"one window", 5, QTime(1, 0), QTime(2, 0), {}, 5000, false, true, "Success!"},
        {"all windows", -1, QTime(3, 0), QTime(4, 0), {}, 5000, true, true, "Success!"},
        {"equal times", 5, QTime(1, 0), QTime(1, 0), {}, 5000, false, false, ""},
        {"start after end", -1, QTime(5, 0), QTime(1, 0), {}, 5000, false, false, ""},
        {"too little room", -1, QTime(1, 0), QTime(2, 0), {small}, 5000, false, false,
         "Not applied: %1 cannot hold recordings: 4096 MB free, a record disk needs the reserve + 1 GiB (6024 MB)."},
        {"eleven GiB for 10240 MB", 5, QTime(1, 0), QTime(2, 0), {eleven}, 10240, false, true, "Success!"},
        {"ten GiB for 10240 MB", 5, QTime(1, 0), QTime(2, 0), {ten}, 10240, false, false,
         "Not applied: %1 cannot hold recordings: 10240 MB free, a record disk needs the reserve + 1 GiB (11264 MB)."},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLibrary();
        clearToast();
        const auto before = allPlans();
        open();
        choose(2); // visited, then left: Apply must not send it
        choose(c.key);
        child<QTimeEdit>("m_teStart")->setTime(c.start);
        child<QTimeEdit>("m_teEnd")->setTime(c.end);
        if (c.everyDay)
            tick(child<QCheckBox>("m_ckbEveryDay"));
        for (const QString& disk : c.disks)
            tick(m_window->driveBox(disk));
        child<QSpinBox>("m_sbLeaveSpace")->setValue(c.leaveSpace);
        bool warned = false;
        if (c.start >= c.end)
            answerNextBox([&warned](CMessageBox* box) {
                warned = box->findChildren<QLabel*>().size() > 0;
                pressEscape(box);
            });
        apply();
        EXPECT_EQ(warned, c.start >= c.end);
        const QString toast = QString::fromLatin1(c.toast);
        EXPECT_EQ(toastText(), toast.contains(QLatin1String("%1")) ? toast.arg(c.disks.value(0)) : toast);
        const auto after = allPlans();
        for (int wnd = 0; wnd < CRecordSettings::kWindows; ++wnd) {
            const bool target = c.sent && (c.key == -1 || c.key == wnd);
            const Pelk_RecordPlan& plan = after[static_cast<size_t>(wnd)];
            if (!target) {
                EXPECT_TRUE(samePlan(plan, before[static_cast<size_t>(wnd)])) << "window " << wnd;
                continue;
            }
            EXPECT_EQ(plan.Begin, CRecordSettings::secondsOf(c.start)) << "window " << wnd;
            EXPECT_EQ(plan.End, CRecordSettings::secondsOf(c.end)) << "window " << wnd;
            EXPECT_EQ(plan.bDaysWeek, c.everyDay ? 1 : 0);
            EXPECT_EQ(plan.bSun, c.everyDay ? 1 : 0);
        }
        const Pelk_RecordSettings settings = storedSettings();
        EXPECT_EQ(settings.LeaveSpace, c.sent ? c.leaveSpace : 5000);
        EXPECT_EQ(settings.Disks.size(), c.sent ? static_cast<size_t>(c.disks.size()) : 0u);
        m_window.reset();
    }
}

// An operator's first try: a fresh window has no day ticked. An enabled plan that applies on no
// day would be stored with "Success!" and never record: it is refused, naming the days, and
// nothing is sent; with a day ticked it goes through.
TEST_F(RecordSettings, AnEnabledPlanOfNoDayIsRefusedAndNamesTheDays)
{
    const QString disk = m_volumes.add(100 * kGiB, 50 * kGiB);
    for (const int key : {6, CRecordSettings::kAllKey}) {
        SCOPED_TRACE(key);
        resetLibrary();
        clearToast();
        const auto before = allPlans();
        open();
        choose(key);
        tick(m_window->driveBox(disk));
        tick(child<QCheckBox>("m_ckbEnable"));
        apply();
        EXPECT_EQ(toastText(),
                  QStringLiteral(
                      "Recording is enabled but no day of the week is ticked: tick Every Day or the days to record!"));
        const auto after = allPlans();
        for (int wnd = 0; wnd < CRecordSettings::kWindows; ++wnd)
            EXPECT_TRUE(samePlan(after[static_cast<size_t>(wnd)], before[static_cast<size_t>(wnd)]))
                << "window " << wnd;
        EXPECT_TRUE(storedSettings().Disks.empty()) << "the settings wait for the whole form";

        tick(child<QCheckBox>("m_ckbSaturday"));
        apply();
        EXPECT_EQ(toastText(), QStringLiteral("Success!"));
        EXPECT_EQ(stored(key == CRecordSettings::kAllKey ? 63 : key).Enable, 1);
        EXPECT_EQ(stored(key == CRecordSettings::kAllKey ? 63 : key).bSat, 1);
        m_window.reset();
    }
}

// The window measures a disk as the recorder does: a disk is accepted only with at least a GiB
// above the reserve, which is when the recorder records on it. Below that it was accepted and
// recording never started.
TEST_F(RecordSettings, ADiskIsAcceptedOnlyWithTheRoomTheRecorderNeeds)
{
    struct Case {
        const char* name;
        qint64 freeBytes;
        bool accepted;
    } cases[] = {
        {"5.5 GiB for 5000 MB", 5 * kGiB + kGiB / 2, false},
        {"a MiB short of 5000 + 1024 MB", qint64(5000 + 1024 - 1) << 20, false},
        {"exactly 5000 + 1024 MB", qint64(5000 + 1024) << 20, true},
    };
    // The refusal names the disk with the figures of the line the list shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetLibrary();
        clearToast();
        const QString disk = m_volumes.add(100 * kGiB, c.freeBytes);
        open();
        choose(1);
        tick(m_window->driveBox(disk));
        apply();
        EXPECT_EQ(toastText(),
                  c.accepted ? QStringLiteral("Success!")
                             : QStringLiteral("Not applied: %1 cannot hold recordings: %2 MB free, a "
                                              "record disk needs the reserve + 1 GiB (6024 MB).")
                                   .arg(disk)
                                   .arg(c.freeBytes >> 20));
        EXPECT_EQ(storedSettings().Disks.size(), c.accepted ? 1u : 0u);
        m_window.reset();
    }
}

// With Overwrite the record disk sits just above the reserve, full of recordings Overwrite
// replaces, with 500 MB above the reserve. Every setting stays changeable: Stop recording, a new
// package time and a higher reserve are stored and shown when the window opens again. Only a
// disk the operator adds must have the room, and its refusal stores nothing.
TEST_F(RecordSettings, TheRecordDiskInOverwriteUseNeverLocksTheSettingsOnlyAnAddedDiskIsMeasured)
{
    const QString inUse = m_volumes.add(6 * kGiB, qint64(5000 + 500) << 20);
    const QString added = m_volumes.add(100 * kGiB, qint64(5000 + 500) << 20);
    storeSettings(5000, 30, true, {inUse});
    open();
    ASSERT_TRUE(m_window->driveBox(inUse)->isChecked());
    tick(child<QRadioButton>("m_rbStopRec"));
    child<QSpinBox>("m_sbPackageTime")->setValue(45);
    child<QSpinBox>("m_sbLeaveSpace")->setValue(5200);
    apply();
    EXPECT_EQ(toastText(), QStringLiteral("Success!"));
    const auto expectStored = [&](const char* when) {
        const Pelk_RecordSettings settings = storedSettings();
        EXPECT_EQ(settings.IsCover, 0) << when;
        EXPECT_EQ(settings.PackageTime, 45) << when;
        EXPECT_EQ(settings.LeaveSpace, 5200) << when;
        EXPECT_EQ(settings.Disks, (std::list<std::string>{inUse.toStdString()})) << when;
    };
    expectStored("after Apply");

    clearToast();
    tick(m_window->driveBox(added));
    tick(child<QRadioButton>("m_rbRecover"));
    apply();
    EXPECT_EQ(toastText(),
              QStringLiteral("Not applied: %1 cannot hold recordings: 5500 MB free, a record disk needs "
                             "the reserve + 1 GiB (6224 MB).")
                  .arg(added));
    expectStored("after the refused Apply");

    m_window.reset();
    open();
    EXPECT_TRUE(child<QRadioButton>("m_rbStopRec")->isChecked());
    EXPECT_EQ(child<QSpinBox>("m_sbPackageTime")->value(), 45);
    EXPECT_EQ(child<QSpinBox>("m_sbLeaveSpace")->value(), 5200);
    EXPECT_TRUE(m_window->driveBox(inUse)->isChecked());
    EXPECT_FALSE(m_window->driveBox(added)->isChecked());
}

// A 2.5 GiB stick cannot hold recordings at the smallest reserve: before the operator ticks it
// the window names it under the list and in its box's tip, with its room and the room it needs,
// and follows the reserve the operator types; a disk with room is never named.
TEST_F(RecordSettings, ADiskWithoutRoomForTheReserveIsNamedWithItsRoomAndTheNeed)
{
    const QString stick = m_volumes.add(4 * kGiB, 2 * kGiB + kGiB / 2);
    const QString large = m_volumes.add(100 * kGiB, 7 * kGiB);
    storeSettings(5000, 30, true, {large});
    const auto line = [&](const QString& root, qint64 freeMib, int needMib) {
        return QStringLiteral("%1 cannot hold recordings: %2 MB free, a record disk needs the reserve + 1 GiB (%3 MB).")
            .arg(root)
            .arg(freeMib)
            .arg(needMib);
    };
    open();
    auto* room = child<QLabel>("labelDiskRoom");
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->isVisible());
    EXPECT_EQ(room->text(), line(stick, 2560, 6024));
    EXPECT_EQ(m_window->driveBox(stick)->toolTip(), line(stick, 2560, 6024));
    EXPECT_TRUE(m_window->driveBox(large)->toolTip().isEmpty());
    EXPECT_TRUE(m_window->driveBox(large)->isChecked());

    // A reserve of 7000 MB leaves the 7 GiB disk short too; both are named, in the list's order.
    QSpinBox* reserve = child<QSpinBox>("m_sbLeaveSpace");
    reserve->selectAll();
    QTest::keyClicks(reserve, QStringLiteral("7000"));
    QStringList both{line(stick, 2560, 8024), line(large, 7168, 8024)};
    if (large < stick)
        std::swap(both[0], both[1]);
    EXPECT_EQ(room->text(), both.join(QLatin1Char('\n')));
    EXPECT_EQ(m_window->driveBox(large)->toolTip(), line(large, 7168, 8024));

    reserve->selectAll();
    QTest::keyClicks(reserve, QStringLiteral("5000"));
    EXPECT_EQ(room->text(), line(stick, 2560, 6024));
    EXPECT_TRUE(m_window->driveBox(large)->toolTip().isEmpty());
}

// A disk that is plugged in but cannot take recordings is not offered; the window names it with
// the reason instead of leaving the operator to guess why it is missing.
TEST_F(RecordSettings, ADiskTheMachineHasButDoesNotOfferIsNamedWithTheReason)
{
    const QString large = m_volumes.add(100 * kGiB, 50 * kGiB);
    m_volumes.addRefused(QStringLiteral("/media/operator/CDROM"), CStorageVolume::Refusal::ReadOnly);
    m_volumes.addRefused(QStringLiteral("/mnt/shared"), CStorageVolume::Refusal::NotWritable);
    m_volumes.addRefused(QStringLiteral("/media/operator/CARD"), CStorageVolume::Refusal::NotReady);
    m_volumes.addRefused(QStringLiteral("/"), CStorageVolume::Refusal::NotWritable);
    storeSettings(5000, 30, true, {large});
    open();
    auto* room = child<QLabel>("labelDiskRoom");
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->isVisible());
    EXPECT_EQ(room->text(),
              QStringList({QStringLiteral("/media/operator/CDROM is not offered: it is mounted read-only."),
                           QStringLiteral("/mnt/shared is not offered: this user may not write there."),
                           QStringLiteral("/media/operator/CARD is not offered: it is not ready.")})
                  .join(QLatin1Char('\n')));
    for (const char* root : {"/media/operator/CDROM", "/mnt/shared", "/media/operator/CARD"})
        EXPECT_EQ(m_window->driveBox(QString::fromLatin1(root)), nullptr) << root;
    EXPECT_TRUE(m_window->driveBox(large)->isChecked());
}

TEST_F(RecordSettings, AStoredReserveOfZeroShowsAsTheMinimumAndTimesOutsideTheDayAreClamped)
{
    storeSettings(0, 500, false, {});
    Pelk_RecordPlan plan;
    plan.Wnd = 0;
    plan.Begin = -20;
    plan.End = 90000;
    storePlan(plan);
    open();
    EXPECT_EQ(child<QSpinBox>("m_sbLeaveSpace")->value(), 5000);
    EXPECT_EQ(child<QSpinBox>("m_sbPackageTime")->value(), 120);
    EXPECT_TRUE(child<QRadioButton>("m_rbStopRec")->isChecked());
    EXPECT_EQ(child<QTimeEdit>("m_teStart")->time(), QTime(0, 0, 0));
    EXPECT_EQ(child<QTimeEdit>("m_teEnd")->time(), QTime(23, 59, 59));
    apply();
    EXPECT_EQ(storedSettings().LeaveSpace, 5000);
}

// The live view's Record button disables a plan when the operator says so: an Apply meanwhile,
// of another window or of the storage settings with that window shown, must not enable it again
// with a copy read before.
TEST_F(RecordSettings, APlanDisabledFromTheLiveViewMeanwhileStaysDisabledAfterApply)
{
    const struct {
        const char* what;
        int shown;
    } cases[] = {{"another window's span", 2}, {"the file length, the window shown", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetLibrary();
        clearToast();
        Pelk_RecordPlan plan;
        plan.Wnd = 7;
        plan.Enable = 1;
        plan.bDaysWeek = 1;
        storePlan(plan);
        open();
        choose(7);
        choose(c.shown);
        EXPECT_EQ(child<QCheckBox>("m_ckbEnable")->isChecked(), c.shown == 7);
        ASSERT_EQ(CGlobalLogic::instance()->disableRecordPlan(7), 1);
        if (c.shown == 7) {
            QSpinBox* length = child<QSpinBox>("m_sbPackageTime");
            length->selectAll();
            QTest::keyClicks(length, QStringLiteral("60"));
        } else {
            child<QTimeEdit>("m_teStart")->setTime(QTime(1, 0));
        }
        apply();
        EXPECT_EQ(toastText(), QStringLiteral("Success!"));
        EXPECT_EQ(stored(7).Enable, 0);
        EXPECT_EQ(storedSettings().PackageTime, c.shown == 7 ? 60 : 30);
        m_window.reset();
    }
}

// Windows whose plans differ, as they are after the operator stopped two tiles' plans from the
// live view: "All" shows what differs half-ticked, and an Apply writes into every window only
// what the operator changed on the form, onto each window's own plan; storage settings alone
// rewrite no plan, and a box clicked round to half-ticked again changes nothing.
TEST_F(RecordSettings, AllShowsWhereTheWindowsDifferAndApplyWritesOnlyWhatTheOperatorChanged)
{
    const QString disk = m_volumes.add(100 * kGiB, 50 * kGiB);
    // Even windows every day, odd ones Monday to Friday; the second half from 02:00; windows 0
    // and 5 switched off.
    const auto planOf = [](int wnd) {
        Pelk_RecordPlan plan;
        plan.Wnd = wnd;
        plan.Enable = wnd == 0 || wnd == 5 ? 0 : 1;
        plan.DaysOfWeek = static_cast<uint16_t>(wnd + 1);
        plan.Begin = wnd < 32 ? 3600 : 7200;
        plan.End = 86399;
        plan.bDaysWeek = wnd % 2 == 0 ? 1 : 0;
        plan.bMon = plan.bTue = plan.bWedn = plan.bThur = plan.bFri = 1;
        plan.bSat = plan.bSun = plan.bDaysWeek;
        return plan;
    };
    const auto clicks = [this](const char* box, int times) {
        return [this, box, times] {
            for (int i = 0; i < times; ++i)
                tick(child<QCheckBox>(box));
        };
    };
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::function<void(Pelk_RecordPlan&)> expected; // what becomes of each window's plan
        int packageTime;                                // stored afterwards
        bool diskTicked;
    };
    const Case cases[] = {
        {"storage settings only",
         [this, disk] {
             QSpinBox* length = child<QSpinBox>("m_sbPackageTime");
             length->selectAll();
             QTest::keyClicks(length, QStringLiteral("45"));
             tick(m_window->driveBox(disk));
         },
         [](Pelk_RecordPlan&) {}, 45, true},
        {"Enable Record ticked", clicks("m_ckbEnable", 1), [](Pelk_RecordPlan& plan) { plan.Enable = 1; }, 30, false},
        {"Enable Record unticked", clicks("m_ckbEnable", 2), [](Pelk_RecordPlan& plan) { plan.Enable = 0; }, 30, false},
        {"Enable Record clicked round to mixed", clicks("m_ckbEnable", 3), [](Pelk_RecordPlan&) {}, 30, false},
        {"Saturday ticked", clicks("m_ckbSaturday", 1), [](Pelk_RecordPlan& plan) { plan.bSat = 1; }, 30, false},
        {"Every Day clicked round to mixed", clicks("m_ckbEveryDay", 3), [](Pelk_RecordPlan&) {}, 30, false},
        {"the start time", [this] { child<QTimeEdit>("m_teStart")->setTime(QTime(6, 30)); },
         [](Pelk_RecordPlan& plan) { plan.Begin = 6 * 3600 + 30 * 60; }, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetLibrary();
        storeSettings(5000, 30, true, {disk});
        if (c.diskTicked)
            storeSettings(5000, 30, true, {});
        for (int wnd = 0; wnd < CRecordSettings::kWindows; ++wnd)
            storePlan(planOf(wnd));
        clearToast();
        open(); // "All" first
        EXPECT_EQ(child<QCheckBox>("m_ckbEnable")->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(child<QCheckBox>("m_ckbEveryDay")->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(child<QCheckBox>("m_ckbSaturday")->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(child<QCheckBox>("m_ckbMonday")->checkState(), Qt::Checked);
        EXPECT_FALSE(child<QCheckBox>("m_ckbMonday")->isTristate()) << "the same in every window";
        EXPECT_TRUE(child<QFrame>("m_weekFrame")->isEnabled());
        EXPECT_TRUE(child<QLabel>("labelSpanMixed")->isVisible()) << "the spans differ";

        c.edit();
        apply();
        EXPECT_EQ(toastText(), QStringLiteral("Success!"));
        for (int wnd = 0; wnd < CRecordSettings::kWindows; ++wnd) {
            Pelk_RecordPlan expected = planOf(wnd);
            c.expected(expected);
            const Pelk_RecordPlan plan = stored(wnd);
            EXPECT_TRUE(samePlan(plan, expected)) << describe(plan) << " expected " << describe(expected);
        }
        const Pelk_RecordSettings settings = storedSettings();
        EXPECT_EQ(settings.PackageTime, c.packageTime);
        EXPECT_EQ(settings.Disks, std::list<std::string>{disk.toStdString()});
        choose(40);
        EXPECT_FALSE(child<QLabel>("labelSpanMixed")->isVisible()) << "one window's span is its own";
        m_window.reset();
    }
}

TEST_F(RecordSettings, RestoreDefaultClearsEveryWindowOnlyAfterYes)
{
    const QString disk = m_volumes.add(100 * kGiB, 50 * kGiB);
    for (int wnd : {3, 40, 63}) {
        Pelk_RecordPlan plan;
        plan.Wnd = wnd;
        plan.Enable = 1;
        plan.Begin = 100;
        plan.End = 2000;
        plan.bMon = 1;
        storePlan(plan);
    }
    storeSettings(9000, 60, false, {disk});
    open();
    choose(7); // the only window visited

    answerNextBox(pressEscape);
    clickText<QToolButton>(m_window.get(), QStringLiteral("Restore Default"));
    EXPECT_EQ(stored(40).Enable, 1) << "Escape is no answer";
    EXPECT_EQ(storedSettings().LeaveSpace, 9000);

    answerNextBox(pressYes);
    clickText<QToolButton>(m_window.get(), QStringLiteral("Restore Default"));
    for (int wnd = 0; wnd < CRecordSettings::kWindows; ++wnd) {
        const Pelk_RecordPlan plan = stored(wnd);
        EXPECT_EQ(plan.Enable, 0) << wnd;
        EXPECT_EQ(plan.Begin, 0) << wnd;
        EXPECT_EQ(plan.End, 0) << wnd;
        EXPECT_EQ(plan.DaysOfWeek, 0) << wnd;
    }
    EXPECT_EQ(stored(40).bMon, 1) << "the day flags stay";
    const Pelk_RecordSettings settings = storedSettings();
    EXPECT_EQ(settings.LeaveSpace, 5000);
    EXPECT_EQ(settings.PackageTime, 30);
    EXPECT_EQ(settings.IsCover, 1);
    EXPECT_TRUE(settings.Disks.empty());
    EXPECT_FALSE(m_window->driveBox(disk)->isChecked());
    EXPECT_TRUE(child<QRadioButton>("m_rbRecover")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("m_ckbEnable")->isChecked());
    EXPECT_EQ(child<QTimeEdit>("m_teEnd")->time(), QTime(23, 59, 59));
}

TEST_F(RecordSettings, EveryDayTicksAndLocksTheSevenDays)
{
    open();
    choose(4);
    tick(child<QCheckBox>("m_ckbEveryDay"));
    EXPECT_FALSE(child<QFrame>("m_weekFrame")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("m_ckbSunday")->isChecked());
    apply();
    const Pelk_RecordPlan plan = stored(4);
    EXPECT_EQ(plan.bDaysWeek, 1);
    EXPECT_EQ(plan.bMon + plan.bTue + plan.bWedn + plan.bThur + plan.bFri + plan.bSat + plan.bSun, 7);
}

} // namespace
