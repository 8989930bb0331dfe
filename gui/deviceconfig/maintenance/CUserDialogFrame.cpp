#include "CUserDialogFrame.h"

#include <QAbstractButton>

CUserDialogFrame::CUserDialogFrame(QWidget* parent) : CFramelessDialog(parent) {}

void CUserDialogFrame::finishFrame(QAbstractButton* okButton, QAbstractButton* cancelButton)
{
    // An explicit position also keeps QDialog from placing the dialog over its parent at the
    // first show.
    centreOnScreen();
    for (QAbstractButton* button : {okButton, cancelButton}) {
        if (button)
            button->setObjectName(QStringLiteral("CommonToolButton"));
    }
}
