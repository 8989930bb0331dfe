#include "CGuiPosts.h"

#include "CLifelong.h"

#include <QCoreApplication>
#include <QPointer>

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Gathered {
    std::mutex mutex;
    std::vector<std::function<void()>> calls;
    // The application a batch is posted to and not yet run; null when none is. A batch posted
    // to an application that has ended never runs: the next call posts one to the new one.
    QPointer<QCoreApplication> postedTo;
    // The calls of the batch that runs, swapped with `calls`: both keep their room.
    std::vector<std::function<void()>> running;
};

Gathered& Calls()
{
    // Never destroyed: a port closing while the process exits may still post.
    static CLifelong<Gathered> gathered;
    return *gathered;
}

} // namespace

void CGuiPosts::Post(std::function<void()> call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    Gathered& gathered = Calls();
    {
        std::lock_guard<std::mutex> lock(gathered.mutex);
        gathered.calls.push_back(std::move(call));
        if (gathered.postedTo == app)
            return;
        gathered.postedTo = app;
    }
    QMetaObject::invokeMethod(
        app, [] { RunGathered(); }, Qt::QueuedConnection);
}

void CGuiPosts::RunGathered()
{
    Gathered& gathered = Calls();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(gathered.mutex);
        batch.swap(gathered.running);
        batch.swap(gathered.calls);
        gathered.postedTo = nullptr;
    }
    for (std::function<void()>& call : batch)
        call();
    batch.clear();
    std::lock_guard<std::mutex> lock(gathered.mutex);
    if (gathered.running.capacity() < batch.capacity())
        gathered.running.swap(batch);
}
