#include "CKestrupTranslator.h"

#include <QSettings>

QString CKestrupTranslator::configuredLanguage(const QString& programDir)
{
    const QSettings config(programDir + QStringLiteral("/config.ini"), QSettings::IniFormat);
    return config.value(QStringLiteral("Local/Language")).toString();
}

bool CKestrupTranslator::loadForProgram(const QString& programDir)
{
    const QString language = configuredLanguage(programDir);
    if (language.isEmpty())
        return false;
    return load(language, programDir + QStringLiteral("/translations/Kestrup/"), QString(), QStringLiteral(".qm"));
}
