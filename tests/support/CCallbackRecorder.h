// CCallbackRecorder: what a test's callbacks change from other threads, noted under one mutex,
// and waited on by the test thread. The limit only ends a broken test; no test asserts on time.
//
// Header only, for every test whose callbacks run on library threads:
//     CCallbackRecorder recorder;
//     callback:    recorder.Note([&] { ++calls; });
//     test:        ASSERT_TRUE(recorder.WaitFor([&] { return calls > 0; }));
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class CCallbackRecorder
{
public:
    explicit CCallbackRecorder(int limitMs = 20000) : m_limitMs(limitMs) {}

    void Note(const std::function<void()>& change)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        change();
        m_changed.notify_all();
    }
    // True once `done` holds (checked under the mutex); false when the limit passes first.
    bool WaitFor(const std::function<bool()>& done) { return WaitFor(done, m_limitMs); }
    bool WaitFor(const std::function<bool()>& done, int limitMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(limitMs), done);
    }
    std::mutex& Mutex() { return m_mutex; }

private:
    int m_limitMs;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};
