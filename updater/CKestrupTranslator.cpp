#include "CKestrupTranslator.h"

#include "CKestrupSettings.h"
#include "ConfigKeys.h"

#include <QSettings>

QString CKestrupTranslator::configuredLanguage(const QString& programDir)
{
    // Orvane keeps the language in the config.ini of its base folder, which is the user's
    // data folder when the program folder belongs to the system.
    const QSettings config(ConfigKey::FileIn(CKestrupSettings::baseFolder(programDir)), QSettings::IniFormat);
    return ConfigKey::LocalLanguage.Read(config);
}

bool CKestrupTranslator::loadForProgram(const QString& programDir)
{
    const QString language = configuredLanguage(programDir);
    if (language.isEmpty())
        return false;
    return load(language, programDir + QStringLiteral("/translations/Kestrup/"), QString(), QStringLiteral(".qm"));
}
