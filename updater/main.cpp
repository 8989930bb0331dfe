#include "CKestrup.h"
#include "CKestrupArguments.h"
#include "CKestrupTranslator.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Resources/update.png")));

    // A missing translation leaves the English texts.
    CKestrupTranslator translator;
    translator.loadForProgram(QCoreApplication::applicationDirPath());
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
