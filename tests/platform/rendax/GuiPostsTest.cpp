// The calls the ports' threads make on the GUI thread, gathered into one batch per turn of the
// event loop: every call runs there, in the order each thread posted it, and a batch takes what
// came until it runs, never what comes while it runs.
#include "CGuiPosts.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(GuiPosts, EveryCallRunsOnTheGuiThreadInTheOrderEachThreadPostedIt)
{
    constexpr int kThreads = 4;
    constexpr int kCalls = 300;
    std::vector<std::vector<int>> ran(kThreads); // GUI thread only
    int offThread = 0;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                CGuiPosts::Post([&, t, i] {
                    offThread += QThread::currentThread() != QCoreApplication::instance()->thread() ? 1 : 0;
                    ran[t].push_back(i);
                });
                if (i % 50 == 0)
                    std::this_thread::yield();
            }
        });
    }
    const auto allRan = [&] {
        size_t count = 0;
        for (const std::vector<int>& calls : ran)
            count += calls.size();
        return count == kThreads * kCalls;
    };
    ASSERT_TRUE(waitUntil(allRan));
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_EQ(offThread, 0);
    std::vector<int> expected(kCalls);
    for (int i = 0; i < kCalls; ++i)
        expected[i] = i;
    for (const std::vector<int>& calls : ran)
        EXPECT_EQ(calls, expected);
}

TEST(GuiPosts, ABatchTakesWhatCameUntilItRunsAndLeavesWhatComesMeanwhileToTheNextTurn)
{
    std::vector<std::string> log; // GUI thread only
    QCoreApplication* app = QCoreApplication::instance();
    // While the GUI thread is busy, a port posts, then something else posts a call of its own,
    // then the port posts again.
    std::thread poster([&] {
        CGuiPosts::Post([&] {
            log.push_back("first");
            // Posted while the batch runs: after what the queue held meanwhile.
            QMetaObject::invokeMethod(
                app, [&] { log.push_back("other, posted while the batch ran"); }, Qt::QueuedConnection);
            CGuiPosts::Post([&] { log.push_back("posted while the batch ran"); });
        });
        QMetaObject::invokeMethod(
            app, [&] { log.push_back("other"); }, Qt::QueuedConnection);
        CGuiPosts::Post([&] { log.push_back("second"); });
    });
    poster.join();
    ASSERT_TRUE(waitUntil([&] { return log.size() == 5; }));
    // One batch for the port's two calls, ahead of the other call: the queue held one entry
    // for them, not one per call.
    EXPECT_EQ(log,
              (std::vector<std::string>{"first", "second", "other", "other, posted while the batch ran",
                                        "posted while the batch ran"}));
}

} // namespace
