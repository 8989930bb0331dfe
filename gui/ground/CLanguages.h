// Which of the program's languages a stored language name stands for, by the rule every program
// shares (LanguageRule.h). The start-up's translation, the alarm sounds and the System Config
// list all resolve that name by it, so what the list shows is what runs, and Kestrup too.
#pragma once

#include <QString>
#include <QStringList>

class QTranslator;

class CLanguages
{
public:
    // The name the settings store for English, which has no translation file.
    static QString english();
    // The name among `available` that stands for `stored`: the same name, else the first one of
    // the same language ("de_AT" finds "de_DE", "en_US" finds "English"); empty when none does.
    static QString match(const QString& stored, const QStringList& available);
    // The translations shipped in `programFolder`/translations: the base names of its .qm
    // files in name order, Qt's own catalogues ("…_Qt.qm") left out.
    static QStringList translations(const QString& programFolder);
    // The translation to load for `stored`: one of translations(), empty for English.
    static QString translationFor(const QString& programFolder, const QString& stored);
    // Loads into `translator` Qt's own texts (file dialogs, standard buttons) in `translation`:
    // the program's catalogue ("<translation>_Qt.qm") when it ships one, else the system's.
    // False when neither can be read; the dialogs then stay in English.
    static bool loadQtCatalogue(QTranslator& translator, const QString& programFolder, const QString& translation);
};
