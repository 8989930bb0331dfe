// The frame the account dialogs (and the storage partition dialog) share: a painted title band
// with the window title, a rounded window shape, no system frame, centred on the primary screen
// once when built, and moved by a press on any spot that holds no child widget. Because the
// centring happens only at construction, a dialog the operator moved reopens where it was left.
#pragma once

#include "widgets/CFramelessDialog.h"

class QAbstractButton;

class CUserDialogFrame : public CFramelessDialog
{
    Q_OBJECT
public:
    explicit CUserDialogFrame(QWidget* parent = nullptr);

protected:
    // Called by a dialog once its form is built and sized: centres the dialog at the form's size
    // and gives its two buttons the name the application's style sheet styles common buttons by.
    void finishFrame(QAbstractButton* okButton, QAbstractButton* cancelButton);
};
