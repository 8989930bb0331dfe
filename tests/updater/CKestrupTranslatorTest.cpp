/*
 * Checks how a program folder's config.ini decides which language is loaded, and that German text
 * then comes out of QCoreApplication::translate. The tests lay out temporary folders and ask
 * configuredLanguage for the configured name, loadForProgram for the catalogue, or both. Where
 * text is compared, the translator has to be loaded, installed, queried and removed in that order,
 * because installed translators belong to the whole application. Two tests need a .qm file whose
 * path the build passes in as a macro, and they skip without it.
 */
#include "CKestrupTranslator.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A program folder with config.ini naming `language` and, when `withFile`, the
// German translation under the name the program ships it, translations/Kestrup/de_DE.qm.
class ProgramFolder
{
public:
    // The local QFile closes when the constructor returns, on the early return too, so config.ini
    // is complete before a test reads it. Without KESTRUP_TEST_QM, withFile has no effect.
    ProgramFolder(const QString& language, bool withFile)
    {
        // The key as Orvane's settings page writes it.
        QFile config(m_dir.path() + QStringLiteral("/config.ini"));
        // An empty language still writes the line "language=", which is a different input from the
        // folder without config.ini in the last test.
        if (config.open(QIODevice::WriteOnly))
            config.write("[Local]\nlanguage=" + language.toUtf8() + "\n");
        if (!withFile)
            return;
#ifdef KESTRUP_TEST_QM
        QDir().mkpath(m_dir.path() + QStringLiteral("/translations/Kestrup"));
        // QFile::copy creates no folders, hence the mkpath before it.
        QFile::copy(QStringLiteral(KESTRUP_TEST_QM), m_dir.path() + QStringLiteral("/translations/Kestrup/de_DE.qm"));
#endif
    }
    QString path() const
    {
        return m_dir.path();
    }

private:
    // Deletes the folder with its contents on destruction, so path() is good only while the
    // ProgramFolder lives.
    QTemporaryDir m_dir;
};

TEST(KestrupTranslator, LoadsTheConfiguredLanguageFromTheProgramFolder)
{
#ifndef KESTRUP_TEST_QM
    GTEST_SKIP() << "lrelease was not found when building";
#else
    // installTranslator further down needs an application object to exist.
    testApplication();
    struct Case {
        const char* language;
        bool withFile;
        bool loaded;
        // Expected translation of "Downloading"; the source text itself where no catalogue is
        // loaded.
        const char* downloading;
    };
    // "de", "de_DE" and "de_AT" must all end at the one de_DE.qm, so the country part may differ
    // from the file's name.
    const Case cases[] = {
        {"de", true, true, "Wird heruntergeladen"},
        {"de_DE", true, true, "Wird heruntergeladen"},
        {"de_AT", true, true, "Wird heruntergeladen"}, // a locale of the language, as Orvane runs it
        {"English", true, false, "Downloading"},
        {"en_US", true, false, "Downloading"},
        {"fr", true, false, "Downloading"},
        {"de", false, false, "Downloading"}, // a missing file is fine
        {"", true, false, "Downloading"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ProgramFolder folder(QString::fromLatin1(c.language), c.withFile);
        // The name comes back as written: "de_AT" stays "de_AT" here, and only loading maps it to
        // the German file.
        EXPECT_EQ(CKestrupTranslator::configuredLanguage(folder.path()), QString::fromLatin1(c.language));
        CKestrupTranslator translator;
        EXPECT_EQ(translator.loadForProgram(folder.path()), c.loaded);
        // Installed even when loading failed: an empty translator finds nothing, and translate
        // falls back to the source text.
        QCoreApplication::installTranslator(&translator);
        EXPECT_EQ(QCoreApplication::translate("kestrupClass", "Downloading"), QString::fromUtf8(c.downloading));
        QCoreApplication::removeTranslator(&translator);
    }
#endif
}

TEST(KestrupTranslator, TheShippedGermanCatalogueTellsARefusalInGerman)
{
#ifndef KESTRUP_GERMAN_QM
    GTEST_SKIP() << "the build has no translation tools";
#else
    testApplication();
    // Laid out as an installed program folder holds it.
    ProgramFolder folder(QStringLiteral("de_DE"), false);
    ASSERT_TRUE(QDir().mkpath(folder.path() + QStringLiteral("/translations/Kestrup")));
    // QFile::copy does not overwrite, so the folder is built with withFile false; otherwise the
    // test catalogue could already hold this name.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTRUP_GERMAN_QM),
                            folder.path() + QStringLiteral("/translations/Kestrup/de_DE.qm")));
    CKestrupTranslator translator;
    ASSERT_TRUE(translator.loadForProgram(folder.path()));
    QCoreApplication::installTranslator(&translator);
    struct Case {
        const char* context;
        const char* source;
        const char* german;
    };
    // Context and source text together are the lookup key, so each source must match the
    // catalogue's entry character for character, spelling included. The %1 markers stay in the
    // result because nothing fills them in.
    const Case cases[] = {
        {"kestrupClass", "Downloading", "Wird heruntergeladen"},
        {"CInstallerDigest",
         "The installer \"%1\" does not match the SHA-256 the update service named (expected %2, received %3); it is "
         "not installed.",
         "Das Installationsprogramm „%1“ passt nicht zu der SHA-256-Prüfsumme, die der Aktualisierungsdienst nannte "
         "(erwartet %2, erhalten %3); es wird nicht installiert."},
        {"CDownloadThread", "The download is incomplete: %1 of %2 bytes arrived.",
         "Der Download ist unvollständig: %1 von %2 Bytes kamen an."},
        {"CPackageInstaller", "Installing needs an administrator. Install the new version with:\n%1",
         "Zum Installieren wird ein Administrator gebraucht. Installieren Sie die neue Version mit:\n%1"},
        {"QObject", "is runnig", "läuft noch."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source), QString::fromUtf8(c.german));
    }
    QCoreApplication::removeTranslator(&translator);
#endif
}

TEST(KestrupTranslator, LanguageIsOrvanesOfTheBaseFolder)
{
    // Orvane wrote the language into its base folder's config.ini; the program folder's
    // config.ini is only what a new user started with.
    ProgramFolder program(QStringLiteral("fr"), false);
    ProgramFolder home(QStringLiteral("de_DE"), false);
    // With ORVANE_HOME set, the "de_DE" of that folder must win over the program folder's "fr".
    qputenv("ORVANE_HOME", QFile::encodeName(home.path()));
    EXPECT_EQ(CKestrupTranslator::configuredLanguage(program.path()), QStringLiteral("de_DE"));
    // The variable belongs to the whole process: the next check needs it gone to see "fr", and so
    // do later tests.
    qunsetenv("ORVANE_HOME");
    EXPECT_EQ(CKestrupTranslator::configuredLanguage(program.path()), QStringLiteral("fr"));
}

TEST(KestrupTranslator, AKeyWrittenByHandInAnotherCaseCounts)
{
    QTemporaryDir program;
    QFile config(program.path() + QStringLiteral("/config.ini"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[LOCAL]\nLanguage=de_DE\n");
    // Unlike in ProgramFolder, this QFile lives until the test ends, so it is closed by hand to
    // get the buffered bytes into the file first.
    config.close();
    EXPECT_EQ(CKestrupTranslator::configuredLanguage(program.path()), QStringLiteral("de_DE"));
}

TEST(KestrupTranslator, MissingConfigMeansNoLanguage)
{
    QTemporaryDir empty;
    EXPECT_TRUE(CKestrupTranslator::configuredLanguage(empty.path()).isEmpty());
    CKestrupTranslator translator;
    EXPECT_FALSE(translator.loadForProgram(empty.path()));
}

} // namespace
