// The facade's environment of a test of windows with device trees: the operator logged in as in
// FacadeEnvironment, and the model manager filled as the shell fills it after the login (the
// default group and the stored devices).
#pragma once

#include "FacadeTestSupport.h"

#include "widgets/CModelManager.h"

class FacadeModelsEnvironment : public FacadeEnvironment
{
public:
    void SetUp() override
    {
        FacadeEnvironment::SetUp();
        CModelManager::instance();
        CGlobalLogic::instance()->loadDevices();
    }
    void TearDown() override
    {
        CModelManager::destroyInstance();
        FacadeEnvironment::TearDown();
    }
};
