#include "CKestrup.h"
#include "CKestrupArguments.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Resources/update.png")));

    const QString programDir = QCoreApplication::applicationDirPath();
    const QSettings config(programDir + QStringLiteral("/config.ini"), QSettings::IniFormat);
    const QString language = config.value(QStringLiteral("Local/Language")).toString();
    // A missing translation leaves the English texts.
    QTranslator translator;
    if (!language.isEmpty())
        (void)translator.load(language, programDir + QStringLiteral("/translations/Kestrup/"), QString(),
                              QStringLiteral(".qm"));
    QCoreApplication::installTranslator(&translator);

    CKestrupArguments arguments;
    if (!arguments.parse(QCoreApplication::arguments()))
        return CKestrupArguments::kMissingArgumentsExitCode;

    CKestrup dialog;
    dialog.setWindowTitle(CKestrup::windowTitleFor(arguments.appName));
    dialog.startDownload(arguments);
    dialog.show();
    return QApplication::exec();
}
