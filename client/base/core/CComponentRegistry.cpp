/*
 * Keeps one process-wide table of module factories, receiver accessors and services, which the
 * static methods fill and read. Factories and services are guarded by a mutex, while receivers are
 * atomics, so looking one up takes no lock. Factories and service callbacks are copied out under
 * the lock and run after it is released, which lets them call back into the registry.
 */
#include "base/core/CComponentRegistry.h"

#include "base/core/CProcessBase.h"

#include <QMutex>

#include <array>
#include <utility>
#include <atomic>

namespace {

struct Registry {
    QMutex mutex;
    std::array<CComponentRegistry::ModuleFactory, 8> modules;
    std::array<std::atomic<CComponentRegistry::ReceiverAccessor>, static_cast<std::size_t>(AppReceiverKind::Count)>
        receivers{};
    std::vector<std::pair<int, CComponentRegistry::Service>> services;
    int nextServiceId = 0;
};

// Built on first use, so a registration made from another file's static initializer finds it ready
// whatever the initialization order.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Guards the array index: for any other number the setter does nothing and the getter returns an
// empty factory.
bool IsModuleSlot(int32_t moduleId)
{
    return moduleId == MODULE_MONITOR || moduleId == MODULE_DEVCTRL || moduleId == MODULE_PLAYBACK
        || moduleId == MODULE_CONFIGURE || moduleId == MODULE_LOGIN;
}

} // namespace

void CComponentRegistry::SetModuleFactory(int32_t moduleId, ModuleFactory factory)
{
    if (!IsModuleSlot(moduleId))
        return;
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    r.modules[static_cast<std::size_t>(moduleId)] = std::move(factory);
}

CComponentRegistry::ModuleFactory CComponentRegistry::GetModuleFactory(int32_t moduleId)
{
    if (!IsModuleSlot(moduleId))
        return {};
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    return r.modules[static_cast<std::size_t>(moduleId)];
}

void CComponentRegistry::SetReceiver(AppReceiverKind kind, ReceiverAccessor accessor)
{
    const auto index = static_cast<std::size_t>(kind);
    if (index >= static_cast<std::size_t>(AppReceiverKind::Count))
        return;
    TheRegistry().receivers[index].store(accessor);
}

IAppReceiver* CComponentRegistry::GetReceiver(AppReceiverKind kind)
{
    const auto index = static_cast<std::size_t>(kind);
    if (index >= static_cast<std::size_t>(AppReceiverKind::Count))
        return nullptr;
    // Loaded once, so the null test and the call see the same accessor even if another thread
    // clears it in between.
    const ReceiverAccessor accessor = TheRegistry().receivers[index].load();
    return accessor ? accessor() : nullptr;
}

int CComponentRegistry::AddService(Service service)
{
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    // The first id is 1, and removing a service does not free its id for reuse.
    const int id = ++r.nextServiceId;
    r.services.emplace_back(id, std::move(service));
    return id;
}

// An unknown id changes nothing. Erasing keeps the others in registration order, on which starting
// and releasing depend.
void CComponentRegistry::RemoveService(int id)
{
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    for (auto it = r.services.begin(); it != r.services.end(); ++it) {
        if (it->first == id) {
            r.services.erase(it);
            return;
        }
    }
}

void CComponentRegistry::StartServices(Stage stage)
{
    // Working on a copy means a service added or removed by a start callback does not affect this
    // pass.
    std::vector<Service> services;
    {
        Registry& r = TheRegistry();
        QMutexLocker lock(&r.mutex);
        for (const auto& entry : r.services)
            services.push_back(entry.second);
    }
    for (const Service& s : services) {
        if (s.stage == stage && s.start)
            s.start();
    }
}

void CComponentRegistry::ReleaseServices(Stage stage)
{
    std::vector<Service> services;
    {
        Registry& r = TheRegistry();
        QMutexLocker lock(&r.mutex);
        for (const auto& entry : r.services)
            services.push_back(entry.second);
    }
    // Services registered as A, B, C are released as C, B, A, so a later one may rely on an
    // earlier one until its own release. No record is kept of what was started: release runs
    // either way.
    for (auto it = services.rbegin(); it != services.rend(); ++it) {
        if (it->stage == stage && it->release)
            it->release();
    }
}

void CComponentRegistry::Clear()
{
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    for (auto& m : r.modules)
        m = nullptr;
    for (auto& a : r.receivers)
        a.store(nullptr);
}

CComponentRegistry::Registration CComponentRegistry::Current()
{
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    Registration saved;
    saved.modules = r.modules;
    // Atomics cannot be copied as an array, so each accessor is loaded on its own.
    for (std::size_t i = 0; i < saved.receivers.size(); ++i)
        saved.receivers[i] = r.receivers[i].load();
    return saved;
}

// Overwrites every slot, including those empty in the saved state, so modules and receivers
// plugged in since Current are gone afterwards. Services are not part of it.
void CComponentRegistry::Restore(const Registration& saved)
{
    Registry& r = TheRegistry();
    QMutexLocker lock(&r.mutex);
    r.modules = saved.modules;
    for (std::size_t i = 0; i < saved.receivers.size(); ++i)
        r.receivers[i].store(saved.receivers[i]);
}

// Lists the same five modules that IsModuleSlot accepts; a new module number has to be added in
// both places.
const std::vector<int32_t>& CComponentRegistry::ModuleOrder()
{
    static const std::vector<int32_t> order = {MODULE_MONITOR, MODULE_LOGIN, MODULE_CONFIGURE, MODULE_DEVCTRL,
                                               MODULE_PLAYBACK};
    return order;
}
