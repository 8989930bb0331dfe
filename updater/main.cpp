#include "CKestrup.h"
#include "CKestrupArguments.h"
#include "CKestrupTranslator.h"
#include "CPrivilegedInstall.h"

#include <QApplication>
#include <QIcon>

#include <cstring>

int main(int argc, char* argv[])
{
    // The administrator's half of an update, run by the privilege prompt: no window, no
    // settings, no translation, nothing but the command line.
    if (argc > 1 && std::strcmp(argv[1], CPrivilegedInstall::kOption) == 0) {
        QCoreApplication core(argc, argv);
        return CPrivilegedInstall::run(QCoreApplication::arguments().mid(1));
    }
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
