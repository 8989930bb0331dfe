// Kestrup's texts in the operator's language: the language is the one Orvane uses
// (key Local/Language of config.ini in the base folder, which is the program folder in a
// portable layout), a shipped file translations/Kestrup/<name>.qm of the program folder chosen
// for it by the rule every program shares. Without one the texts stay English.
#pragma once

#include <QString>
#include <QTranslator>

class CKestrupTranslator : public QTranslator
{
    Q_OBJECT

public:
    using QTranslator::QTranslator;

    // Loads the translation for the language configured under `programDir`, chosen by the rule
    // Orvane uses ("de_AT" runs in the shipped de_DE). False when there is none.
    bool loadForProgram(const QString& programDir);

    // The configured language; empty when config.ini or the key is missing.
    static QString configuredLanguage(const QString& programDir);
};
