#include "ground/CLanguages.h"

#include <LanguageRule.h>

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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

bool CLanguages::loadQtCatalogue(QTranslator& translator, const QString& programFolder, const QString& translation)
{
    if (translation.isEmpty())
        return false;
    // Only that very file: asked for a missing one, QTranslator falls back to shorter names and
    // took the program's own "<translation>.qm" for Qt's.
    const QString own = programFolder + QStringLiteral("/translations/") + translation + QStringLiteral("_Qt.qm");
    if (QFileInfo(own).isFile() && translator.load(own))
        return true;
    // Without it a German operator met English file dialogs and buttons beside German pages.
    return translator.load(QLocale(translation), QStringLiteral("qt"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}
