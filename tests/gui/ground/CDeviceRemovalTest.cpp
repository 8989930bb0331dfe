// The removal thread over a removal the test answers: the caller is back at once while the
// library still waits, a time-out is asked again until the logout answers, the other results
// come back as they are, and one device is never removed twice at once.
#include "ground/CDeviceRemoval.h"

#include "PelkClient.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QObject>

#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace {

// A removal that answers each try with the next of the device's results; a device marked held
// waits until the test lets it go.
class ScriptedRemoval
{
public:
    int remove(int device)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_tries[device];
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_held.count(device) == 0; });
        std::vector<int>& answers = m_answers[device];
        if (answers.empty())
            return 1;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    void answer(int device, std::vector<int> answers)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers[device] = std::move(answers);
    }
    void hold(int device)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.insert({device, true});
    }
    void release(int device)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.erase(device);
        m_changed.notify_all();
    }
    int tries(int device)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_tries[device];
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, std::vector<int>> m_answers;
    std::map<int, bool> m_held;
    std::map<int, int> m_tries;
};

struct Ended {
    std::vector<std::pair<int, int>> results;
    int resultOf(int device) const
    {
        for (const auto& [id, result] : results)
            if (id == device)
                return result;
        return 99;
    }
};

} // namespace

TEST(DeviceRemoval, TheCallerIsBackAtOnceAndTheEndComesOnItsThreadAfterTheLibraryAnswered)
{
    QObject context;
    ScriptedRemoval library;
    Ended ended;
    library.hold(7);
    CDeviceRemoval removal(
        &context, [&](int device) { return library.remove(device); },
        [&](int device, int result) { ended.results.emplace_back(device, result); });

    ASSERT_TRUE(removal.start(7));
    EXPECT_TRUE(removal.isRemoving(7));
    EXPECT_TRUE(removal.isBusy());
    // Asked twice while the first runs: nothing new starts.
    EXPECT_FALSE(removal.start(7));
    ASSERT_TRUE(waitUntil([&] { return library.tries(7) == 1; }, 60000));

    // The event loop runs while the library holds the removal.
    bool posted = false;
    QMetaObject::invokeMethod(
        &context, [&] { posted = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return posted; }, 60000));
    EXPECT_TRUE(ended.results.empty());
    EXPECT_TRUE(removal.isRemoving(7));

    library.release(7);
    ASSERT_TRUE(waitUntil([&] { return !ended.results.empty(); }, 60000));
    EXPECT_EQ(ended.resultOf(7), 1);
    EXPECT_FALSE(removal.isRemoving(7));
    EXPECT_FALSE(removal.isBusy());
    EXPECT_EQ(library.tries(7), 1);
}

TEST(DeviceRemoval, ATimeOutIsAskedAgainUntilTheLogoutAnswersAndOtherResultsComeBackAsTheyAre)
{
    struct Case {
        const char* what;
        std::vector<int> answers;
        int result;
        int tries;
    };
    const Case cases[] = {
        {"logged out after two time-outs", {PELK_ERR_TIMEOUT, PELK_ERR_TIMEOUT, 1}, 1, 3},
        {"not logged in", {0}, 0, 1},
        {"the logout failed", {PELK_ERR_TIMEOUT, -1}, -1, 2},
        {"no such device", {PELK_ERR_NO_SUCH_ENTRY}, PELK_ERR_NO_SUCH_ENTRY, 1},
    };
    QObject context;
    ScriptedRemoval library;
    Ended ended;
    CDeviceRemoval removal(
        &context, [&](int device) { return library.remove(device); },
        [&](int device, int result) { ended.results.emplace_back(device, result); });
    int device = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        library.answer(++device, c.answers);
        ASSERT_TRUE(removal.start(device));
    }
    ASSERT_TRUE(waitUntil([&] { return ended.results.size() == std::size(cases); }, 60000));
    device = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++device;
        EXPECT_EQ(ended.resultOf(device), c.result);
        EXPECT_EQ(library.tries(device), c.tries);
    }
    // One after the other, in the order asked.
    ASSERT_EQ(ended.results.size(), std::size(cases));
    for (size_t i = 0; i < ended.results.size(); ++i)
        EXPECT_EQ(ended.results[i].first, static_cast<int>(i) + 1);
}
