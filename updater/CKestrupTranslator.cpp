#include "CKestrupTranslator.h"

#include "CDataFile.h"
#include "CKestrupSettings.h"
#include "ConfigKeys.h"
#include "LanguageRule.h"

#include <QSettings>

QString CKestrupTranslator::configuredLanguage(const QString& programDir)
{
    // Orvane keeps the language in the config.ini of its base folder, which is the user's
    // data folder when the program folder belongs to the system.
    const QSettings config(CDataFile::SettingsFileName(ConfigKey::FileIn(CKestrupSettings::baseFolder(programDir))),
                           QSettings::IniFormat);
    if (config.contains(ConfigKey::LocalLanguage.Key()))
        return ConfigKey::LocalLanguage.Read(config);
    // Orvane reads its keys in any case, so a file written by hand may spell this one otherwise.
    const QStringList keys = config.allKeys();
    for (const QString& key : keys) {
        if (key.compare(ConfigKey::LocalLanguage.Key(), Qt::CaseInsensitive) == 0)
            return config.value(key).toString();
    }
    return QString();
}

bool CKestrupTranslator::loadForProgram(const QString& programDir)
{
    // The program's own rule: "de_AT" runs in the shipped de_DE, as Orvane does.
    const QString folder = programDir + QStringLiteral("/translations/Kestrup");
    const QString translation = LanguageRule::translationFor(folder, configuredLanguage(programDir));
    if (translation.isEmpty())
        return false;
    return load(folder + QLatin1Char('/') + translation + QStringLiteral(".qm"));
}
