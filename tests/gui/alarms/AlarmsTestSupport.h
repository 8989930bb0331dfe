// What the alarm and log window tests share: the facade over the real library in a throw-away
// base folder with user admin logged in; the model manager and the toast, made by the windows
// on first use, go before the facade.
#pragma once

#include "../ground/FacadeTestSupport.h"

#include "widgets/CModelManager.h"
#include "widgets/FancyMessageBox.h"

class AlarmsEnvironment : public FacadeEnvironment
{
public:
    void TearDown() override
    {
        CModelManager::destroyInstance();
        FancyMessageBox::release();
        FacadeEnvironment::TearDown();
    }
};

// The text the toast shows now; empty when none was shown since `clearToast`.
inline QString toastText()
{
    FancyMessageBox* toast = FancyMessageBox::instance();
    return toast ? toast->text() : QString();
}

inline void clearToast()
{
    if (FancyMessageBox* toast = FancyMessageBox::instance())
        toast->setText(QString());
}
