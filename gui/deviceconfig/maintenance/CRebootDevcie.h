// A device reboot page without content, kept for the window that may place it: each showing
// opens an empty dialog, and nothing is asked of the device. Rebooting is done by the restart
// question after a save that needs it.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"

#include <QDialog>

class CRebootDialog : public QDialog
{
public:
    explicit CRebootDialog(QWidget* parent = nullptr) : QDialog(parent) {}
};

// Declared and not reached: no window makes this page; the restart question after a save reboots.
class CRebootDevcie : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CRebootDevcie(QWidget* parent = nullptr) : CConfigPageBase(parent) {}

protected:
    void showEvent(QShowEvent* event) override;
};
