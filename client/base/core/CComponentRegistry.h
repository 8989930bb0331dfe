#pragma once
// Where the parts of the library that sit behind the router plug in: the module threads
// (live view, login, configuration, device control, playback), the request handles that
// receive replies and notifications, and the services started with the library (the
// maker's connection, the decode pool). A module, receiver or service that is not
// registered simply does not exist: the router answers requests for an absent module
// with "not supported" (-25), and messages for an absent receiver are dropped.
//
// Registration happens before Pelk_Client_Init; what is registered is read when the
// library starts.

#include "base/core/IAppReceiver.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CProcessBase;

class CComponentRegistry
{
public:
    // Builds a module thread owned by the router. The thread is started by the router.
    using ModuleFactory = std::function<std::unique_ptr<CProcessBase>(CProcessBase* owner)>;
    // Returns the receiver (created on first use by its own singleton), or null.
    using ReceiverAccessor = IAppReceiver* (*)();

    // When a service runs: Backend services (the maker's connection, the decode pool)
    // start before the router is built and are released last, after the hub. Handle
    // services start once the router runs and are released first, before the alarm
    // handle and the hub: the request handles' singletons, and workers such as the
    // record scheduler that must stop before the module threads do.
    enum class Stage { Backend, Handle };
    struct Service {
        Stage stage = Stage::Backend;
        std::function<void()> start;   // may be empty
        std::function<void()> release; // may be empty
    };

    static void SetModuleFactory(int32_t moduleId, ModuleFactory factory);
    static ModuleFactory GetModuleFactory(int32_t moduleId);
    static void SetReceiver(AppReceiverKind kind, ReceiverAccessor accessor);
    static IAppReceiver* GetReceiver(AppReceiverKind kind);
    // Returns an id for RemoveService.
    static int AddService(Service service);
    static void RemoveService(int id);

    // Start-up and shut-down of the registered services of one stage, in registration
    // order for start and reverse order for release.
    static void StartServices(Stage stage);
    static void ReleaseServices(Stage stage);

    // Forgets the registered modules and receivers (tests that plug in their own use it).
    // Services stay: parts of the library register theirs once, and a test removes its
    // own with RemoveService.
    static void Clear();

    // The registered modules and receivers, to be put back with Restore: a test that plugs in
    // parts of its own leaves the library's registered for the tests after it in the process.
    struct Registration {
        std::array<ModuleFactory, 8> modules;
        std::array<ReceiverAccessor, static_cast<std::size_t>(AppReceiverKind::Count)> receivers{};
    };
    static Registration Current();
    static void Restore(const Registration& saved);

    // The module numbers the router owns, in the order they are built and started.
    static const std::vector<int32_t>& ModuleOrder();
};
