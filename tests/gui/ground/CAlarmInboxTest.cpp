// Alarms of other threads carried to the GUI thread: at a normal rate every one arrives, in
// order; a flood keeps a bounded list, where repeats are merged and the oldest dropped without
// changing the state each channel is left in, and posts one call however many come.
#include "ground/CAlarmInbox.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstring>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace {

Pelk_LogInfo Alarm(int device, int channel, int kind, int state, int second = 0)
{
    Pelk_LogInfo alarm;
    alarm.LogType = PELK_LOG_ALARM;
    alarm.DeviceID = device;
    alarm.ChannelID = channel;
    alarm.SubLogType = kind;
    alarm.Status = state;
    alarm.second = second;
    return alarm;
}

class AlarmInbox : public ::testing::Test
{
protected:
    // Counts the calls the inbox posts to its context.
    class Context : public QObject
    {
    public:
        int posted = 0;
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::MetaCall)
                ++posted;
            return QObject::event(e);
        }
    };
    Context m_context;
    std::vector<Pelk_LogInfo> m_delivered;
    CAlarmInbox m_inbox{&m_context, [this](const Pelk_LogInfo& alarm) { m_delivered.push_back(alarm); }};

    void addFromAnotherThread(const std::vector<Pelk_LogInfo>& alarms)
    {
        std::thread other([&] {
            for (const Pelk_LogInfo& alarm : alarms)
                m_inbox.add(alarm);
        });
        other.join();
    }
};

} // namespace

TEST_F(AlarmInbox, EveryDifferentAlarmArrivesInOrder)
{
    // Each channel of two devices begins and ends: nothing repeats, nothing is lost.
    std::vector<Pelk_LogInfo> alarms;
    for (int device : {3, 4})
        for (int channel = 0; channel < 4; ++channel)
            for (int state : {1, 0})
                alarms.push_back(Alarm(device, channel, PELK_ALARM_MOTION, state));
    addFromAnotherThread(alarms);
    ASSERT_TRUE(waitUntil([&] { return m_delivered.size() == alarms.size(); }));
    for (std::size_t i = 0; i < alarms.size(); ++i) {
        EXPECT_EQ(m_delivered[i].DeviceID, alarms[i].DeviceID) << i;
        EXPECT_EQ(m_delivered[i].ChannelID, alarms[i].ChannelID) << i;
        EXPECT_EQ(m_delivered[i].Status, alarms[i].Status) << i;
    }
    EXPECT_EQ(m_inbox.losses().merged + m_inbox.losses().dropped, 0u);
}

TEST_F(AlarmInbox, AFloodWaitsInABoundedListAndPostsOneCall)
{
    // A repeat of a waiting alarm renews it: the newest time arrives, once.
    std::vector<Pelk_LogInfo> repeats;
    for (int i = 0; i < 10000; ++i)
        repeats.push_back(Alarm(3, 1, PELK_ALARM_INPUT, 1, i % 60));
    addFromAnotherThread(repeats);
    EXPECT_EQ(m_inbox.waiting(), 1u);
    // Different alarms beyond the bound push the oldest out.
    std::vector<Pelk_LogInfo> different;
    for (int channel = 0; channel < 100000; ++channel)
        different.push_back(Alarm(4, channel, PELK_ALARM_MOTION, 1));
    addFromAnotherThread(different);
    EXPECT_EQ(m_inbox.waiting(), CAlarmInbox::kMaxWaiting);
    EXPECT_EQ(m_inbox.losses().merged, 9999u);
    EXPECT_EQ(m_inbox.losses().dropped, 100001u - CAlarmInbox::kMaxWaiting);

    ASSERT_TRUE(waitUntil([&] { return !m_delivered.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_context.posted, 1);
    ASSERT_EQ(m_delivered.size(), CAlarmInbox::kMaxWaiting);
    for (std::size_t i = 0; i < m_delivered.size(); ++i)
        EXPECT_EQ(m_delivered[i].ChannelID, static_cast<int>(100000 - CAlarmInbox::kMaxWaiting + i)) << i;
}

// A flood of beginnings and ends going round the channels of two devices, while the GUI thread
// takes its turn only after it: each channel's states still take turns and end where the
// device's did. A text of its own (a second beginning that says something else) is kept.
TEST_F(AlarmInbox, AFloodOfBeginningsAndEndsLeavesEachChannelInTheDevicesLastState)
{
    constexpr int kChannels = 4;
    for (const int count : {1026, 4000, 100003}) {
        SCOPED_TRACE(testing::Message() << count << " alarms a device");
        m_delivered.clear();
        std::vector<Pelk_LogInfo> flood;
        for (int i = 0; i < count; ++i)
            for (int device : {3, 4})
                flood.push_back(Alarm(device, i % kChannels, PELK_ALARM_MOTION, (i / kChannels) % 2 == 0 ? 1 : 0));
        addFromAnotherThread(flood);
        EXPECT_LE(m_inbox.waiting(), CAlarmInbox::kMaxWaiting);
        ASSERT_TRUE(waitUntil([&] { return m_inbox.waiting() == 0; }));
        std::map<std::pair<int, int>, std::vector<int>> states; // device, channel
        for (const Pelk_LogInfo& alarm : m_delivered)
            states[{alarm.DeviceID, alarm.ChannelID}].push_back(alarm.Status);
        ASSERT_EQ(states.size(), 2u * kChannels);
        for (const auto& [source, seen] : states) {
            const int last = count - 1 - (count - 1 - source.second) % kChannels;
            EXPECT_EQ(seen.back(), (last / kChannels) % 2 == 0 ? 1 : 0)
                << "device " << source.first << " channel " << source.second << " ends in another state";
            for (std::size_t i = 1; i < seen.size(); ++i)
                ASSERT_NE(seen[i], seen[i - 1]) << "two alike in a row at " << i;
        }
    }

    // Two beginnings with different texts are both news; a repeat of the second only renews it.
    m_delivered.clear();
    Pelk_LogInfo first = Alarm(5, 0, PELK_ALARM_INPUT, 1, 1);
    Pelk_LogInfo second = Alarm(5, 0, PELK_ALARM_INPUT, 1, 2);
    std::strcpy(first.Info, "door");
    std::strcpy(second.Info, "window");
    Pelk_LogInfo repeat = second;
    repeat.second = 3;
    addFromAnotherThread({first, second, repeat});
    ASSERT_TRUE(waitUntil([&] { return m_delivered.size() == 2; }));
    EXPECT_STREQ(m_delivered[0].Info, "door");
    EXPECT_STREQ(m_delivered[1].Info, "window");
    EXPECT_EQ(m_delivered[1].second, 3);
}
