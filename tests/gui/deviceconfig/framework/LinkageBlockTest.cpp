// The linkage rows over a record in a block of the test's own: the delay checks of the rows
// shown, PTZ items, and what a save writes back.
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/CLinkageBlock.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "widgets/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Tests CLinkageBlock with no device behind it. The fixture puts an EventLinkage record at a
// nonzero offset of m_block, fill() gives part of it known values and loads it into the widgets,
// and the tests then work the child widgets by object name. collect() writes the widgets back into
// the same bytes, so the expectations read them through a new fields() view after it. Bytes
// nothing has written keep the 0x5A pattern, which tells an untouched field from one stored as 0.
constexpr int kAt = 40; // the record lies inside a larger block, as in every page

class LinkageBlock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Room for 40 bytes before the record and 8 after it. The record itself also starts as
        // 0x5A throughout, so a test that skips the fixture's fill() loads that pattern in each
        // field it did not set itself.
        m_block = QByteArray(kAt + static_cast<int>(sizeof(cfg::EventLinkage)) + 8, '\x5A');
        auto* grid = new QGridLayout(&m_page);
        m_linkage = new CLinkageBlock(&m_page, grid, 0, CLinkageBlock::Options());
        m_page.show();
    }
    // A new view of m_block at each call. Writes made through one view must show in the next,
    // since the tests take one to prepare the record and another to read what collect() stored.
    CBlockFields fields() { return CBlockFields(m_block); }
    int at(int offset) const { return kAt + offset; }
    // Sets the record mask, both delays and the 64 PTZ items, then loads the record with the given
    // capabilities. Both delays start at 30, a value the checks accept, so a test has to change
    // only the field it is about. Fields not set here, such as tourMask, keep their 0x5A bytes.
    void fill(bool record = true, int channels = 4, int outputs = 2)
    {
        CBlockFields f = fields();
        f.setBytes(at(CFG_OFFSET(EventLinkage, recordMask)), QByteArray(128, '\0'));
        f.setInt32(at(CFG_OFFSET(EventLinkage, recordDelay)), 30);
        f.setInt32(at(CFG_OFFSET(EventLinkage, alarmOutDelay)), 30);
        // A PTZ item takes 8 bytes: the operation as an int32 at +0 and its parameter at +4.
        for (int i = 0; i < 64; ++i) {
            f.setInt32(at(CFG_OFFSET(EventLinkage, ptz) + 8 * i), 0);
            f.setInt32(at(CFG_OFFSET(EventLinkage, ptz) + 8 * i + 4), 0);
        }
        // Item 2 starts at 2 * 8 = 16, so operation 7 goes to 16 and parameter 4 to 20. The
        // operation list has no name for 7, and the item reads "Channel3-None-4".
        f.setInt32(at(CFG_OFFSET(EventLinkage, ptz) + 16), 7); // channel 3: an operation of a newer firmware
        f.setInt32(at(CFG_OFFSET(EventLinkage, ptz) + 20), 4);
        CLinkageBlock::Caps caps;
        caps.record = record;
        caps.ptz = true;
        caps.channels = channels;
        caps.outputs = outputs;
        m_linkage->fill(f, kAt, caps);
    }
    template <typename T>
    T* child(const char* name) const
    {
        return m_page.findChild<T*>(QString::fromLatin1(name));
    }
    // Gives an empty string when there is no box or it is hidden, so a comparison with "" means
    // that no message is on the screen.
    static QString toast()
    {
        const FancyMessageBox* box = FancyMessageBox::instance();
        return box && box->isVisible() ? box->text() : QString();
    }

    QWidget m_page;
    QByteArray m_block;
    CLinkageBlock* m_linkage = nullptr;
};

} // namespace

// Accepted are 10 to 3000 for the alarm output delay and at most 300 for the record delay. An
// empty field fails as too small. In the last case both delays are wrong and the alarm output
// message is expected, which fixes the order of the checks.
TEST_F(LinkageBlock, DelaysOfShownRowsAreCheckedInOrder)
{
    const struct {
        const char* alarmOut;
        const char* record;
        bool saves;
        const char* message;
    } cases[] = {
        {"10", "300", true, ""},
        {"3000", "10", true, ""},
        {"9", "30", false, "The time of alarmout delay must be more than the 10!"},
        {"3001", "30", false, "The time of alarmout delay must be less than the 3000!"},
        {"", "30", false, "The time of alarmout delay must be more than the 10!"},
        {"30", "301", false, "The time of record delay must be less than the 300!"},
        {"9", "301", false, "The time of alarmout delay must be more than the 10!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.alarmOut) + "/" + c.record);
        fill();
        // Clears the message of the case before; otherwise a case that saves would still find the
        // old refusal in toast().
        FancyMessageBox::showMessage(QString());
        child<QLineEdit>("lineEditAlarmOutDelay")->setText(QString::fromLatin1(c.alarmOut));
        child<QLineEdit>("lineEditRecordDelay")->setText(QString::fromLatin1(c.record));
        EXPECT_EQ(m_linkage->collect(), c.saves);
        EXPECT_EQ(toast(), QString::fromLatin1(c.message));
        if (c.saves) {
            EXPECT_EQ(fields().int32(at(CFG_OFFSET(EventLinkage, alarmOutDelay))),
                      QString::fromLatin1(c.alarmOut).toInt());
            EXPECT_EQ(fields().int32(at(CFG_OFFSET(EventLinkage, recordDelay))), QString::fromLatin1(c.record).toInt());
        }
    }
}

TEST_F(LinkageBlock, AHiddenRowsDelayGoesBackAsReceived)
{
    // No alarm outputs and no record row: delays of 0 a device sent are no reason to refuse.
    fields().setInt32(at(CFG_OFFSET(EventLinkage, alarmOutDelay)), 0);
    CLinkageBlock::Caps caps;
    caps.channels = 2;
    m_linkage->fill(fields(), kAt, caps);
    child<QLineEdit>("lineEditRecordDelay")->setText(QStringLiteral("0"));
    EXPECT_TRUE(m_linkage->collect());
    EXPECT_EQ(fields().int32(at(CFG_OFFSET(EventLinkage, alarmOutDelay))), 0);
    // The byte held 0x5A before, so a 1 here shows that collect() stored it.
    EXPECT_EQ(fields().byte(at(CFG_OFFSET(EventLinkage, saved))), 1);
}

TEST_F(LinkageBlock, ChannelSelectionsAndPtzChoicesReachTheRecord)
{
    fill();
    auto* record = child<QComboBox>("comboBoxRecordChannel");
    record->setCurrentIndex(2);
    child<QCheckBox>("checkBoxEnableRecord")->click();
    EXPECT_EQ(record->itemText(2), QStringLiteral("Channel3 Enable"));

    auto* ptz = child<QComboBox>("comboBoxPTZActivitionChannel");
    auto* operation = child<QComboBox>("comboBoxPTZActionOpr");
    EXPECT_EQ(ptz->itemText(2), QStringLiteral("Channel3-None-4"));
    ptz->setCurrentIndex(1);
    operation->setCurrentIndex(1);
    // The field already shows the stored parameter 0, so typing 5 after it gives "05", and the
    // item text takes the characters as typed. After clear() the same key gives "5".
    QTest::keyClicks(child<QLineEdit>("lineEditPTZActivitionParam"), QStringLiteral("5"));
    EXPECT_EQ(ptz->itemText(1), QStringLiteral("Channel2-Preset-05"));
    child<QLineEdit>("lineEditPTZActivitionParam")->clear();
    QTest::keyClicks(child<QLineEdit>("lineEditPTZActivitionParam"), QStringLiteral("5"));
    EXPECT_EQ(ptz->itemText(1), QStringLiteral("Channel2-Preset-5"));
    operation->setCurrentIndex(0);
    EXPECT_EQ(ptz->itemText(1), QStringLiteral("Channel2-None"));

    ASSERT_TRUE(m_linkage->collect());
    const CBlockFields f = fields();
    EXPECT_EQ(f.byte(at(CFG_OFFSET(EventLinkage, recordMask) + 2)), 1);
    EXPECT_EQ(f.byte(at(CFG_OFFSET(EventLinkage, recordOn))), 1);
    EXPECT_EQ(f.int32(at(CFG_OFFSET(EventLinkage, ptz) + 8)), 0);
    // Choosing None drops the parameter from the item's text only: item 1 is saved with operation
    // 0 at 8 and still has the typed 5 at 12.
    EXPECT_EQ(f.int32(at(CFG_OFFSET(EventLinkage, ptz) + 12)), 5);
    // Channel 3's operation of a newer firmware was left alone: it goes back as it came.
    EXPECT_EQ(f.int32(at(CFG_OFFSET(EventLinkage, ptz) + 16)), 7);
    EXPECT_EQ(f.int32(at(CFG_OFFSET(EventLinkage, ptz) + 20)), 4);
    // A mask is written whole once its list changed; a list left alone is not written at all.
    EXPECT_EQ(f.byte(at(CFG_OFFSET(EventLinkage, recordMask) + 4)), 0);
    EXPECT_EQ(f.byte(at(CFG_OFFSET(EventLinkage, tourMask) + 4)), 0x5A);
}

TEST_F(LinkageBlock, ListsNeverOfferMoreThanTheRecordHolds)
{
    // Counts beyond the record are cut to its 64 channels and 128 outputs; negative counts give
    // empty lists, and the alarm output list is then hidden.
    fill(true, 1000, 100000);
    EXPECT_EQ(child<QComboBox>("comboBoxRecordChannel")->count(), 64);
    EXPECT_EQ(child<QComboBox>("comboBoxPTZActivitionChannel")->count(), 64);
    EXPECT_EQ(child<QComboBox>("comboBoxAlarmOutChannel")->count(), 128);
    fill(true, -5, -5);
    EXPECT_EQ(child<QComboBox>("comboBoxRecordChannel")->count(), 0);
    EXPECT_TRUE(child<QComboBox>("comboBoxAlarmOutChannel")->isHidden());
}
