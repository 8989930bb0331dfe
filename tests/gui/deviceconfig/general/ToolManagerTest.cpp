// The "Tool Manager" container with stand-in tab pages: the buttons act on the front tab only,
// every visit starts on the first tab, and the relays between the window and the pages.
#include "../framework/DeviceConfigFixture.h"
#include "CFacadeSpy.h"

#include "deviceconfig/general/CToolManagerConfig.h"

#include <QTabWidget>
#include <QTemporaryFile>

namespace {

// The initializer runs before main, so the environment is registered before the tests start.
// googletest takes ownership of the object, and the pointer exists only to have something to
// initialize.
[[maybe_unused]] const auto* const g_toolManagerEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// Counts its saves and records what the relays deliver, so a test can tell which page was reached.
// Q_OBJECT in a .cpp file needs the .moc include at the end.
class CStandInPage : public CConfigPageBase
{
    Q_OBJECT
public:
    CStandInPage(int id, int size, QWidget* parent = nullptr) : CConfigPageBase(parent)
    {
        setConfigBuffer<char>(id, nullptr, size);
    }
    int saves = 0;
    QList<QList<QVariant>> received;

signals:
    void startUpgrade(char* pData, int nLength, int nKind);
    void returnToMainPanel();

public slots:
    void onSaveConfig() override { ++saves; }
    void onUpdateExportDeviceConfig(long device, int channel, int id, char* data, int result)
    {
        // An export row has five entries, with the data address at index 3 and the result at 4; an
        // import row has four, with the result at 3.
        received.append({QVariant::fromValue(device), channel, id, QVariant::fromValue<void*>(data), result});
    }
    void onUpdateDeviceImportConfigResult(long device, int channel, int id, int result)
    {
        received.append({QVariant::fromValue(device), channel, id, result});
    }
};

// A container with two stand-in pages, in the first and the third slot, set in reverse order.
struct Container {
    // The pages are declared after the container but exist by now, since members are initialized
    // before the constructor body runs. Filling the third slot first shows that tab order comes
    // from the slots, not from the calls.
    Container()
    {
        tools.setTabPage(CToolManagerConfig::OtherFunctionTab, other);
        tools.setTabPage(CToolManagerConfig::ResumeDefaultTab, resume);
        tools.resize(600, 400);
    }
    CToolManagerConfig tools{nullptr, false};
    CStandInPage* resume = new CStandInPage(38, 14);
    CStandInPage* other = new CStandInPage(66, 3084);

    QToolButton* button(const QString& text)
    {
        // The tool buttons share one object name, so the caption tells them apart; a caption not
        // found gives null.
        for (QToolButton* b : tools.findChildren<QToolButton*>(QStringLiteral("CommonToolButton")))
            if (b->text() == text)
                return b;
        return nullptr;
    }
};

class ToolManager : public DeviceConfigFixture
{
};

} // namespace

TEST(ToolManagerContainer, TabsFollowTheirSlotsWithTheirCaptions)
{
    Container c;
    ASSERT_EQ(c.tools.tabs()->count(), 2);
    EXPECT_EQ(c.tools.tabs()->widget(0), c.resume);
    EXPECT_EQ(c.tools.tabs()->tabText(0), QStringLiteral("Resume Default"));
    EXPECT_EQ(c.tools.tabs()->tabText(1), QStringLiteral("Other Function"));
    EXPECT_EQ(c.tools.tabPage(CToolManagerConfig::UserManagerTab), nullptr);
    // A filled slot keeps its page.
    CStandInPage second(66, 3084);
    // The refused page is a local that is destroyed before the container, so it must be neither
    // swapped in nor added as a further tab.
    c.tools.setTabPage(CToolManagerConfig::OtherFunctionTab, &second);
    EXPECT_EQ(c.tools.tabPage(CToolManagerConfig::OtherFunctionTab), c.other);
    EXPECT_EQ(c.tools.tabs()->count(), 2);
}

TEST(ToolManagerContainer, ButtonsActOnTheFrontTabOnly)
{
    // Apply saves and stays, OK saves and leaves, Cancel leaves without saving. In {"OK", 1, 0, 1,
    // 1} the second tab is in front, so its page saves once, the first page not at all, and one
    // return is signalled.
    struct Case {
        const char* button;
        int front;
        int resumeSaves, otherSaves, returns;
    } const cases[] = {
        {"Apply", 0, 1, 0, 0}, {"Apply", 1, 0, 1, 0}, {"OK", 1, 0, 1, 1}, {"OK", 0, 1, 0, 1}, {"Cancel", 1, 0, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.button) + " on tab " + std::to_string(k.front));
        // A fresh container for each row starts both save counters at zero.
        Container c;
        c.tools.tabs()->setCurrentIndex(k.front);
        QSignalSpy returns(&c.tools, &CToolManagerConfig::returnToMainPanel);
        QTest::mouseClick(c.button(QString::fromLatin1(k.button)), Qt::LeftButton);
        EXPECT_EQ(c.resume->saves, k.resumeSaves);
        EXPECT_EQ(c.other->saves, k.otherSaves);
        EXPECT_EQ(returns.count(), k.returns);
    }
}

TEST(ToolManagerContainer, RelaysReachTheOtherFunctionPageAndBack)
{
    Container c;
    char record[144] = "V2.0.0";
    QSignalSpy upgrades(&c.tools, &CToolManagerConfig::startUpgrade);
    QSignalSpy returns(&c.tools, &CToolManagerConfig::returnToMainPanel);
    emit c.other->startUpgrade(record, 144, 1);
    ASSERT_EQ(upgrades.count(), 1);
    // Compares addresses, not text: the relay has to pass the caller's own pointer through.
    EXPECT_EQ(upgrades[0][0].value<char*>(), record);
    EXPECT_EQ(upgrades[0][1].toInt(), 144);
    EXPECT_EQ(upgrades[0][2].toInt(), 1);
    emit c.other->returnToMainPanel();
    EXPECT_EQ(returns.count(), 1);
    // The first page's own way out is not the container's.
    emit c.resume->returnToMainPanel();
    EXPECT_EQ(returns.count(), 1);

    char block[16] = {};
    // The test emits the container's signals as the window would. No event loop runs before the
    // checks, so delivery has to be direct.
    emit c.tools.updateDeviceExportConfig(7, -1, 67, block, 1);
    emit c.tools.updateDeviceImportConfigResult(7, -1, 67, -100);
    ASSERT_EQ(c.other->received.size(), 2);
    EXPECT_EQ(c.other->received[0][3].value<void*>(), static_cast<void*>(block));
    EXPECT_EQ(c.other->received[1][3].toInt(), -100);
    EXPECT_TRUE(c.resume->received.isEmpty());
}

TEST_F(ToolManager, AShowStartsOnTheFirstTabWhichReadsItsBlock)
{
    select(-1);
    auto* tools = qobject_cast<CToolManagerConfig*>(m_window->pageOf(31));
    ASSERT_NE(tools, nullptr);
    Container c;
    // The window's stack hosts the stand-in container in place of its own for this test.
    c.tools.setParent(m_window);
    m_window->stack()->addWidget(&c.tools);
    QSignalSpy reads(c.resume, &CConfigPageBase::getConfig);
    m_window->stack()->setCurrentWidget(&c.tools);
    ASSERT_EQ(c.tools.tabs()->currentIndex(), 0);
    c.tools.tabs()->setCurrentIndex(1);
    m_window->onReturnMainPanel();
    // Taken after the tab change and the return to the panel, so the difference of one below
    // belongs to the second visit alone.
    const int before = reads.count();
    m_window->stack()->setCurrentWidget(&c.tools);
    EXPECT_EQ(c.tools.tabs()->currentIndex(), 0);
    EXPECT_EQ(reads.count(), before + 1);
    // Removing a widget from a stack neither deletes it nor clears its parent, so the parent is
    // reset as well before the local container is destroyed.
    m_window->stack()->removeWidget(&c.tools);
    c.tools.setParent(nullptr);
}

TEST_F(ToolManager, TheWindowTakesTheUpgradeAndTheWayOut)
{
    select(-1);
    auto* tools = qobject_cast<CToolManagerConfig*>(m_window->pageOf(31));
    ASSERT_NE(tools, nullptr);
    QTemporaryFile image;
    ASSERT_TRUE(image.open());
    image.write(QByteArray(4096, 'x'));
    // The file is opened again by its path elsewhere, so the bytes must leave this object's buffer
    // first.
    image.flush();
    QByteArray path = image.fileName().toLocal8Bit();
    // Set up before the signal is emitted, so that early progress is not missed.
    CFacadeSpy progress(CGlobalLogic::instance(), &CGlobalLogic::updateDeviceUpgradeProgress);
    emit tools->startUpgrade(path.data(), static_cast<int>(path.size()), 0);
    // The device answers the window's upgrade: it reached the library for the bound device.
    EXPECT_TRUE(waitUntil(
        [&] {
            // Progress counts only when its first argument is the bound device.
            for (const auto& args : progress)
                if (args[0].toLongLong() == device())
                    return true;
            return false;
        },
        kBudgetMs));

    // The page has to be in front first, or finding the panel there afterwards would prove
    // nothing.
    m_window->stack()->setCurrentWidget(tools);
    emit tools->returnToMainPanel();
    EXPECT_EQ(m_window->stack()->currentWidget(), m_window->panel());
}

#include "ToolManagerTest.moc"
