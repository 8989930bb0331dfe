#include "ground/CLanguages.h"

#include <QDir>
#include <QLocale>

namespace {

// Names are a locale ("de_DE") or a plain file name ("SimpChinese"), which QLocale takes for C.
QLocale::Language languageOfName(const QString& name)
{
    return name == CLanguages::english() ? QLocale::English : QLocale(name).language();
}

} // namespace

QString CLanguages::english()
{
    return QStringLiteral("English");
}

QString CLanguages::match(const QString& stored, const QStringList& available)
{
    if (available.contains(stored))
        return stored;
    const QLocale::Language wanted = languageOfName(stored);
    if (wanted == QLocale::C || wanted == QLocale::AnyLanguage)
        return QString();
    for (const QString& name : available) {
        if (languageOfName(name) == wanted)
            return name;
    }
    return QString();
}

QStringList CLanguages::translations(const QString& programFolder)
{
    QStringList names;
    const QDir folder(programFolder + QStringLiteral("/translations"));
    for (const QString& file : folder.entryList({QStringLiteral("*.qm")}, QDir::Files, QDir::Name)) {
        if (file.contains(QLatin1String("_Qt")))
            continue;
        const QString base = file.chopped(3);
        if (!base.isEmpty())
            names << base;
    }
    return names;
}

QString CLanguages::translationFor(const QString& programFolder, const QString& stored)
{
    const QStringList shipped = translations(programFolder);
    // English is the program's own text; a translation named so would still be loaded.
    QStringList candidates = shipped;
    if (!candidates.contains(english()))
        candidates << english();
    const QString found = match(stored, candidates);
    return shipped.contains(found) ? found : QString();
}
