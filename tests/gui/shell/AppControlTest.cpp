// What the areas ask of the program as a whole: with the roof linked, the start-after-exit
// reaches the start-up; without a control installed every request does nothing. And the
// ground's notices reach the GUI thread from any thread.
#include "ground/CAppControl.h"
#include "ground/COperatorNotice.h"
#include "ground/IAppControl.h"
#include "shell/COrvaneStartup.h"

#include "WaitUntil.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

TEST(AppControl, AnAreasStartAfterExitReachesTheStartUp)
{
    CAppControl::get()->startAfterExit(QStringLiteral("/opt/mendrow"), {QStringLiteral("/tmp/from")});
    EXPECT_EQ(COrvaneStartup::pendingStartProgram(), QStringLiteral("/opt/mendrow"));
    COrvaneStartup::startAfterExit(QString(), {});
}

TEST(AppControl, WithoutAControlEveryRequestDoesNothing)
{
    IAppControl* roof = CAppControl::get();
    CAppControl::install(nullptr);
    IAppControl* none = CAppControl::get();
    ASSERT_NE(none, nullptr);
    EXPECT_NE(none, roof);
    none->startAfterExit(QStringLiteral("/opt/mendrow"), {});
    none->restartApplication();
    EXPECT_TRUE(COrvaneStartup::pendingStartProgram().isEmpty());
    EXPECT_EQ(none->searchDeviceThread(), nullptr);
    EXPECT_EQ(none->functionWindow(13), nullptr);
    CAppControl::install(roof);
    EXPECT_EQ(CAppControl::get(), roof);
}

TEST(OperatorNotice, ANoticeRaisedOnALibraryThreadArrivesOnTheGuiThread)
{
    QObject receiver;
    QString text;
    QThread* thread = nullptr;
    QObject::connect(COperatorNotice::instance(), &COperatorNotice::message, &receiver,
                     [&](const QString& notice) {
                         text = notice;
                         thread = QThread::currentThread();
                     });
    std::thread library([] { COperatorNotice::raise(QStringLiteral("Capture Failed!")); });
    library.join();
    ASSERT_TRUE(waitUntil([&] { return !text.isEmpty(); }));
    EXPECT_EQ(text, QStringLiteral("Capture Failed!"));
    EXPECT_EQ(thread, QCoreApplication::instance()->thread());
}
