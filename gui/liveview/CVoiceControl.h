// The pop-up of the monitor tool bar's volume button: an empty menu of 30 x 70.
#pragma once

#include <QMenu>

class CVoiceControl : public QMenu
{
    Q_OBJECT
public:
    CVoiceControl();
};
