// "Arm or Disarm" over a store holding records and the simulated device: a device pressed in
// the tree gets one header per channel with a row per alarm kind; the linkage panel opens under
// the header pressed and follows it; Apply hands back every record unchanged when nothing was
// edited, carries each kind of edit, and tells a store that kept nothing from a success; a
// device change never leaves the linkage panel on a record that is gone.
#include "ArmTestSupport.h"

#include "alarms/CAlarmChnlDefinedUint.h"
#include "alarms/CAlarmConfigPanel.h"
#include "alarms/CAlarmDefineDrawer.h"
#include "alarms/CAlarmDefinedPanel.h"
#include "alarms/CAlarmDefinedUnit.h"
#include "alarms/CAlarmLinkPanel.h"
#include "DoubleClick.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <climits>

namespace {

[[maybe_unused]] const auto* const g_alarmConfigPanelEnvironment =
    ::testing::AddGlobalTestEnvironment(new ArmEnvironment);

class ArmPanel : public ::testing::Test
{
protected:
    static void TearDownTestSuite() { SimulatedDevice::release(); }
    void SetUp() override
    {
        clearToast();
        m_panel = std::make_unique<CAlarmConfigPanel>(CGlobalLogic::instance(), *CModelManager::instance()->trees());
        m_panel->resize(900, 500);
        m_panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
        m_panel->deviceTree()->expandAll();
    }

    CAlarmDefinedPanel* defined() const { return m_panel->definedPanel(); }
    CAlarmLinkPanel* link() const { return defined()->linkPanel(); }
    QList<CAlarmChnlDefinedUint*> items() const { return defined()->items().values(); }
    CAlarmChnlDefinedUint* item(const char* key) const { return defined()->items().value(QLatin1String(key)); }

    void pressTree(const QModelIndex& index)
    {
        QTreeView* tree = m_panel->deviceTree();
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    }
    void pressDevice() { pressTree(deviceIndex(ModelNo::DeviceOnlyTree, SimulatedDevice::id())); }
    void press(CDrawerBoxItem* header)
    {
        defined()->ensureWidgetVisible(header);
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(20, header->height() / 2));
    }
    // Where the linkage panel stands in the drawer: the layout position after its header, or
    // -1 when it is outside the layout or hidden.
    int linkPanelAfter() const
    {
        QLayout* layout = defined()->drawer()->layout();
        const int at = layout->indexOf(link());
        if (at <= 0 || !link()->isVisible())
            return -1;
        return at - 1;
    }
    int layoutIndex(QWidget* widget) const { return defined()->drawer()->layout()->indexOf(widget); }
    void apply() { QTest::mouseClick(m_panel->applyButton(), Qt::LeftButton); }

    // Double-clicks channel `channel` of the simulated device in the linkage panel's tree.
    void linkChannel(int channel)
    {
        QTreeView* tree = link()->deviceTree();
        tree->expandAll();
        const QModelIndex device = deviceIndex(ModelNo::DeviceTree, SimulatedDevice::id());
        const QModelIndex target = device.model()->index(channel, 0, device);
        tree->scrollTo(target);
        const QPoint at = tree->visualRect(target).center();
        // The view takes a double click only on the item the first press went to.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        doubleClickAt(tree->viewport(), at);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
    }

    FakeArmStore m_store;
    ScopedArmStore m_scoped{&m_store};
    std::unique_ptr<CAlarmConfigPanel> m_panel;
};

// Every channel of the simulated device has a record in the store.
void storeRecords(FakeArmStore& store, int device, const Pelk_DeviceInfo& info, QRandomGenerator& random)
{
    for (int channel = 0; channel < CAlarmDefinedPanel::videoChannels(info); ++channel)
        store.records.insert({device, channel, 0}, randomArmRecord(random, device, 4));
    for (int channel = 0; channel < CAlarmDefinedPanel::alarmChannels(info); ++channel)
        store.records.insert({device, channel, 1}, randomArmRecord(random, device, 4));
}

Pelk_DeviceInfo deviceRecord()
{
    Pelk_DeviceInfo info;
    CGlobalLogic::instance()->getDeviceInfo(SimulatedDevice::id(), &info);
    return info;
}

} // namespace

TEST(ArmChannelCounts, ARecordsCountsAreKeptWithinWhatAPanelCanHold)
{
    struct Case {
        int analog, digital, alarms;
        int video, alarm;
    };
    const Case cases[] = {
        {4, 0, 2, 4, 2},
        {16, 16, 8, 32, 8},
        {-1, 0, -1, 0, 0},
        {100000, 0, 100000, 256, 256},
        {INT_MAX, INT_MAX, INT_MAX, 256, 256},
        {INT_MIN, 5, INT_MIN, 0, 0},
        {200, 100, 256, 256, 256},
    };
    for (const Case& c : cases) {
        Pelk_DeviceInfo info;
        info.AnalogChan = c.analog;
        info.DigitalChan = c.digital;
        info.AlarmChan = c.alarms;
        EXPECT_EQ(CAlarmDefinedPanel::videoChannels(info), c.video) << c.analog << "+" << c.digital;
        EXPECT_EQ(CAlarmDefinedPanel::alarmChannels(info), c.alarm) << c.alarms;
    }
}

TEST_F(ArmPanel, ADevicePressedShowsAHeaderPerChannelWithItsRowsAndTheLinkagePanelFollowsThePress)
{
    REQUIRE_ARM_DEVICE();
    const int device = SimulatedDevice::id();
    const Pelk_DeviceInfo info = deviceRecord();
    QRandomGenerator random(32);
    storeRecords(m_store, device, info, random);
    m_store.records[{device, 0, 0}].entries[0].armed = 5;

    // The panel shows no title of its own; a group press and keyboard moves change nothing.
    EXPECT_FALSE(m_panel->titleLabel()->isVisible());
    const QModelIndex deviceItem = deviceIndex(ModelNo::DeviceOnlyTree, device);
    ASSERT_TRUE(deviceItem.isValid());
    pressTree(deviceItem.parent());
    EXPECT_EQ(defined()->device(), 0);
    m_panel->deviceTree()->expandAll();
    m_panel->deviceTree()->setFocus();
    m_panel->deviceTree()->setCurrentIndex(deviceItem.parent());
    QTest::keyClick(m_panel->deviceTree(), Qt::Key_Down);
    EXPECT_NE(m_panel->deviceTree()->currentIndex(), deviceItem.parent());
    EXPECT_TRUE(items().isEmpty());

    pressDevice();
    ASSERT_EQ(defined()->device(), device);
    const int video = CAlarmDefinedPanel::videoChannels(info);
    const int alarms = CAlarmDefinedPanel::alarmChannels(info);
    ASSERT_EQ(video, 4);
    ASSERT_GE(alarms, 1);
    // Headers stand in the drawer video channels first, each kind by rising channel.
    QStringList keys, captions;
    for (int c = 0; c < video; ++c) {
        keys << QStringLiteral("0-%1").arg(c);
        captions << QStringLiteral("Video Channel %1").arg(c + 1);
    }
    for (int c = 0; c < alarms; ++c) {
        keys << QStringLiteral("1-%1").arg(c);
        captions << QStringLiteral("IO Alarm Channel %1").arg(c + 1);
    }
    ASSERT_EQ(defined()->drawer()->count(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        auto* header = qobject_cast<CAlarmChnlDefinedUint*>(defined()->drawer()->item(i));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header, defined()->items().value(keys[i])) << keys[i].toStdString();
        EXPECT_EQ(header->text(), captions[i]);
        const QList<int> entries = header->kind() == 0 ? QList<int>{0, 1, 2} : QList<int>{0};
        for (int entry = 0; entry < 5; ++entry)
            EXPECT_EQ(header->row(entry) != nullptr, entries.contains(entry)) << i << " " << entry;
    }
    // A stored 5 reads as armed and is kept as 1.
    EXPECT_EQ(item("0-0")->row(0)->comboBox()->currentIndex(), 1);
    EXPECT_EQ(item("0-0")->armConfig()->entries[0].armed, 1);

    // The linkage panel: shown under the header, hidden by a second press, shown by a third,
    // moved under another header by its press.
    EXPECT_EQ(linkPanelAfter(), -1);
    CAlarmChnlDefinedUint* first = item("0-1");
    CAlarmChnlDefinedUint* second = item("1-0");
    press(first);
    EXPECT_EQ(linkPanelAfter(), layoutIndex(first));
    EXPECT_EQ(link()->armConfig(), first->armConfig());
    press(first);
    EXPECT_EQ(linkPanelAfter(), -1);
    press(first);
    EXPECT_EQ(linkPanelAfter(), layoutIndex(first));
    press(second);
    EXPECT_EQ(linkPanelAfter(), layoutIndex(second));
    EXPECT_TRUE(second->isChecked());
    EXPECT_FALSE(first->isChecked());
    EXPECT_EQ(link()->alarmTypeCombo()->count(), 1);

    // The wheel over a row's combo box changes neither the choice nor the scroll position.
    QComboBox* combo = item("0-2")->row(1)->comboBox();
    defined()->ensureWidgetVisible(combo);
    const int choice = combo->currentIndex();
    const int scroll = defined()->verticalScrollBar()->value();
    for (const int delta : {120, -120, -120}) {
        const QPointF at(combo->width() / 2.0, combo->height() / 2.0);
        QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
    }
    EXPECT_EQ(combo->currentIndex(), choice);
    EXPECT_EQ(defined()->verticalScrollBar()->value(), scroll);

    // Pressing the device shown again keeps the headers, their choices and the linkage panel.
    QComboBox* masking = item("0-3")->row(1)->comboBox();
    masking->setCurrentIndex(1 - masking->currentIndex());
    const int chosen = masking->currentIndex();
    const QList<CAlarmChnlDefinedUint*> before = items();
    pressDevice();
    EXPECT_EQ(items(), before);
    EXPECT_EQ(masking->currentIndex(), chosen);
    EXPECT_EQ(linkPanelAfter(), layoutIndex(second));
}

TEST_F(ArmPanel, ALongCaptionIsElidedInItsMiddleAndRecordsNotGivenLeaveBlankHeaders)
{
    REQUIRE_ARM_DEVICE();
    // The store gives nothing: every header blank, 25 high, without rows.
    pressDevice();
    ASSERT_FALSE(items().isEmpty());
    for (CAlarmChnlDefinedUint* header : items()) {
        EXPECT_TRUE(header->text().isEmpty());
        EXPECT_EQ(header->height(), 25);
        EXPECT_EQ(header->row(0), nullptr);
    }
    // A caption wider than 182 pixels paints as its middle-elided form.
    CAlarmChnlDefinedUint* header = items().first();
    header->resize(600, 25);
    const QString caption = QStringLiteral("Video Channel 1 of the loading bay behind the north gate");
    const QString elided = header->fontMetrics().elidedText(caption, Qt::ElideMiddle, 182);
    ASSERT_NE(elided, caption);
    header->setText(elided);
    const QImage expected = header->grab().toImage();
    header->setText(caption);
    EXPECT_EQ(header->grab().toImage(), expected);
    header->setText(caption.left(4));
    EXPECT_NE(header->grab().toImage(), expected);
}

TEST_F(ArmPanel, ApplyTellsWhetherTheStoreKeptTheRecords)
{
    // Nothing shown: nothing to keep, a success.
    apply();
    EXPECT_EQ(toastText(), QStringLiteral("Success!"));
    REQUIRE_ARM_DEVICE();
    QRandomGenerator random(7);
    storeRecords(m_store, SimulatedDevice::id(), deviceRecord(), random);
    pressDevice();
    m_store.setAnswer = 0; // as this system's library answers
    clearToast();
    apply();
    EXPECT_FALSE(toastText().isEmpty());
    EXPECT_NE(toastText(), QStringLiteral("Success!"));
    EXPECT_EQ(m_store.received.size(), items().size());
    m_store.setAnswer = 1;
    m_store.records.clear(); // answers for the next device read
    apply();
    EXPECT_EQ(toastText(), QStringLiteral("Success!"));
}

TEST_F(ArmPanel, ApplyHandsBackUneditedRecordsByteForByteAndEveryKindOfEdit)
{
    REQUIRE_ARM_DEVICE();
    const int device = SimulatedDevice::id();
    const Pelk_DeviceInfo info = deviceRecord();
    for (const quint32 seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        m_store.records.clear();
        m_store.received.clear();
        storeRecords(m_store, device, info, random);
        defined()->setDevice(0);
        pressDevice();
        // Press every header and show every alarm type of it; apply unedited.
        for (CAlarmChnlDefinedUint* header : items()) {
            press(header);
            QComboBox* types = link()->alarmTypeCombo();
            for (int t = 0; t < types->count(); ++t)
                types->setCurrentIndex(t);
            types->setCurrentIndex(0);
        }
        apply();
        ASSERT_EQ(m_store.received.size(), m_store.records.size());
        for (auto it = m_store.records.cbegin(); it != m_store.records.cend(); ++it) {
            const auto [d, channel, kind] = it.key();
            EXPECT_TRUE(sameBytes(m_store.received.value(it.key()), it.value())) << kind << "-" << channel;
        }
    }

    // One edit of each kind reaches the store: Arm, a linked channel, a preset set to none.
    CAlarmChnlDefinedUint* header = item("0-2");
    Pelk_AlarmArmConfig expected = *header->armConfig();
    press(header);
    if (linkPanelAfter() < 0)
        press(header);
    QComboBox* loss = header->row(2)->comboBox();
    loss->setCurrentIndex(1 - loss->currentIndex());
    expected.entries[2].armed = static_cast<uint8_t>(loss->currentIndex());

    // Motion rows: drop all, link channel 3 by a double-click, then set its preset to "None".
    QTableWidget* list = link()->linkList();
    list->setRowCount(0);
    linkChannel(3);
    ASSERT_EQ(list->rowCount(), 1);
    QSpinBox* spin = nullptr;
    list->setCurrentCell(0, CAlarmLinkPanel::ColPreset);
    list->editItem(list->item(0, CAlarmLinkPanel::ColPreset));
    spin = list->findChild<QSpinBox*>();
    ASSERT_NE(spin, nullptr);
    spin->setValue(7);
    QTest::keyClick(spin, Qt::Key_Enter); // the view commits on its next turn
    EXPECT_TRUE(
        waitUntil([&] { return list->item(0, CAlarmLinkPanel::ColPreset)->text() == QStringLiteral("7"); }, 30000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old editor goes
    list->editItem(list->item(0, CAlarmLinkPanel::ColPreset));
    spin = list->findChild<QSpinBox*>();
    ASSERT_NE(spin, nullptr);
    spin->setValue(0);
    QTest::keyClick(spin, Qt::Key_Enter);
    EXPECT_TRUE(
        waitUntil([&] { return list->item(0, CAlarmLinkPanel::ColPreset)->text() == QStringLiteral("None"); }, 30000));

    expected.entries[0].linkCount = 1;
    Pelk_AlarmLinkRow& row = expected.entries[0].links[0];
    row.deviceId = device;
    row.channel = 3;
    row.reserved = 0;
    row.window = 0;
    row.preset = 0;
    row.stayTime = 20;
    m_store.received.clear();
    apply();
    EXPECT_TRUE(sameBytes(m_store.received.value({device, 2, 0}), expected));
}

TEST_F(ArmPanel, ADeviceChangeLeavesTheLinkagePanelOnNoRecord)
{
    REQUIRE_ARM_DEVICE();
    const int device = SimulatedDevice::id();
    QRandomGenerator random(11);
    storeRecords(m_store, device, deviceRecord(), random);
    pressDevice();
    press(item("0-0"));
    linkChannel(1);
    linkChannel(2);
    // A device the library does not know: the panel empties, the id is taken.
    defined()->setDevice(device + 1000);
    EXPECT_TRUE(items().isEmpty());
    EXPECT_EQ(link()->armConfig(), nullptr);
    EXPECT_FALSE(link()->isVisible());
    // Rows added now belong to no record: Apply stores nothing from them (and writes nowhere).
    linkChannel(0);
    m_store.received.clear();
    apply();
    EXPECT_TRUE(m_store.received.isEmpty());
    EXPECT_EQ(toastText(), QStringLiteral("Success!"));
    // The same unknown id again changes nothing; the device again shows fresh records.
    defined()->setDevice(device + 1000);
    EXPECT_TRUE(items().isEmpty());
    pressDevice();
    ASSERT_NE(item("0-0"), nullptr);
    EXPECT_TRUE(sameBytes(*item("0-0")->armConfig(), m_store.records.value({device, 0, 0})));
}
