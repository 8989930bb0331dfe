// Reports of other threads carried to the GUI thread in batches: all arrive, in order, in as
// few posted calls as the event loop's passes allow; a seal or a flush keeps them in their place
// among what the GUI thread handles otherwise.
#include "ground/CReportBatch.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>
#include <vector>

namespace {

class ReportBatch : public ::testing::Test
{
protected:
    QObject m_context;
    std::vector<int> m_delivered;
    CReportBatch m_batch{&m_context, [this](const CReportBatch::Report& report) { m_delivered.push_back(report.a); }};

    void addFromAnotherThread(int first, int count, bool sealFirst = false)
    {
        std::thread other([&] {
            if (sealFirst)
                m_batch.seal();
            for (int i = first; i < first + count; ++i)
                m_batch.add({0, 0, i});
        });
        other.join();
    }
    static std::vector<int> range(int first, int count)
    {
        std::vector<int> values;
        for (int i = first; i < first + count; ++i)
            values.push_back(i);
        return values;
    }
};

} // namespace

TEST_F(ReportBatch, ReportsOfOnePassArriveInOrderFromOnePostedCall)
{
    addFromAnotherThread(0, 500);
    EXPECT_EQ(m_batch.postedCalls(), 1u);
    EXPECT_TRUE(m_delivered.empty());
    ASSERT_TRUE(waitUntil([&] { return m_delivered.size() == 500; }));
    EXPECT_EQ(m_delivered, range(0, 500));

    // The next report after a delivery posts a call of its own.
    addFromAnotherThread(500, 1);
    EXPECT_EQ(m_batch.postedCalls(), 2u);
    ASSERT_TRUE(waitUntil([&] { return m_delivered.size() == 501; }));
}

// A seal starts a batch whose call is posted after whatever the sealing thread posted: the first
// call takes only the reports before the seal, the second the rest.
TEST_F(ReportBatch, ASealedBatchLeavesLaterReportsToTheNextCall)
{
    addFromAnotherThread(0, 3);
    QMetaObject::invokeMethod(
        &m_context, [&] { m_delivered.push_back(-1); }, Qt::QueuedConnection);
    addFromAnotherThread(3, 3, true);
    EXPECT_EQ(m_batch.postedCalls(), 2u);
    ASSERT_TRUE(waitUntil([&] { return m_delivered.size() == 7; }));
    EXPECT_EQ(m_delivered, (std::vector<int>{0, 1, 2, -1, 3, 4, 5}));
}

// The GUI thread handling a report of its own first delivers those waiting; the call posted
// for them then finds nothing, and a later report posts anew.
TEST_F(ReportBatch, AFlushDeliversWhatWaitsAndTheCallPostedForItFindsNothing)
{
    addFromAnotherThread(0, 4);
    m_batch.flush();
    EXPECT_EQ(m_delivered, range(0, 4));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_delivered, range(0, 4));
    addFromAnotherThread(4, 1);
    EXPECT_EQ(m_batch.postedCalls(), 2u);
    ASSERT_TRUE(waitUntil([&] { return m_delivered.size() == 5; }));
    EXPECT_EQ(m_delivered, range(0, 5));
}

// A delivery longer than its slice (here none at all) lets what was posted meanwhile run before
// its remaining reports, which still arrive in order.
TEST_F(ReportBatch, ALongDeliveryLetsCallsPostedMeanwhileRunBetweenItsReports)
{
    m_batch.setSlice(std::chrono::nanoseconds(0));
    addFromAnotherThread(0, 3);
    QMetaObject::invokeMethod(
        &m_context, [&] { m_delivered.push_back(-1); }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return m_delivered.size() == 4; }));
    EXPECT_EQ(m_delivered, (std::vector<int>{0, -1, 1, 2}));
    EXPECT_EQ(m_batch.postedCalls(), 1u);
}

// What a thread queued after a seal finds every report from before the seal delivered, however
// long their delivery; those after the seal may yield again.
TEST_F(ReportBatch, ADeliveryASealFollowedIsNotCutBeforeWhatTheSealingThreadPosted)
{
    m_batch.setSlice(std::chrono::nanoseconds(0));
    addFromAnotherThread(0, 3);
    std::thread sealing([&] {
        m_batch.seal();
        QMetaObject::invokeMethod(
            &m_context, [&] { m_delivered.push_back(-1); }, Qt::QueuedConnection);
        for (int i = 3; i < 6; ++i)
            m_batch.add({0, 0, i});
        QMetaObject::invokeMethod(
            &m_context, [&] { m_delivered.push_back(-2); }, Qt::QueuedConnection);
    });
    sealing.join();
    ASSERT_TRUE(waitUntil([&] { return m_delivered.size() == 8; }));
    EXPECT_EQ(m_delivered, (std::vector<int>{0, 1, 2, -1, 3, -2, 4, 5}));
}
