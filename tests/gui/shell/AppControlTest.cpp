// What the areas ask of the program as a whole: with the roof's control installed, the
// start-after-exit reaches the start-up; without one every request does nothing, the roof
// linked or not. And the ground's notices reach the GUI thread from any thread.
#include "ground/CAppControl.h"
#include "ground/COperatorNotice.h"
#include "ground/IAppControl.h"
#include "shell/COrvaneAppControl.h"
#include "shell/COrvaneStartup.h"

#include "WaitUntil.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

TEST(AppControl, AnAreasStartAfterExitReachesTheStartUp)
{
    COrvaneAppControl roof;
    const CAppControl::CScope installed(&roof);
    CAppControl::get()->startAfterExit(QStringLiteral("/opt/mendrow"), {QStringLiteral("/tmp/from")});
    EXPECT_EQ(COrvaneStartup::pendingStartProgram(), QStringLiteral("/opt/mendrow"));
    COrvaneStartup::startAfterExit(QString(), {});
}

TEST(AppControl, WithoutAControlEveryRequestDoesNothing)
{
    // Nothing is installed by merely linking the roof: only a start-up or a scope installs one.
    IAppControl* none = CAppControl::get();
    ASSERT_NE(none, nullptr);
    none->startAfterExit(QStringLiteral("/opt/mendrow"), {});
    none->restartApplication();
    EXPECT_TRUE(COrvaneStartup::pendingStartProgram().isEmpty());
    EXPECT_EQ(none->searchDeviceThread(), nullptr);
    EXPECT_EQ(none->functionWindow(13), nullptr);
    {
        COrvaneAppControl roof;
        const CAppControl::CScope installed(&roof);
        EXPECT_EQ(CAppControl::get(), &roof);
    }
    EXPECT_EQ(CAppControl::get(), none);
}

TEST(OperatorNotice, ANoticeRaisedOnALibraryThreadArrivesOnTheGuiThread)
{
    QObject receiver;
    QString text;
    QThread* thread = nullptr;
    QObject::connect(COperatorNotice::instance(), &COperatorNotice::message, &receiver, [&](const QString& notice) {
        text = notice;
        thread = QThread::currentThread();
    });
    std::thread library([] { COperatorNotice::raise(QStringLiteral("Capture Failed!")); });
    library.join();
    ASSERT_TRUE(waitUntil([&] { return !text.isEmpty(); }));
    EXPECT_EQ(text, QStringLiteral("Capture Failed!"));
    EXPECT_EQ(thread, QCoreApplication::instance()->thread());
}
