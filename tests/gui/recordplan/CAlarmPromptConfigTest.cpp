// The alarm prompt page over the logged-in user's settings: what it shows, stores and plays.
#include "RecordPlanTestSupport.h"

#include "widgets/DesktopSeams.h"
#include "recordplan/CAlarmPromptConfig.h"
#include "ground/AppSettingKeys.h"
#include "ground/CAlarmSound.h"
#include "ground/CAppSettings.h"
#include "ground/IAlarmSoundPlayer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>

#include <sys/stat.h>

namespace {

// Registering from a static initialiser puts the environment in place before the tests run.
// googletest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] const auto* const g_alarmPromptConfigEnvironment =
    ::testing::AddGlobalTestEnvironment(new RecordPlanEnvironment);

// Stands in for the real sound output and notes each path, so a test can compare what would have
// been heard.
struct Player : IAlarmSoundPlayer {
    void play(const QString& filePath) override { played << filePath; }
    QStringList played;
};

// The order is that of the page's rows: index 2 is the Video Loss row both here and in path() and
// the Browse buttons. Reordering the keys breaks the tests that use a row number.
const char* const kKeys[] = {"CameraMaskingPath", "MotionDetectPath", "VideoLossPath",
                             "DiskFullPath",      "DiskErrorPath",    "ExternalPath"};

class AlarmPrompt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removing the group deletes every key below it. The temporary QSettings writes its
        // changes when it is destroyed, so a page built afterwards finds no stored values.
        QSettings(userConfigFile(), QSettings::IniFormat).remove(QStringLiteral("AlarmSoundPath"));
        CAlarmSound::setPlayer(&m_player);
        clearToast();
    }
    void TearDown() override
    {
        // The player is a member of the fixture, so its pointer has to be withdrawn before the
        // fixture is destroyed.
        CAlarmSound::setPlayer(nullptr);
        DesktopSeams::setOpenFileHandler({});
    }
    // Reads through a new QSettings object, so the answer comes from the settings and not from the
    // page. A key that was never written gives an invalid QVariant.
    static QVariant stored(const QString& key)
    {
        return QSettings(userConfigFile(), QSettings::IniFormat).value(QStringLiteral("AlarmSoundPath/") + key);
    }
    QLineEdit* path(CAlarmPromptConfig& page, int row)
    {
        return page.findChild<QLineEdit*>(QStringLiteral("lineEditSound%1").arg(row));
    }

    Player m_player;
};

TEST_F(AlarmPrompt, WithoutStoredValuesTheDefaultsShowAndApplyWritesTheWholeGroup)
{
    CAlarmPromptConfig page;
    EXPECT_EQ(page.findChild<QComboBox*>()->currentText(), QStringLiteral("Main Stream"));
    EXPECT_FALSE(page.findChild<QCheckBox*>(QStringLiteral("checkBoxLoopPlay"))->isChecked());
    for (int row = 0; row < CAlarmPromptConfig::kSoundRows; ++row)
        EXPECT_TRUE(path(page, row)->text().isEmpty());
    clickText<QToolButton>(&page, QStringLiteral("Apply"));
    EXPECT_EQ(stored(QStringLiteral("isLoop")).toInt(), 0);
    EXPECT_EQ(stored(QStringLiteral("AlarmLinkVideoType")).toInt(), 0);
    for (const char* key : kKeys) {
        // A valid but empty value shows that Apply wrote the key; a skipped key would also read as
        // an empty string.
        EXPECT_TRUE(stored(QLatin1String(key)).isValid()) << key;
        EXPECT_TRUE(stored(QLatin1String(key)).toString().isEmpty()) << key;
    }
    EXPECT_TRUE(toastText().isEmpty());
}

TEST_F(AlarmPrompt, ApplyingUneditedKeepsRandomStoredValuesAndAnEditReachesTheFile)
{
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    QRandomGenerator random(108);
    for (int round = 0; round < 4; ++round) {
        const int type = random.bounded(2);
        const int loop = random.bounded(2);
        QStringList files;
        for (const char* key : kKeys) {
            // bounded(3) yields 0, 1 or 2. Zero selects the empty string, so about a third of the
            // rows check that an empty path survives as well.
            const QString file = random.bounded(3)
                ? QStringLiteral("/sounds/%1-%2.wav").arg(QLatin1String(key)).arg(random.generate())
                : QString();
            files << file;
        }
        CAppSettings::setUserInt(AppKey::AlarmLinkVideoType, type);
        CAppSettings::setUserInt(AppKey::AlarmSoundLoop, loop);
        {
            // The enclosing block destroys this object, and so writes the paths, before the page
            // is built.
            QSettings file(userConfigFile(), QSettings::IniFormat);
            for (int row = 0; row < 6; ++row)
                file.setValue(QStringLiteral("AlarmSoundPath/") + QLatin1String(kKeys[row]), files[row]);
        }
        CAlarmPromptConfig page;
        clickText<QToolButton>(&page, QStringLiteral("Apply"));
        EXPECT_EQ(stored(QStringLiteral("AlarmLinkVideoType")).toInt(), type);
        EXPECT_EQ(stored(QStringLiteral("isLoop")).toInt(), loop);
        for (int row = 0; row < 6; ++row)
            EXPECT_EQ(stored(QLatin1String(kKeys[row])).toString(), files[row]);
    }
    CAlarmPromptConfig page;
    // Answers in place of a file dialog. The filter names the row that asked, which confirms that
    // browse[2] belongs to Video Loss.
    DesktopSeams::setOpenFileHandler([](const QString&, const QString& filter) {
        EXPECT_EQ(filter, QStringLiteral("Video Loss File(*.wav)"));
        return QStringLiteral("/sounds/lost.wav");
    });
    QList<QPushButton*> browse;
    for (QPushButton* button : page.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Browse"))
            browse << button;
    ASSERT_EQ(browse.size(), 6);
    QTest::mouseClick(browse[2], Qt::LeftButton);
    tick(page.findChild<QCheckBox*>(QStringLiteral("checkBoxLoopPlay")));
    // Read after the tick but before Apply: if the tick itself stored the value, the later
    // comparison with 1 - loopBefore would fail.
    const int loopBefore = stored(QStringLiteral("isLoop")).toInt();
    clickText<QToolButton>(&page, QStringLiteral("Apply"));
    EXPECT_EQ(stored(QStringLiteral("VideoLossPath")).toString(), QStringLiteral("/sounds/lost.wav"));
    EXPECT_EQ(stored(QStringLiteral("isLoop")).toInt(), 1 - loopBefore);

    // A cancelled choice keeps the row.
    DesktopSeams::setOpenFileHandler([](const QString&, const QString&) { return QString(); });
    QTest::mouseClick(browse[2], Qt::LeftButton);
    EXPECT_EQ(path(page, 2)->text(), QStringLiteral("/sounds/lost.wav"));
}

TEST_F(AlarmPrompt, ListenPlaysTheRowsFileThroughTheSoundPlayerAndAnEmptyRowNothing)
{
    CAlarmPromptConfig page;
    // The path is only typed, never applied, so Listen has to take it from the line edit.
    path(page, 1)->setText(QStringLiteral("/sounds/motion.wav"));
    QList<QToolButton*> listen;
    for (QToolButton* button : page.findChildren<QToolButton*>())
        if (button->text() == QStringLiteral("Listen"))
            listen << button;
    ASSERT_EQ(listen.size(), 6);
    // Row 0 is empty and must add nothing; the list may hold just the file of row 1.
    QTest::mouseClick(listen[0], Qt::LeftButton);
    QTest::mouseClick(listen[1], Qt::LeftButton);
    EXPECT_EQ(m_player.played, QStringList{QStringLiteral("/sounds/motion.wav")});
}

TEST_F(AlarmPrompt, AFailedWriteIsReported)
{
    // The page is built while the file is still intact, so only the write by Apply meets the
    // folder.
    CAlarmPromptConfig page;
    path(page, 0)->setText(QStringLiteral("/sounds/cover.wav"));
    // A folder in place of the file: no user, root included, can write it.
    const QString file = userConfigFile();
    CAppSettings::setUserInt(AppKey::AlarmSoundLoop, 0); // the file exists
    const QString aside = file + QStringLiteral(".aside");
    ASSERT_TRUE(QFile::rename(file, aside));
    ASSERT_TRUE(QDir().mkdir(file));
    clickText<QToolButton>(&page, QStringLiteral("Apply"));
    EXPECT_EQ(toastText(), QStringLiteral("Failed to save the settings!"));
    // The folder must go first, because QFile::rename does not replace something that already has
    // the target name. Putting the file back gives later tests their settings again.
    QDir().rmdir(file);
    ASSERT_TRUE(QFile::rename(aside, file));
}

} // namespace
