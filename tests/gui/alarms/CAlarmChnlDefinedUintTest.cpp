// A channel header of the arm settings panel over a store holding records: it shows the
// record's arming per kind, a choice by key reaches the record at once, save hands back the
// record byte for byte and reports whether the store kept it; a record the store does not give
// leaves a blank header without rows.
#include "ArmTestSupport.h"

#include "alarms/CAlarmChnlDefinedUint.h"
#include "alarms/CAlarmDefinedUnit.h"
#include "alarms/IAlarmArmStore.h"

#include <QLabel>
#include <QMap>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

namespace {

// A record with every byte random, within the ranges a sound record holds where it matters.
Pelk_AlarmArmConfig randomRecord(QRandomGenerator& random)
{
    Pelk_AlarmArmConfig record;
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    for (size_t i = 0; i < sizeof record; ++i)
        bytes[i] = static_cast<unsigned char>(random.bounded(256));
    for (Pelk_AlarmArmEntry& entry : record.entries) {
        entry.armed = static_cast<uint8_t>(random.bounded(2));
        entry.linkCount = random.bounded(10);
    }
    return record;
}

class AlarmChannelItem : public ::testing::Test
{
protected:
    void SetUp() override { IAlarmArmStore::setCurrent(&m_store); }
    void TearDown() override { IAlarmArmStore::setCurrent(nullptr); }
    FakeArmStore m_store;
};

} // namespace

TEST_F(AlarmChannelItem, RowsPerKindShowTheRecordAndSaveHandsItBackUnchanged)
{
    QRandomGenerator random(1213);
    struct Case {
        int kind;
        int channel;
        const char* caption;
        QList<int> entries; // rows, by entry
        QStringList labels;
    };
    const Case cases[] = {
        {0, 0, "Video Channel 1", {0, 1, 2}, {"Motion Detect", "Camera Masking", "Video Loss"}},
        {0, 9, "Video Channel 10", {0, 1, 2}, {"Motion Detect", "Camera Masking", "Video Loss"}},
        {1, 1, "IO Alarm Channel 2", {0}, {"IO Alarm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const Pelk_AlarmArmConfig stored = randomRecord(random);
        m_store.records.insert({7, c.channel, c.kind}, stored);
        CAlarmChnlDefinedUint item(CGlobalLogic::instance(), 7, c.kind, c.channel);
        EXPECT_EQ(item.text(), QLatin1String(c.caption));
        EXPECT_EQ(item.height(), 30);
        for (int entry = 0; entry < 5; ++entry) {
            CAlarmDefinedUnit* row = item.row(entry);
            const int at = c.entries.indexOf(entry);
            if (at < 0) {
                EXPECT_EQ(row, nullptr) << entry;
                continue;
            }
            ASSERT_NE(row, nullptr) << entry;
            EXPECT_EQ(row->label()->text(), c.labels[at]);
            EXPECT_EQ(row->comboBox()->currentIndex(), stored.entries[entry].armed) << entry;
        }
        ASSERT_TRUE(item.save());
        ASSERT_TRUE(m_store.received.contains({7, c.channel, c.kind}));
        EXPECT_TRUE(sameBytes(m_store.received.value({7, c.channel, c.kind}), stored));

        // One edit by key reaches the record, and only its byte changes.
        CAlarmDefinedUnit* first = item.row(0);
        first->show();
        QTest::keyClick(first->comboBox(), stored.entries[0].armed ? Qt::Key_Up : Qt::Key_Down);
        Pelk_AlarmArmConfig expected = stored;
        expected.entries[0].armed = stored.entries[0].armed ? 0 : 1;
        ASSERT_TRUE(item.save());
        EXPECT_TRUE(sameBytes(m_store.received.value({7, c.channel, c.kind}), expected));
    }
}

TEST_F(AlarmChannelItem, ANonZeroArmedByteIsKeptAsOneAndAFailedSaveIsReported)
{
    Pelk_AlarmArmConfig stored;
    stored.entries[1].armed = 5;
    m_store.records.insert({3, 0, 0}, stored);
    CAlarmChnlDefinedUint item(CGlobalLogic::instance(), 3, 0, 0);
    EXPECT_EQ(item.row(1)->comboBox()->currentIndex(), 1);
    EXPECT_EQ(item.armConfig()->entries[1].armed, 1);
    m_store.setAnswer = 0;
    EXPECT_FALSE(item.save());
    m_store.setAnswer = -1;
    EXPECT_FALSE(item.save());
}

TEST_F(AlarmChannelItem, ARecordTheStoreDoesNotGiveLeavesABlankHeader)
{
    CAlarmChnlDefinedUint item(CGlobalLogic::instance(), 3, 0, 2); // nothing stored
    EXPECT_TRUE(item.text().isEmpty());
    EXPECT_EQ(item.height(), 25);
    for (int entry = 0; entry < 5; ++entry)
        EXPECT_EQ(item.row(entry), nullptr);
    // What it saves is the zeroed record.
    ASSERT_TRUE(item.save());
    EXPECT_TRUE(sameBytes(m_store.received.value({3, 2, 0}), Pelk_AlarmArmConfig()));
}
