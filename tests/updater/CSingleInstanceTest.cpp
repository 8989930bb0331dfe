#include "CSingleInstance.h"
#include "InstanceHolderProcess.h"
#include "SingleInstanceKeys.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(SingleInstanceKeys, AreScopedByUserAndBaseFolder)
{
    const QString uid = QString::number(::getuid());
    const SingleInstanceKeys keys = singleInstanceKeys(QStringLiteral("Orvane"), QStringLiteral("/srv/orvane"));
    EXPECT_TRUE(keys.semaphoreKey.startsWith(QStringLiteral("Orvane-") + uid + QLatin1Char('-')));
    EXPECT_TRUE(keys.sharedMemoryKey.startsWith(QStringLiteral("SystemObject-") + uid + QLatin1Char('-')));

    struct Case {
        const char* name;
        QString application;
        QString base;
        bool same;
    };
    const Case cases[] = {
        {"same folder spelt with a trailing slash", QStringLiteral("Orvane"), QStringLiteral("/srv/orvane/"), true},
        {"same folder spelt with a dot", QStringLiteral("Orvane"), QStringLiteral("/srv/./orvane"), true},
        {"another base folder", QStringLiteral("Orvane"), QStringLiteral("/srv/orvane2"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SingleInstanceKeys other = singleInstanceKeys(c.application, c.base);
        EXPECT_EQ(other.semaphoreKey == keys.semaphoreKey, c.same);
        EXPECT_EQ(other.sharedMemoryKey == keys.sharedMemoryKey, c.same);
    }
}

TEST(SingleInstance, ACopyOnAnotherBaseFolderIsNotRefused)
{
    testApplication();
    const QString tag = QStringLiteral("KestrupTest-%1").arg(QCoreApplication::applicationPid());
    const SingleInstanceKeys held = singleInstanceKeys(tag, QStringLiteral("/tmp/") + tag + QStringLiteral("-a"));
    InstanceHolderProcess holder(held);
    ASSERT_TRUE(holder.waitUntilHeld());

    CSingleInstance sameFolder(held);
    EXPECT_FALSE(sameFolder.tryClaim());
    CSingleInstance otherFolder(singleInstanceKeys(tag, QStringLiteral("/tmp/") + tag + QStringLiteral("-b")));
    EXPECT_TRUE(otherFolder.tryClaim());
}

TEST(SingleInstance, SecondClaimInOneProcessFailsUntilTheFirstGivesUp)
{
    testApplication();
    const SingleInstanceKeys keys = privateKeys("inprocess");
    CSingleInstance first(keys);
    CSingleInstance second(keys);
    ASSERT_TRUE(first.tryClaim());
    EXPECT_FALSE(second.tryClaim());
    EXPECT_TRUE(first.isClaimed());
    first.giveUp();
    EXPECT_TRUE(second.tryClaim());
}

TEST(SingleInstance, ClaimSucceedsOnlyAfterTheHoldingProcessEnds)
{
    testApplication();
    const SingleInstanceKeys keys = privateKeys("quit");
    InstanceHolderProcess holder(keys);
    ASSERT_TRUE(holder.waitUntilHeld());

    CSingleInstance probe(keys);
    ASSERT_TRUE(probe.lock());
    EXPECT_FALSE(probe.tryClaim());
    EXPECT_FALSE(probe.tryClaim()); // asking again changes nothing while it runs
    probe.unlock();

    ASSERT_TRUE(holder.quit());
    EXPECT_TRUE(probe.tryClaim());
}

TEST(SingleInstance, SegmentOfAKilledProcessDoesNotBlock)
{
    testApplication();
    const SingleInstanceKeys keys = privateKeys("killed");
    InstanceHolderProcess holder(keys);
    ASSERT_TRUE(holder.waitUntilHeld());
    ASSERT_TRUE(holder.kill());

    CSingleInstance probe(keys);
    EXPECT_TRUE(probe.tryClaim());
}

} // namespace
