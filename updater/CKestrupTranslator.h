// Kestrup's texts in the operator's language: the language is the one Orvane uses
// (key Local/Language of config.ini in the base folder, which is the program folder in a
// portable layout), the file translations/Kestrup/<language>.qm of the program folder. Without one the texts stay English.
#pragma once

#include <QString>
#include <QTranslator>

class CKestrupTranslator : public QTranslator
{
    Q_OBJECT

public:
    using QTranslator::QTranslator;

    // Loads the translation for the language configured under `programDir`, with
    // Qt's usual fallbacks ("de_DE" finds "de.qm"). False when there is none.
    bool loadForProgram(const QString& programDir);

    // The configured language; empty when config.ini or the key is missing.
    static QString configuredLanguage(const QString& programDir);
};
