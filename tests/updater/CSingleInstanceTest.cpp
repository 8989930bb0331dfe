#include "CSingleInstance.h"
#include "InstanceHolderProcess.h"
#include "SingleInstanceKeys.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

namespace {

TEST(SingleInstanceKeys, AreTheApplicationNameAndSystemObject)
{
    const SingleInstanceKeys keys = singleInstanceKeys(QStringLiteral("Orvane"));
    EXPECT_EQ(keys.semaphoreKey, QStringLiteral("Orvane"));
    EXPECT_EQ(keys.sharedMemoryKey, QStringLiteral("SystemObject"));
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
