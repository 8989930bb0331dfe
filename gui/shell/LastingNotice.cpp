#include "shell/LastingNotice.h"

#include "widgets/CMessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>

void showLastingNotice(QWidget* owner, const QString& text)
{
    // A notice raised again while its box is still open (a store that failed again) adds no box.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* open = qobject_cast<CMessageBox*>(top);
        if (open && open->objectName() == QLatin1String("LastingNotice") && open->isVisible()) {
            if (auto* label = open->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                label && label->text() == text)
                return;
        }
    }
    auto* box = new CMessageBox(QMessageBox::Warning, QCoreApplication::translate("main", "Prompt"), text,
                                QDialogButtonBox::Ok, owner);
    box->setObjectName(QStringLiteral("LastingNotice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
