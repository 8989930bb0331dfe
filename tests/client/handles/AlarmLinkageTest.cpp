// The alarm handle's linkage path: an alarm of a known device whose settings link actions
// files a copy of those settings for the live-view side and announces it.

#include "ContextTestSupport.h"

#include "exports/ClientLifecycle.h"
#include "handles/CAlarmHandle.h"
#include "base/core/CMessageHub.h"
#include "api/PelkClient.h"
#include "storage/CXmlAlarmLinkManager.h"

#include <QMutexLocker>

#include <vector>

namespace {

// Checks HandleAlarmLinkage, which looks up the alarm-link settings by device, channel and kind,
// and returns a positive key when a policy is linked and 0 otherwise. SetUp logs in, adds a device
// and writes its settings into the shared context. The tests call the function directly and follow
// the key from its return value into the queued notification 4 and on to TakeAlarmLinkRecord,
// which hands over the copied settings. Queued drains the hub, so a test empties it before the
// calls whose messages it counts.
class AlarmLinkage : public ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        ASSERT_EQ(Login("admin", "tovek"), 1);
        m_device = Pelk_Client_AddDeviceByIP("10.0.0.9", 34567, nullptr, nullptr, 0, "gate", 0);
        ASSERT_GT(m_device, 0);
        CClientContext* context = ClientContext();
        // The settings are shared through the context and are touched only under this mutex; it
        // stays held to the end of SetUp, which also covers the writes made through source.
        QMutexLocker lock(&context->AlarmLinkMutex());
        CXmlAlarmDevice* source = context->AlarmLink().addAlarmDevice(static_cast<uint32_t>(m_device), 2, 0);
        CXmlAlarmPolicy policy;
        policy.DevID = static_cast<uint32_t>(m_device);
        // Differs from the alarm channel 2 above, so mixing up the two channels would make
        // findPolicy(m_device, 5) fail.
        policy.Channel = 5;
        policy.Prepoint = 3;
        source->addLinkage(AlarmLinkMotion)->addPolicy(policy);
        source->addLinkage(AlarmLinkLost); // a linkage without any action
    }

    // Everything queued for the application thread so far (no application thread runs here).
    static std::vector<ModuleMessage> Queued()
    {
        std::vector<ModuleMessage> out;
        ModuleMessage msg;
        // A result of 0 means a message was handed out; any other result ends the loop. The tests
        // index into out, so the order of taking is kept.
        while (CMessageHub::GetInstance()->TakeModuleMessage(msg) == 0)
            out.push_back(msg);
        return out;
    }

    int m_device = 0;
};

} // namespace

TEST_F(AlarmLinkage, LinkedAlarmFilesACopyAndAnnouncesIt)
{
    CMessageHub* hub = CMessageHub::GetInstance();
    // Throws away whatever the login and the added device may have queued, so the counts below
    // cover the alarm's messages alone.
    Queued();
    for (int state : {1, 0}) {
        const int32_t key = CAlarmHandle::HandleAlarmLinkage(*ClientContext(), *CMessageHub::GetInstance(), m_device, 2,
                                                             AlarmLinkMotion, state, 1700000000);
        ASSERT_GT(key, 0);
        const std::vector<ModuleMessage> queued = Queued();
        ASSERT_EQ(queued.size(), state == 1 ? 2u : 1u) << "a starting alarm is also reported as ready";
        EXPECT_EQ(queued[0].code, 4);
        EXPECT_EQ(queued[0].direction, MSG_NOTIFY);
        // Bytes 16-19 hold the key in notification 4 but the channel in notification 5 below: the
        // layout depends on the code.
        EXPECT_EQ(queued[0].GetInt(16), key);
        EXPECT_EQ(queued[0].GetInt(24), state);
        if (state == 1) {
            EXPECT_EQ(queued[1].code, 5);
            EXPECT_EQ(queued[1].GetInt(16), 2);
            EXPECT_EQ(queued[1].GetInt(20), AlarmLinkMotion);
            EXPECT_EQ(queued[1].GetInt(48), m_device);
            EXPECT_EQ(queued[1].GetInt(52), 1700000000);
            EXPECT_EQ(queued[1].GetInt(56), 1);
        }

        AlarmLinkRecord record;
        ASSERT_EQ(hub->TakeAlarmLinkRecord(key, record), 0);
        EXPECT_EQ(record.deviceId, m_device);
        EXPECT_EQ(record.channel, 2);
        EXPECT_EQ(record.kind, AlarmLinkMotion);
        ASSERT_TRUE(record.linkage);
        CXmlAlarmPolicy policy;
        EXPECT_EQ(record.linkage->findPolicy(static_cast<uint32_t>(m_device), 5, &policy), 0);
        EXPECT_EQ(policy.Prepoint, 3);
    }

    // The copy is the handle's own: changing the settings afterwards does not reach it.
    const int32_t key = CAlarmHandle::HandleAlarmLinkage(*ClientContext(), *CMessageHub::GetInstance(), m_device, 2,
                                                         AlarmLinkMotion, 0, 0);
    {
        // The block ends before the record is taken, so the settings mutex is not held during that
        // call to the hub.
        CClientContext* context = ClientContext();
        QMutexLocker lock(&context->AlarmLinkMutex());
        context->AlarmLink().clearAlarmDevices();
    }
    AlarmLinkRecord record;
    ASSERT_EQ(hub->TakeAlarmLinkRecord(key, record), 0);
    EXPECT_FALSE(record.linkage->isPolicyEmpty());
}

TEST_F(AlarmLinkage, NothingHappensWithoutALinkedAction)
{
    struct Case {
        int device;
        int channel;
        int kind;
        const char* why;
    };
    // The rows fail at successive steps of the lookup: device, channel, kind, then the linkage's
    // policies. All are called with state 1, the state that would also queue a ready message, so a
    // message sent too early would show up in Queued.
    const Case cases[] = {
        {0, 2, AlarmLinkMotion, "unknown device"},
        {m_device + 100, 2, AlarmLinkMotion, "unknown device"},
        {m_device, 3, AlarmLinkMotion, "no settings for the channel"},
        {m_device, 2, AlarmLinkSensor, "no linkage for the kind"},
        {m_device, 2, AlarmLinkLost, "a linkage without actions"},
    };
    Queued();
    for (const Case& c : cases) {
        EXPECT_EQ(CAlarmHandle::HandleAlarmLinkage(*ClientContext(), *CMessageHub::GetInstance(), c.device, c.channel,
                                                   c.kind, 1, 1),
                  0)
            << c.why;
        EXPECT_TRUE(Queued().empty()) << c.why;
    }
    // A return value of 0 would not reveal a record that was filed and left behind; this count
    // does.
    EXPECT_EQ(CMessageHub::GetInstance()->AlarmLinkCount(), 0u);
}
