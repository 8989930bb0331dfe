// What the build puts beside the program is complete and readable: every skin has each image
// the windows load by name and a colour for every role, its style sheet is left with no colour
// name unreplaced, the German translation and the alarm sounds are there, and version.txt reads.
// The test program sits in the program folder, so it reads the very files the program would.

#include "ground/CAppPaths.h"
#include "ground/CAppVersionInfo.h"
#include "ground/CGlobalLogic.h"
#include "ground/CSkin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMovie>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

const char* const kImages[] = {
    // clang-format off
    "icons/orvane.png", "icons/edit.png", "icons/wnd_backgroud.png", "buttons/Home.png", "buttons/Monitor.png",
    "buttons/DeviceManager.png", "buttons/PlayBack.png", "buttons/RecordSettings.png", "buttons/Log.png",
    "buttons/AlarmInfo.png", "buttons/DeviceConfig.png", "buttons/AlarmConfig.png", "buttons/TourConfig.png",
    "buttons/UserManager.png", "buttons/SystemConfig.png", "buttons/Map.png", "buttons/decoder.png",
    "buttons/Backup.png", "buttons/BatchUpgrade.png", "buttons/arrowdown.png", "buttons/tilemore.png", "buttons/update.png",
    "buttons/skin.png", "buttons/sys_min.png", "buttons/sys_max.png", "buttons/sys_normal.png",
    "buttons/sys_cls.png", "buttons/checked.png", "buttons/checked_disabled.png", "buttons/removeUser.png", "buttons/user_operator.png",
    "buttons/user_admin.png", "logos/logo_top_main.png", "logos/logo_top_login.png",
    // clang-format on
};

const int kRoles[] = {SkinStaticText,           SkinButtonText,          SkinBorder,
                      SkinDarkBorder,           SkinTitleTextColor,      SkinTitleBackBegin,
                      SkinTitleBackEnd,         SkinMainTitleBackBegin,  SkinMainTitleBackEnd,
                      SkinRecordMannal,         SkinRecordRegular,       SkinRecordMotion,
                      SkinRecordIOAlarm,        SkinLoginTitleBackBegin, SkinLoginTitleBackEnd,
                      SkinLoginTitlePartBack,   SkinLoginBack,           SkinVideoWidgetSelected,
                      SkinVideoWidgetUnSelected};

QStringList shippedSkins()
{
    return QDir(CAppPaths::programFile(QStringLiteral("skin"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

TEST(ShippedAssets, EverySkinHasEveryImageAndAColourForEveryRole)
{
    const QStringList skins = shippedSkins();
    ASSERT_TRUE(skins.contains(QStringLiteral("default")));
    ASSERT_GE(skins.size(), 2);
    for (const QString& theme : skins) {
        SCOPED_TRACE(theme.toStdString());
        CSkin skin;
        skin.load(CAppPaths::programFolder(), theme);
        ASSERT_EQ(QDir(skin.path()).dirName(), theme);
        for (const char* image : kImages)
            EXPECT_FALSE(QImage(skin.path() + QLatin1Char('/') + QLatin1String(image)).isNull()) << image;
        QMovie tip(skin.path() + QStringLiteral("/image/alarmtip.gif"));
        EXPECT_TRUE(tip.isValid());
        EXPECT_GT(tip.frameCount(), 1);
        // The round bell stands on the tip's own ground: every frame's corners are transparent
        // (a dark square around it showed on the light skin's tip).
        for (int frame = 0; frame < tip.frameCount(); ++frame) {
            ASSERT_TRUE(tip.jumpToFrame(frame));
            const QImage picture = tip.currentImage();
            for (const QPoint corner : {QPoint(0, 0), QPoint(picture.width() - 1, 0), QPoint(0, picture.height() - 1),
                                        QPoint(picture.width() - 1, picture.height() - 1)})
                EXPECT_EQ(picture.pixelColor(corner).alpha(), 0) << "frame " << frame;
        }
        for (int role : kRoles)
            EXPECT_NE(skin.color(role), QColor(0, 0, 128)) << "role " << role; // dark blue: no colour
    }
}

TEST(ShippedAssets, StyleSheetsAreLeftWithNoNameAndOnlyImagesThatExist)
{
    for (const QString& theme : shippedSkins()) {
        SCOPED_TRACE(theme.toStdString());
        CSkin skin;
        skin.load(CAppPaths::programFolder(), theme);
        const QString sheet = skin.styleSheet();
        ASSERT_FALSE(sheet.isEmpty());
        EXPECT_FALSE(sheet.contains(QStringLiteral("@skinpath")));
        // A colour name the skin does not define would stay as "#Name", which Qt drops. Object-name
        // selectors ("QWidget#Name") follow a class name and are left alone.
        const QRegularExpression name(QStringLiteral("(?<![A-Za-z0-9_])#[A-Za-z][A-Za-z0-9]*"));
        for (auto it = name.globalMatch(sheet); it.hasNext();) {
            const QString found = it.next().captured();
            EXPECT_TRUE(QColor::isValidColorName(found)) << qPrintable(found);
        }
        const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
        for (auto it = url.globalMatch(sheet); it.hasNext();) {
            const QString file = it.next().captured(1);
            EXPECT_TRUE(QFile::exists(file)) << qPrintable(file);
        }
    }
}

TEST(ShippedAssets, VersionFileNamesTheProgramAndFiveNumbers)
{
    bool updatable = true;
    const sVersionInfo info =
        CAppVersionInfo::readVersionFile(CAppPaths::programFile(QStringLiteral("version.txt")), &updatable);
    EXPECT_EQ(info.appName, QStringLiteral("Orvane"));
    EXPECT_TRUE(info.version.startsWith(QLatin1Char('V')));
    EXPECT_EQ(info.version.split(QLatin1Char('.')).size(), 5);
    EXPECT_EQ(info.numbers[0], 1u);
    EXPECT_TRUE(info.releaseDate.isValid());
    EXPECT_FALSE(updatable);
}

#if HAVE_TRANSLATIONS
TEST(ShippedAssets, GermanTranslationLoadsAndTranslatesTheLibraryAnswers)
{
    QTranslator german;
    ASSERT_TRUE(german.load(CAppPaths::programFile(QStringLiteral("translations/de_DE.qm"))));
    QCoreApplication::installTranslator(&german);
    EXPECT_EQ(CGlobalLogic::getErrorText(PELK_ERR_WRONG_PASSWORD), QStringLiteral("Ungültiges Passwort"));
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(CGlobalLogic::getErrorText(PELK_ERR_WRONG_PASSWORD), QStringLiteral("Invalid Password"));
}
#endif

#if HAVE_SOUNDS
TEST(ShippedAssets, EveryLanguageHasTheFourAlarmSounds)
{
    QStringList languages{QStringLiteral("English")};
    for (const QString& qm :
         QDir(CAppPaths::programFile(QStringLiteral("translations"))).entryList({QStringLiteral("*.qm")}))
        languages << QFileInfo(qm).completeBaseName();
    for (const QString& language : languages) {
        for (const char* sound : {"lost.wav", "outAlarm.wav", "motion.wav", "cover.wav"}) {
            QFile file(CAppPaths::programFile(QStringLiteral("sound/%1/%2").arg(language, QLatin1String(sound))));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
            const QByteArray head = file.read(12);
            EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WAVE")) << qPrintable(file.fileName());
            EXPECT_LT(file.size(), 64 * 1024);
        }
    }
}
#endif
