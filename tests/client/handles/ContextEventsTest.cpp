// Per-user state across a change of user, events raised with no library lock held, and the
// context's record options and screen-division table.
#include "ContextTestSupport.h"

#include "exports/ClientLifecycle.h"
#include "base/core/CHeldEvents.h"
#include "api/PelkClient.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

namespace {

// A caller whose callback, on every message event, asks for the device and group lists, as a
// GUI that refreshes its tree on any message would.
struct ListingCaller {
    std::atomic<int> messages{0};
    std::atomic<int> listed{0};

    static void Callback(int type, int, int, int, int, intptr_t, intptr_t, int, void* user)
    {
        auto* self = static_cast<ListingCaller*>(user);
        if (type != 7)
            return;
        ++self->messages;
        Pelk_DeviceInfo devices[4];
        int count = 4;
        Pelk_DeviceGroupInfo groups[4];
        int groupCount = 4;
        if (Pelk_Client_GetLocalDeviceList(0, devices, &count) >= 0
            && Pelk_Client_GetGroupList(groups, &groupCount) >= 0)
            ++self->listed;
    }
};

void WriteGarbage(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, '\x13'));
}

} // namespace

TEST_F(ContextFixture, ACallbackMayListDevicesWhileALoginReportsADamagedStore)
{
    // The user's device file is damaged: opening it during the login raises a message event.
    WriteGarbage(m_base.Path() + "/data/users/admin/devices.db");
    ListingCaller caller;
    CMessageHub::GetInstance()->SetCallback(&ListingCaller::Callback, &caller);

    auto login = std::async(std::launch::async, [] { return Pelk_Client_UserLogin("admin", "tovek", 0, nullptr); });
    if (login.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // The login waits for itself; nothing can end it, so the test program ends here.
        std::fprintf(stderr, "login deadlocked: its message event ran under the load lock\n");
        std::_Exit(1);
    }
    EXPECT_EQ(login.get(), 1);
    ASSERT_TRUE(CClientContext::Existing()->WaitLoadAll(30000));
    EXPECT_GE(caller.messages.load(), 1);
    EXPECT_EQ(caller.listed.load(), caller.messages.load());
}

TEST_F(ContextFixture, HeldEventsWaitForTheOutermostHoldInOrder)
{
    struct Seen {
        std::vector<std::pair<int, std::string>> events;
        static void Callback(int type, int, int, int, int, intptr_t p1, intptr_t, int, void* user)
        {
            static_cast<Seen*>(user)->events.emplace_back(type, p1 ? reinterpret_cast<const char*>(p1) : "");
        }
    } seen;
    CMessageHub::GetInstance()->SetCallback(&Seen::Callback, &seen);
    {
        CClientContext::EventHold outer;
        {
            CClientContext::EventHold inner;
            QByteArray text("store damaged");
            CHeldEvents::RaiseText(HubEvents(), PELK_EVENT_OPERATOR_MESSAGE, text);
            text.fill('x'); // the held event keeps its own copy
        }
        CHeldEvents::Raise(HubEvents(), PELK_EVENT_USER_DATA_LOADED, -1, -1, -1);
        EXPECT_TRUE(seen.events.empty());
    }
    ASSERT_EQ(seen.events.size(), 2u);
    EXPECT_EQ(seen.events[0], std::make_pair(7, std::string("store damaged")));
    EXPECT_EQ(seen.events[1].first, 3);
    CHeldEvents::Raise(HubEvents(), PELK_EVENT_DEVICE_EDITED, 0, 0, 0); // no hold: at once
    EXPECT_EQ(seen.events.size(), 3u);
}

TEST_F(ContextFixture, RecordOptionsAreTheDefaultsAndScreenDivisionNeedsALogin)
{
    CClientContext* context = ClientContext();
    RecordOptions options;
    options.overwrite = 0;
    options.packageMinutes = 9;
    EXPECT_EQ(context->GetRecordOptions(options), 0);
    EXPECT_EQ(options.overwrite, 1);
    EXPECT_EQ(options.packageMinutes, 0);
    EXPECT_EQ(options.reserved2, 15);
    EXPECT_TRUE(options.paths[0].isEmpty());
    EXPECT_EQ(options.PackageMinutesOrDefault(), 3); // the record-package check's rule

    EXPECT_EQ(context->GetScreenDivision(4), 0);
    context->SetScreenDivision(4, 4);
    EXPECT_EQ(context->GetScreenDivision(4), 0); // not logged in
    context->SetDeviceLoginState(4, 2);
    EXPECT_EQ(context->GetScreenDivision(4), 4);
    context->SetDeviceLoginState(5, 2);
    EXPECT_EQ(context->GetScreenDivision(5), 0); // logged in, reported none
}
