// One rule turns the stored language into what runs: the translation the start-up loads, the
// alarm sounds, and the item System Config shows. A fresh installation stores the system
// locale's name ("de_AT"), which has no file of its own and runs in its language's one.
#include "ground/CAlarmSound.h"
#include "ground/CLanguages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
