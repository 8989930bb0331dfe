// What a search knows of the recordings on disk while the background look at them cannot run.
#include "storage/CRecordFilePresence.h"

#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

QString MakeRecording(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("frames");
    return path;
}

// A look the test holds: the checker stops inside it, with its queue, as a thread of the lowest
// priority may be stopped by the scheduler at any moment.
class HeldLook
{
public:
    bool operator()(const QString& path)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_entered;
        m_released.wait(lock, [this] { return !m_held; });
        return QFileInfo::exists(path);
    }
    int entered()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entered;
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held = false;
        }
        m_released.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held = true;
    int m_entered = 0;
};

} // namespace

// Searches go on answering while the checker is stopped in the middle of its pass: known files
// from what is known, a file met for the first time looked at by the search itself. Once the
// checker runs again, a file removed meanwhile drops out.
TEST(RecordFilePresence, SearchesAnswerWhileTheCheckerIsStoppedInItsPass)
{
    QTemporaryDir dir;
    const QString kept = MakeRecording(dir.path() + "/rec/kept.avi");
    const QString removed = MakeRecording(dir.path() + "/rec/removed.avi");
    const QString fresh = MakeRecording(dir.path() + "/rec/fresh.avi");
    HeldLook look;
    CRecordFilePresence presence([&look](const QString& path) { return look(path); });
    presence.notePresent(kept);
    presence.notePresent(removed);
    ASSERT_EQ(presence.present({kept, removed}), (std::vector<bool>{true, true}));
    ASSERT_TRUE(waitUntil([&look] { return look.entered() > 0; }));
    ASSERT_TRUE(QFile::remove(removed));

    // The searches run on a thread of their own, so one that waited for the checker shows as
    // searches that never finish.
    std::atomic<bool> finished{false};
    std::vector<bool> answer;
    std::thread searcher([&] {
        for (int i = 0; i < 20; ++i)
            answer = presence.present({kept, removed, fresh});
        finished = true;
    });
    const bool answered = waitUntil([&finished] { return finished.load(); });
    look.release();
    searcher.join();
    ASSERT_TRUE(answered) << "a search waited for the stopped checker";
    EXPECT_EQ(answer, (std::vector<bool>{true, true, true})) << "known files are trusted until looked at again";

    presence.waitForChecks();
    EXPECT_EQ(presence.present({kept, removed, fresh}), (std::vector<bool>{true, false, true}));
}
