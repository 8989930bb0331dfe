// The alarm linkage panel over one arm record: double-clicks in the tree add linked channels
// with the next window, and refuse a tenth or a duplicate; rows follow the alarm type and the
// source, deleting a row closes the gap; presets of 0 read "None"; stored numbers outside the
// editors' ranges are shown clamped, and hostile link counts never lead outside the record.
#include "ArmTestSupport.h"

#include "alarms/CAlarmLinkDelegate.h"
#include "alarms/CAlarmLinkPanel.h"
#include "DoubleClick.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <climits>

namespace {

[[maybe_unused]] const auto* const g_alarmLinkPanelEnvironment =
    ::testing::AddGlobalTestEnvironment(new ArmEnvironment);

// A record with room behind it: whatever the panel writes past the record shows in the guard.
struct GuardedRecord {
    Pelk_AlarmArmConfig record;
    unsigned char guard[4096];
    GuardedRecord() { std::memset(guard, 0xA5, sizeof guard); }
    bool guardIntact() const
    {
        for (unsigned char byte : guard) {
            if (byte != 0xA5)
                return false;
        }
        return true;
    }
};

class LinkPanel : public ::testing::Test
{
protected:
    static void TearDownTestSuite() { SimulatedDevice::release(); }
    void SetUp() override
    {
        REQUIRE_ARM_DEVICE();
        m_device = SimulatedDevice::id();
        // A tree of its own: a group, the simulated device with four channels, the same device
        // once more flagged as a camera, standing for its channel 0.
        auto* group = new QStandardItem(QStringLiteral("Group"));
        group->setData(NodeKind::Group, ItemRole::Kind);
        auto* device = new QStandardItem(QStringLiteral("Gate"));
        device->setData(NodeKind::Device, ItemRole::Kind);
        device->setData(m_device, ItemRole::Id);
        device->setData(0, ItemRole::SingleChannel);
        for (int channel = 0; channel < 4; ++channel) {
            auto* item = new QStandardItem(QStringLiteral("Channel%1").arg(channel + 1));
            item->setData(NodeKind::Channel, ItemRole::Kind);
            item->setData(channel, ItemRole::Id);
            item->setData(m_device, ItemRole::OwnerDevice);
            device->appendRow(item);
        }
        auto* camera = new QStandardItem(QStringLiteral("Camera"));
        camera->setData(NodeKind::Device, ItemRole::Kind);
        camera->setData(m_device, ItemRole::Id);
        camera->setData(1, ItemRole::SingleChannel);
        group->appendRow(device);
        group->appendRow(camera);
        m_tree.appendRow(group);

        m_panel = std::make_unique<CAlarmLinkPanel>(CGlobalLogic::instance(), *CModelManager::instance()->trees());
        m_panel->deviceTree()->setModel(&m_tree);
        m_panel->resize(900, 400);
        m_panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
        m_panel->deviceTree()->expandAll();
    }

    QTableWidget* list() const { return m_panel->linkList(); }
    QModelIndex channelIndex(int channel) const
    {
        return m_tree.index(channel, 0, m_tree.index(0, 0, m_tree.index(0, 0)));
    }
    QModelIndex cameraIndex() const { return m_tree.index(1, 0, m_tree.index(0, 0)); }

    void doubleClick(const QModelIndex& index)
    {
        QTreeView* tree = m_panel->deviceTree();
        tree->expandAll(); // a double click on a group or device folds it
        const QPoint at = tree->visualRect(index).center();
        // The view takes a double click only on the item the first press went to.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        doubleClickAt(tree->viewport(), at);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
    }
    QString cell(int row, int column) const
    {
        const QTableWidgetItem* item = list()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    QStringList windows() const
    {
        QStringList out;
        for (int row = 0; row < list()->rowCount(); ++row)
            out << cell(row, CAlarmLinkPanel::ColWindow);
        return out;
    }
    QSpinBox* openEditor(int row, int column)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        list()->setCurrentCell(row, column);
        list()->editItem(list()->item(row, column));
        return list()->findChild<QSpinBox*>();
    }
    void commit(QSpinBox* spin, int value, int row, int column, const QString& expected)
    {
        spin->setValue(value);
        QTest::keyClick(spin, Qt::Key_Enter); // the view commits on its next turn
        EXPECT_TRUE(waitUntil([&] { return cell(row, column) == expected; }, 30000)) << cell(row, column).toStdString();
    }

    int m_device = 0;
    QStandardItemModel m_tree;
    std::unique_ptr<CAlarmLinkPanel> m_panel;
};

Pelk_AlarmLinkRow linkRow(int device, int channel, int window, int preset, int stayTime)
{
    Pelk_AlarmLinkRow row;
    row.deviceId = device;
    row.channel = channel;
    row.window = window;
    row.preset = preset;
    row.stayTime = stayTime;
    return row;
}

} // namespace

TEST_F(LinkPanel, DoubleClicksAddChannelsAtTheNextWindowAndRefuseDuplicatesAndATenth)
{
    Pelk_AlarmArmConfig record;
    m_panel->setAlarmSource(m_device, 0, 0, &record);

    // A group or a device that is not a camera adds nothing; a camera adds its channel 0.
    doubleClick(m_tree.index(0, 0));
    doubleClick(m_tree.index(0, 0, m_tree.index(0, 0)));
    EXPECT_EQ(list()->rowCount(), 0);
    doubleClick(cameraIndex());
    ASSERT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(cell(0, CAlarmLinkPanel::ColDevice), QStringLiteral("Gate"));
    EXPECT_EQ(cell(0, CAlarmLinkPanel::ColChannel), QStringLiteral("1"));
    EXPECT_EQ(cell(0, CAlarmLinkPanel::ColWindow), QStringLiteral("1"));
    EXPECT_EQ(cell(0, CAlarmLinkPanel::ColPreset), QStringLiteral("None"));
    EXPECT_EQ(cell(0, CAlarmLinkPanel::ColStayTime), QStringLiteral("20"));
    // The camera's channel 0 is the device's channel 0: already linked.
    doubleClick(channelIndex(0));
    EXPECT_EQ(list()->rowCount(), 1);

    // Windows 1 and 4 → 5; a 9 → 9 again.
    doubleClick(channelIndex(1));
    EXPECT_EQ(windows(), (QStringList{"1", "2"}));
    commit(openEditor(1, CAlarmLinkPanel::ColWindow), 4, 1, CAlarmLinkPanel::ColWindow, QStringLiteral("4"));
    doubleClick(channelIndex(2));
    EXPECT_EQ(windows(), (QStringList{"1", "4", "5"}));
    commit(openEditor(2, CAlarmLinkPanel::ColWindow), 9, 2, CAlarmLinkPanel::ColWindow, QStringLiteral("9"));
    doubleClick(channelIndex(3));
    EXPECT_EQ(windows(), (QStringList{"1", "4", "9", "9"}));

    // Letting go of the record stores the four rows; nine rows at most: a tenth is refused.
    m_panel->setAlarmSource(m_device, 0, 0, nullptr);
    EXPECT_EQ(record.entries[0].linkCount, 4);
    EXPECT_EQ(record.entries[0].links[3].window, 8);
    record.entries[0].linkCount = 9;
    for (int r = 0; r < 9; ++r)
        record.entries[0].links[r] = linkRow(m_device, 10 + r, r, 0, 30);
    m_panel->setAlarmSource(m_device, 0, 0, &record);
    ASSERT_EQ(list()->rowCount(), 9);
    doubleClick(channelIndex(0));
    EXPECT_EQ(list()->rowCount(), 9);
}

TEST_F(LinkPanel, RowsFollowTheAlarmTypeAndTheSourceAndDeletingTheMiddleClosesTheGap)
{
    Pelk_AlarmArmConfig first;
    Pelk_AlarmArmConfig second;
    m_panel->setAlarmSource(m_device, 0, 0, &first);
    QComboBox* types = m_panel->alarmTypeCombo();
    ASSERT_EQ(types->count(), 3);
    EXPECT_EQ(types->itemText(1), QStringLiteral("Camera Masking"));

    // Motion: three rows; Camera Masking: one row with a preset.
    for (int channel : {0, 1, 2})
        doubleClick(channelIndex(channel));
    types->setCurrentIndex(1);
    EXPECT_EQ(list()->rowCount(), 0);
    doubleClick(channelIndex(3));
    commit(openEditor(0, CAlarmLinkPanel::ColPreset), 12, 0, CAlarmLinkPanel::ColPreset, QStringLiteral("12"));
    types->setCurrentIndex(0);
    EXPECT_EQ(windows(), (QStringList{"1", "2", "3"}));

    // Another source and back: its first type is shown, the masking rows kept in the record.
    m_panel->setAlarmSource(m_device, 0, 1, &second);
    EXPECT_EQ(types->currentIndex(), 0);
    EXPECT_EQ(list()->rowCount(), 0);
    m_panel->setAlarmSource(m_device, 0, 0, &first);
    EXPECT_EQ(types->currentIndex(), 0);
    types->setCurrentIndex(1);
    ASSERT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(cell(0, CAlarmLinkPanel::ColChannel), QStringLiteral("4"));
    EXPECT_EQ(cell(0, CAlarmLinkPanel::ColPreset), QStringLiteral("12"));
    EXPECT_EQ(second.entries[1].linkCount, 0); // nothing of one channel went into another
    EXPECT_TRUE(sameBytes(second, Pelk_AlarmArmConfig()));

    // Delete the middle of the three motion rows.
    types->setCurrentIndex(0);
    auto* remove = qobject_cast<QToolButton*>(list()->cellWidget(1, CAlarmLinkPanel::ColDelete));
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    m_panel->saveLinks();
    const Pelk_AlarmArmEntry& motion = first.entries[0];
    EXPECT_EQ(motion.linkCount, 2);
    EXPECT_EQ(motion.links[0].channel, 0);
    EXPECT_EQ(motion.links[1].channel, 2);
    EXPECT_EQ(motion.links[1].window, 2);
    EXPECT_EQ(motion.links[1].stayTime, 20);
    EXPECT_EQ(motion.links[2].channel, 2); // rows past the count stay as they were
    const Pelk_AlarmArmEntry& masking = first.entries[1];
    EXPECT_EQ(masking.linkCount, 1);
    EXPECT_EQ(masking.links[0].preset, 12);

    // An alarm input has only "IO Alarm", in entry 0.
    Pelk_AlarmArmConfig input;
    m_panel->setAlarmSource(m_device, 1, 0, &input);
    ASSERT_EQ(types->count(), 1);
    EXPECT_EQ(types->itemText(0), QStringLiteral("IO Alarm"));
    doubleClick(channelIndex(1));
    m_panel->setAlarmSource(m_device, 1, 0, nullptr);
    EXPECT_EQ(input.entries[0].linkCount, 1);
    EXPECT_EQ(input.entries[0].links[0].channel, 1);
}

TEST_F(LinkPanel, APresetOfNoneReadsZeroBothWays)
{
    Pelk_AlarmArmConfig record;
    record.entries[0].linkCount = 1;
    record.entries[0].links[0] = linkRow(m_device, 2, 3, 0, 45);
    m_panel->setAlarmSource(m_device, 0, 0, &record);
    ASSERT_EQ(cell(0, CAlarmLinkPanel::ColPreset), QStringLiteral("None"));
    QSpinBox* spin = openEditor(0, CAlarmLinkPanel::ColPreset);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 0);
    EXPECT_EQ(spin->minimum(), 0);
    EXPECT_EQ(spin->maximum(), 255);
    commit(spin, 30, 0, CAlarmLinkPanel::ColPreset, QStringLiteral("30"));
    commit(openEditor(0, CAlarmLinkPanel::ColPreset), 0, 0, CAlarmLinkPanel::ColPreset, QStringLiteral("None"));
    m_panel->saveLinks();
    EXPECT_EQ(record.entries[0].links[0].preset, 0);
    // Device and channel cells cannot be edited.
    EXPECT_EQ(openEditor(0, CAlarmLinkPanel::ColDevice), nullptr);
    EXPECT_EQ(openEditor(0, CAlarmLinkPanel::ColChannel), nullptr);
    QSpinBox* stay = openEditor(0, CAlarmLinkPanel::ColStayTime);
    ASSERT_NE(stay, nullptr);
    EXPECT_EQ(stay->minimum(), 10);
    EXPECT_EQ(stay->maximum(), 999);
    EXPECT_EQ(stay->value(), 45);
}

TEST_F(LinkPanel, StoredNumbersOutsideTheEditorsAreShownClampedAndUnknownDevicesDropped)
{
    struct Case {
        int window, preset, stayTime;
        const char* shownWindow;
        const char* shownPreset;
        const char* shownStay;
    };
    const Case cases[] = {
        {0, 1, 10, "1", "1", "10"},
        {8, 255, 999, "9", "255", "999"},
        {-4, -1, 5, "1", "None", "10"},
        {20, 300, 5000, "9", "255", "999"},
        {INT_MAX, INT_MIN, INT_MIN, "9", "None", "10"},
    };
    Pelk_AlarmArmConfig record;
    Pelk_AlarmArmEntry& entry = record.entries[2];
    int used = 0;
    for (const Case& c : cases) {
        entry.links[used] = linkRow(m_device, used, c.window, c.preset, c.stayTime);
        ++used;
    }
    entry.links[used++] = linkRow(m_device + 5000, 0, 0, 0, 20); // not a known device
    entry.linkCount = used;
    m_panel->setAlarmSource(m_device, 0, 0, &record);
    m_panel->alarmTypeCombo()->setCurrentIndex(2);
    ASSERT_EQ(list()->rowCount(), int(std::size(cases)));
    for (int row = 0; row < list()->rowCount(); ++row) {
        const Case& c = cases[row];
        EXPECT_EQ(cell(row, CAlarmLinkPanel::ColWindow), QLatin1String(c.shownWindow)) << row;
        EXPECT_EQ(cell(row, CAlarmLinkPanel::ColPreset), QLatin1String(c.shownPreset)) << row;
        EXPECT_EQ(cell(row, CAlarmLinkPanel::ColStayTime), QLatin1String(c.shownStay)) << row;
    }
    m_panel->saveLinks();
    EXPECT_EQ(entry.linkCount, int(std::size(cases)));
}

TEST_F(LinkPanel, HostileLinkCountsNeverLeadOutsideTheRecord)
{
    for (const int count : {-3, 10, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(count);
        GuardedRecord guarded;
        for (Pelk_AlarmArmEntry& entry : guarded.record.entries) {
            entry.linkCount = count;
            for (Pelk_AlarmLinkRow& link : entry.links)
                link = linkRow(m_device, 1, 1, 1, 20);
        }
        m_panel->setAlarmSource(m_device, 0, 0, &guarded.record);
        const int shown = count < 0 ? 0 : 9;
        for (int type = 0; type < 3; ++type) {
            m_panel->alarmTypeCombo()->setCurrentIndex(type);
            EXPECT_EQ(list()->rowCount(), shown) << type;
            if (count < 0)
                doubleClick(channelIndex(type));
        }
        m_panel->setAlarmSource(m_device, 0, 0, nullptr);
        for (int e = 0; e < 3; ++e)
            EXPECT_EQ(guarded.record.entries[e].linkCount, count < 0 ? 1 : 9) << e;
        EXPECT_EQ(guarded.record.entries[3].linkCount, count);
        EXPECT_TRUE(guarded.guardIntact());
    }
}
