// One rule turns the stored language into what runs: the translation the start-up loads, the
// alarm sounds, and the item System Config shows. A fresh installation stores the system
// locale's name ("de_AT"), which has no file of its own and runs in its language's one.
#include "ground/CAlarmSound.h"
#include "ground/CLanguages.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// A program folder as installed: German and Chinese translations (German with Qt's catalogue),
// and sounds for English and German.
class LanguageFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_program.isValid());
        for (const char* file : {"translations/de_DE.qm", "translations/de_DE_Qt.qm", "translations/SimpChinese.qm",
                                 "translations/notes.qm.txt", "sound/English/motion.wav", "sound/de_DE/motion.wav"}) {
            const QString path = m_program.path() + QLatin1Char('/') + QLatin1String(file);
            ASSERT_TRUE(QDir().mkpath(path.section(QLatin1Char('/'), 0, -2)));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        }
    }

    QTemporaryDir m_program;
};

} // namespace

TEST_F(LanguageFolder, AStoredLocaleRunsInTheTranslationAndSoundsOfItsLanguage)
{
    EXPECT_EQ(CLanguages::translations(m_program.path()), (QStringList{"SimpChinese", "de_DE"}));
    const struct {
        const char* stored;
        const char* translation; // empty: the program's own English
        const char* sounds;
    } cases[] = {
        {"de_AT", "de_DE", "de_DE"}, {"de", "de_DE", "de_DE"},   {"de_DE", "de_DE", "de_DE"},
        {"en_US", "", "English"},    {"English", "", "English"}, {"C", "", "English"},
        {"", "", "English"},         {"fr_FR", "", "English"},   {"SimpChinese", "SimpChinese", "English"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(CLanguages::translationFor(m_program.path(), QLatin1String(c.stored)), QLatin1String(c.translation));
        EXPECT_EQ(CAlarmSound::folderForLanguage(m_program.path(), QLatin1String(c.stored)),
                  m_program.path() + QStringLiteral("/sound/") + QLatin1String(c.sounds) + QLatin1Char('/'));
    }
}

TEST(Languages, AMatchPrefersTheSameNameThenTheFirstOfTheSameLanguage)
{
    const QStringList items{"de_CH", "de_DE", "English"};
    EXPECT_EQ(CLanguages::match("de_DE", items), "de_DE");
    EXPECT_EQ(CLanguages::match("de_AT", items), "de_CH");
    EXPECT_EQ(CLanguages::match("en_GB", items), "English");
    EXPECT_EQ(CLanguages::match("ru_RU", items), QString());
    EXPECT_EQ(CLanguages::match("Readme", items), QString());
}

// Qt's own texts (file dialogs, standard buttons) follow the program's language: from the
// catalogue the program ships, else from the system's; a catalogue that cannot be read is no
// catalogue.
TEST_F(LanguageFolder, QtsOwnTextsComeInTheProgramsLanguage)
{
    const QString system = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(system + QStringLiteral("/qt_de.qm"))
        || !QFile::exists(system + QStringLiteral("/qtmultimedia_de.qm")))
        GTEST_SKIP() << "the system has no German catalogue of Qt (Debian: qt6-translations-l10n)";
    const auto cancel = [](QTranslator& translator) { return translator.translate("QPlatformTheme", "Cancel"); };
    QTranslator german;
    // The fixture's de_DE_Qt.qm is empty: the system's catalogue stands in.
    ASSERT_TRUE(CLanguages::loadQtCatalogue(german, m_program.path(), QStringLiteral("de_DE")));
    EXPECT_EQ(cancel(german), QStringLiteral("Abbrechen"));
    // As installed: the program's own German catalogue and none of Qt's beside it.
    QTemporaryDir installed;
    ASSERT_TRUE(installed.isValid());
    ASSERT_TRUE(QDir().mkpath(installed.filePath(QStringLiteral("translations"))));
    ASSERT_TRUE(QFile::copy(system + QStringLiteral("/qtmultimedia_de.qm"),
                            installed.filePath(QStringLiteral("translations/de_DE.qm"))));
    QTranslator beside;
    ASSERT_TRUE(CLanguages::loadQtCatalogue(beside, installed.path(), QStringLiteral("de_DE")));
    EXPECT_EQ(cancel(beside), QStringLiteral("Abbrechen"));
    QTranslator none;
    EXPECT_FALSE(CLanguages::loadQtCatalogue(none, m_program.path(), QString()));
    EXPECT_FALSE(CLanguages::loadQtCatalogue(none, m_program.path(), QStringLiteral("SimpChinese")));
}
