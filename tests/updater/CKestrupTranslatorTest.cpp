#include "CKestrupTranslator.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A program folder with config.ini naming `language` and, when `withFile`, the
// German translation under translations/Kestrup/de.qm.
class ProgramFolder
{
public:
    ProgramFolder(const QString& language, bool withFile)
    {
        QFile config(m_dir.path() + QStringLiteral("/config.ini"));
        if (config.open(QIODevice::WriteOnly))
            config.write("[Local]\nLanguage=" + language.toUtf8() + "\n");
        if (!withFile)
            return;
#ifdef KESTRUP_TEST_QM
        QDir().mkpath(m_dir.path() + QStringLiteral("/translations/Kestrup"));
        QFile::copy(QStringLiteral(KESTRUP_TEST_QM), m_dir.path() + QStringLiteral("/translations/Kestrup/de.qm"));
#endif
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

TEST(KestrupTranslator, LoadsTheConfiguredLanguageFromTheProgramFolder)
{
#ifndef KESTRUP_TEST_QM
    GTEST_SKIP() << "lrelease was not found when building";
#else
    testApplication();
    struct Case
    {
        const char* language;
        bool withFile;
        bool loaded;
        const char* downloading;
    };
    const Case cases[] = {
        {"de", true, true, "Wird heruntergeladen"},
        {"de_DE", true, true, "Wird heruntergeladen"}, // falls back to de.qm
        {"fr", true, false, "Downloading"},
        {"de", false, false, "Downloading"},          // a missing file is fine
        {"", true, false, "Downloading"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ProgramFolder folder(QString::fromLatin1(c.language), c.withFile);
        EXPECT_EQ(CKestrupTranslator::configuredLanguage(folder.path()), QString::fromLatin1(c.language));
        CKestrupTranslator translator;
        EXPECT_EQ(translator.loadForProgram(folder.path()), c.loaded);
        QCoreApplication::installTranslator(&translator);
        EXPECT_EQ(QCoreApplication::translate("kestrupClass", "Downloading"), QString::fromUtf8(c.downloading));
        QCoreApplication::removeTranslator(&translator);
    }
#endif
}

TEST(KestrupTranslator, LanguageIsOrvanesOfTheBaseFolder)
{
    // Orvane wrote the language into its base folder's config.ini; the program folder's
    // config.ini is only what a new user started with.
    ProgramFolder program(QStringLiteral("fr"), false);
    ProgramFolder home(QStringLiteral("de_DE"), false);
    qputenv("ORVANE_HOME", QFile::encodeName(home.path()));
    EXPECT_EQ(CKestrupTranslator::configuredLanguage(program.path()), QStringLiteral("de_DE"));
    qunsetenv("ORVANE_HOME");
    EXPECT_EQ(CKestrupTranslator::configuredLanguage(program.path()), QStringLiteral("fr"));
}

TEST(KestrupTranslator, MissingConfigMeansNoLanguage)
{
    QTemporaryDir empty;
    EXPECT_TRUE(CKestrupTranslator::configuredLanguage(empty.path()).isEmpty());
    CKestrupTranslator translator;
    EXPECT_FALSE(translator.loadForProgram(empty.path()));
}

} // namespace
