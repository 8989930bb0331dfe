// Alarms of other threads carried to the GUI thread: at a normal rate every one arrives, in
// order; a flood keeps a bounded list, where repeats are merged and the oldest dropped, and
// posts one call however many come.
#include "ground/CAlarmInbox.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>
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
