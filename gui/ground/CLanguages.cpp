#include "ground/CLanguages.h"

#include <LanguageRule.h>

QString CLanguages::english()
{
    return LanguageRule::english();
}

QString CLanguages::match(const QString& stored, const QStringList& available)
{
    return LanguageRule::match(stored, available);
}

QStringList CLanguages::translations(const QString& programFolder)
{
    return LanguageRule::translationsIn(programFolder + QStringLiteral("/translations"));
}

QString CLanguages::translationFor(const QString& programFolder, const QString& stored)
{
    return LanguageRule::translationFor(programFolder + QStringLiteral("/translations"), stored);
}
