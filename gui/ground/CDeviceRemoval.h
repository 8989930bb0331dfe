// Device removals run one after the other on a thread of their own. Removing a device that is
// logged in waits until the library has closed its previews and logged it out, which takes as
// long as the live-view module needs to get to it (seconds while it is busy with snapshots):
// the GUI thread never waits for that. Each result is handed to `done` on the thread of the
// context object.
#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

class CDeviceRemoval
{
public:
    // Runs on the removal thread; returns the library's result for the device.
    using Remove = std::function<int(int device)>;
    // Runs on the context's thread with the device and the result.
    using Done = std::function<void(int device, int result)>;

    // How long a removal goes on asking while the library answers that the logout has not come
    // yet: the live-view module answers each close in turn, and a queue of snapshots of
    // channels that open slowly holds it that long. Past this the device stays and the
    // operator is told.
    static constexpr int kPatienceMs = 60000;

    // `context` lives on the GUI thread and outlives this object.
    CDeviceRemoval(QObject* context, Remove remove, Done done);
    // Removals still waiting are dropped; the one running ends first (at most the library's own
    // limit for one try).
    ~CDeviceRemoval();
    CDeviceRemoval(const CDeviceRemoval&) = delete;
    CDeviceRemoval& operator=(const CDeviceRemoval&) = delete;

    // False when the device is being removed already.
    bool start(int device);
    // From start until its `done` has run.
    bool isRemoving(int device) const;
    bool isBusy() const;

private:
    void run();
    // On the context's thread.
    void finish(int device, int result);

    QObject* const m_context;
    Remove m_remove;
    Done m_done;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<int> m_queue;
    std::set<int> m_removing;
    bool m_stopping = false;
    std::thread m_thread;
};
