// A GUI test program's logged-in local operator: the real library in a throw-away base folder,
// user admin logged in, its stores loaded and the device list in the models. Everything goes at
// the end, the windows' manager first, the facade (and with it the library) last.
#pragma once

#include "shell/CFuncWidgetManager.h"
#include "ground/CGlobalLogic.h"
#include "widgets/CModelManager.h"

#include "CTempBaseFolder.h"
#include "../ground/FacadeTestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>

class OperatorEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(s_base->IsValid());
        prepare();
        CGlobalLogic* facade = CGlobalLogic::instance();
        ASSERT_NE(facade, nullptr);
        // Another environment of the same program may have logged in before: the wait is for
        // this login's own load pass.
        ASSERT_EQ(loginAndWaitForStores(QStringLiteral("admin"), QStringLiteral("tovek")), 1);
        CModelManager::instance();
        facade->loadDevices();
    }
    void TearDown() override
    {
        CFuncWidgetManager::destroyInstance();
        CModelManager::destroyInstance();
        CGlobalLogic::destroyInstance();
        s_base.reset();
    }

protected:
    // What a test program sets up before the facade, and with it the library, starts.
    virtual void prepare() {}

private:
    static inline std::unique_ptr<CTempBaseFolder> s_base = std::make_unique<CTempBaseFolder>();
};
