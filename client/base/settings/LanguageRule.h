// Which shipped translation a stored language name stands for, one rule for every program
// (Orvane, its alarm sounds and System Config list, and Kestrup), so that the updater speaks
// the language the program runs in. The settings hold either an item of the language list
// ("English", "de_DE", "SimpChinese") or, on a fresh installation, the system locale's name
// ("de_AT", "en_US"). Header only: Kestrup links no part of the library.
#pragma once

#include <QDir>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace LanguageRule {

// The name the settings store for English, which has no translation file.
inline QString english()
{
    return QStringLiteral("English");
}

// Names are a locale ("de_DE") or a plain file name ("SimpChinese"), which QLocale takes for C.
inline QLocale::Language languageOfName(const QString& name)
{
    return name == english() ? QLocale::English : QLocale(name).language();
}

// The name among `available` that stands for `stored`: the same name, else the first one of the
// same language ("de_AT" finds "de_DE", "en_US" finds "English"); empty when none does.
inline QString match(const QString& stored, const QStringList& available)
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

// The translations in `folder`: the base names of its .qm files in name order, Qt's own
// catalogues ("…_Qt.qm") left out.
inline QStringList translationsIn(const QString& folder)
{
    QStringList names;
    for (const QString& file : QDir(folder).entryList({QStringLiteral("*.qm")}, QDir::Files, QDir::Name)) {
        if (file.contains(QLatin1String("_Qt")))
            continue;
        const QString base = file.chopped(3);
        if (!base.isEmpty())
            names << base;
    }
    return names;
}

// The translation of `folder` to load for `stored`; empty for English and for a language
// without one.
inline QString translationFor(const QString& folder, const QString& stored)
{
    const QStringList shipped = translationsIn(folder);
    // English is the program's own text; a translation named so would still be loaded.
    QStringList candidates = shipped;
    if (!candidates.contains(english()))
        candidates << english();
    const QString found = match(stored, candidates);
    return shipped.contains(found) ? found : QString();
}

} // namespace LanguageRule
