#include "CKestrupTranslator.h"

#include "ConfigKeys.h"

#include <QSettings>

QString CKestrupTranslator::configuredLanguage(const QString& programDir)
{
    const QSettings config(ConfigKey::FileIn(programDir), QSettings::IniFormat);
    return ConfigKey::LocalLanguage.Read(config);
}

bool CKestrupTranslator::loadForProgram(const QString& programDir)
{
    const QString language = configuredLanguage(programDir);
    if (language.isEmpty())
        return false;
    return load(language, programDir + QStringLiteral("/translations/Kestrup/"), QString(), QStringLiteral(".qm"));
}
