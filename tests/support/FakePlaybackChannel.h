/*
 * Stands in for a decoder so a test can watch and steer a playback handle. Calls on the overrides
 * that act on playback are appended as text to one list, which the test reads, counts or waits on.
 * One mutex guards that list, the last seek position and the end-of-file callback, and a new entry
 * wakes any waiting test. Position and time flow the other way, through atomics the test sets. The
 * callback must be registered before the test raises the file end.
 */
#pragma once
// A decode channel for the playback tests: it records what the playback handle asks of it,
// reports the position and time the test sets, and raises the player's end of file on
// whichever thread the test calls RaiseFileEnd from.

#include "base/core/IPlaybackChannel.h"

#include "RoutingTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace routing_test {

class FakeChannel : public IPlaybackChannel
{
public:
    explicit FakeChannel(int port) : m_port(port) {}

    void SetPlayWnd(uint64_t wnd) override { Log("SetPlayWnd " + std::to_string(wnd)); }
    void DisplayRegion(uint64_t, const int32_t*, const int32_t*, int, int, bool) override { Log("DisplayRegion"); }
    bool OpenFile(int kind, const char* path) override
    {
        // Arguments become part of the entry: kind 1 and path "a.mp4" log "OpenFile 1 a.mp4", the
        // full text a test must ask for.
        Log("OpenFile " + std::to_string(kind) + " " + path);
        return true;
    }
    void CloseFile() override { Log("CloseFile"); }
    bool StartPreview() override
    {
        Log("StartPreview");
        return true;
    }
    void StopPreview(int) override { Log("StopPreview"); }
    bool OpenSound() override { return Log("OpenSound"), true; }
    bool CloseSound() override { return Log("CloseSound"), true; }
    void FastPlay() override { Log("FastPlay"); }
    void SlowPlay() override { Log("SlowPlay"); }
    bool PausePlay(bool pause) override { return Log(pause ? "PausePlay 1" : "PausePlay 0"), true; }
    void SetPlayPos(double position) override
    {
        // Position and entry change under one lock, so a test woken by "SetPlayPos" already sees
        // the new position. Log would lock the same non-recursive mutex again.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_setPosition = position;
        m_calls.push_back("SetPlayPos");
        m_cv.notify_all();
    }
    double GetPlayPos() override { return position.load(); }
    int64_t GetPlayedTime() override { return playedTime.load(); }
    bool NextFrame() override { return Log("NextFrame"), true; }
    bool PrevFrame() override { return Log("PrevFrame"), true; }
    void GetPictureSize(int* w, int* h) override { *w = 704, *h = 576; }
    void SetFileEndCallback(FileEndCallback callback, uint32_t user) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fileEnd = callback;
        m_fileEndUser = user;
    }
    int GetPort() override { return m_port; }

    // The player's end of file, on the caller's thread.
    void RaiseFileEnd()
    {
        FileEndCallback callback;
        uint32_t user;
        {
            // Copied under the lock but called after it is released, since a callback that calls
            // back into this channel would otherwise deadlock.
            std::lock_guard<std::mutex> lock(m_mutex);
            callback = m_fileEnd;
            user = m_fileEndUser;
        }
        ASSERT_NE(callback, nullptr);
        callback(m_port, user);
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }
    bool WaitCall(const std::string& call)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A call logged earlier satisfies the wait at once, so clear the list first to wait for a
        // new one. False means kPatience ran out.
        return m_cv.wait_for(lock, kPatience, [&] { return Count(call) > 0; });
    }
    int CountOf(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return Count(call);
    }
    double SetPosition()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_setPosition;
    }

    std::atomic<double> position{0};
    std::atomic<int64_t> playedTime{0};

private:
    void Log(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
        m_cv.notify_all();
    }
    // The caller must hold m_mutex. Whole entries are compared: "PausePlay" does not match
    // "PausePlay 1".
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : m_calls)
            n += c == call ? 1 : 0;
        return n;
    }

    const int m_port;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_calls;
    // Stays -1 until the first seek; ClearCalls does not reset it.
    double m_setPosition = -1;
    FileEndCallback m_fileEnd = nullptr;
    uint32_t m_fileEndUser = 0;
};

} // namespace routing_test
