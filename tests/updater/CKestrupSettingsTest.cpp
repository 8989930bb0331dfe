/*
 * Checks from which config.ini CKestrupSettings::caFile() takes the authority file and how it
 * completes the path. Each case writes a config into a temporary home folder where it has one,
 * sets or clears ORVANE_HOME, and compares the result.
 */
#include "CKestrupSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void writeConfig(const QString& folder, const QByteArray& text)
{
    // Opening for writing empties the file, so no case inherits lines from the one before.
    QFile config(folder + QStringLiteral("/config.ini"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(text);
}

TEST(KestrupSettings, CaFileIsTheLibrarysSettingOfTheBaseFolder)
{
    QTemporaryDir program;
    QTemporaryDir home;
    ASSERT_TRUE(program.isValid() && home.isValid());
    // This file stays in place for all the cases. Where ORVANE_HOME is set and names no CaFile,
    // the empty result shows that the program folder is not used as a fallback.
    writeConfig(program.path(), "[Cloud]\nCaFile=program-ca.crt\n");
    struct Case {
        const char* name;
        QString orvaneHome;
        QByteArray homeConfig;
        QString expected;
    };
    const Case cases[] = {
        {"program folder without ORVANE_HOME", QString(), QByteArray(),
         program.path() + QStringLiteral("/program-ca.crt")},
        {"relative to ORVANE_HOME", home.path(), "[Cloud]\nCaFile = certs/home-ca.crt \n",
         home.path() + QStringLiteral("/certs/home-ca.crt")},
        {"absolute path", home.path(), "[Cloud]\nCaFile=/etc/orvane/ca.pem\n", QStringLiteral("/etc/orvane/ca.pem")},
        {"not set", home.path(), "[Local]\nLanguage=de\n", QString()},
        {"no config.ini", home.path() + QStringLiteral("/missing"), QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.homeConfig.isEmpty())
            writeConfig(home.path(), c.homeConfig);
        if (c.orvaneHome.isEmpty())
            qunsetenv("ORVANE_HOME");
        else
            qputenv("ORVANE_HOME", QFile::encodeName(c.orvaneHome));
        EXPECT_EQ(CKestrupSettings::caFile(program.path()), c.expected);
    }
    // The environment belongs to the whole process, so later tests would see the last folder.
    qunsetenv("ORVANE_HOME");
}

} // namespace
