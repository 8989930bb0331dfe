// The "Network" container: which tabs a device gets, what Apply and OK save, the pages placed
// on it and the relays it carries.
#include "NetworkFixture.h"
#include "CFacadeSpy.h"

#include "deviceconfig/network/CNetEmailConfig.h"
#include "deviceconfig/network/CNetFTPConfig.h"
#include "deviceconfig/network/CNetTCPIPConfig.h"
#include "deviceconfig/network/CNetZeltCloudConfig.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QSignalSpy>

#include <memory>

namespace {

// Initialising this constant registers the environment before main runs, which has to happen
// before RUN_ALL_TESTS for its SetUp to be called. GoogleTest takes ownership of the object, so
// nothing here deletes it.
[[maybe_unused]] const auto* const g_networkConfigEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// A page of the kind placed on the container: it searches for access points and clears a
// counter through the container's relays.
class CPlacedPage : public CConfigPageBase
{
    Q_OBJECT
public:
    using CConfigPageBase::CConfigPageBase;
    // Both counters record how often an answer arrived and ignore its content; the test waits
    // until each stands at 1.
    int searchResults = 0;
    int clearResults = 0;

signals:
    void emitSearchWifiDevices(char* pBuffer);
    void emitclearPhoneInfoNum(int nType, char* pBuffer, int nSize);

public slots:
    void ongetSeviceWifiDevices(char*) { ++searchResults; }
    void onUpdateNetPMSClearPhoneInfoNum(int) { ++clearResults; }
};

class NetworkConfig : public NetworkFixture
{
protected:
    // Binds the device node of `deviceId` and waits for its capability block.
    void bindDevice(long deviceId)
    {
        // Channel -1 stands for the device node itself. The panel becoming enabled is the sign
        // that the capability read has ended. A failing ASSERT returns from this helper alone, so
        // the calling test carries on.
        emit m_window->tree()->channelClicked(deviceId, -1);
        ASSERT_TRUE(waitUntil([&] { return m_window->panel()->isEnabled(); }, kBudgetMs));
    }
};

// Compared as a whole list with the captions, so both the order and the spelling count.
const QStringList kAllTabs{QStringLiteral("TCP/IP"), QStringLiteral("DAS"), QStringLiteral("Cloud"),
                           QStringLiteral("Email"),  QStringLiteral("FTP"), QStringLiteral("DDNS"),
                           QStringLiteral("PPPOE"),  QStringLiteral("RTSP")};

} // namespace

TEST_F(NetworkConfig, APlacedPageStaysAfterTheOwnTabsAndGetsItsRoads)
{
    CNetworkConfig* network = openNetwork();
    ASSERT_NE(network, nullptr);
    // The container lives as long as the program; the page leaves it with this test, or every
    // later test would find its tab.
    const auto owned = std::make_unique<CPlacedPage>();
    // The unique_ptr keeps ownership although the container becomes the page's parent. When the
    // test ends the page is destroyed first, and a QWidget's destructor takes it out of its
    // parent, so it is not deleted twice.
    CPlacedPage* placed = owned.get();
    network->placePage(placed, QStringLiteral("Placed"));
    // Placing the same page again must not add a second tab: the count below stays at 1.
    network->placePage(placed, QStringLiteral("Placed"));
    EXPECT_TRUE(network->isAncestorOf(placed));
    EXPECT_EQ(captions(network).back(), QStringLiteral("Placed"));
    EXPECT_EQ(captions(network).count(QStringLiteral("Placed")), 1);

    // Kept across the rebuild of the next entry.
    m_window->onReturnMainPanel();
    open(17);
    EXPECT_EQ(captions(network).front(), QStringLiteral("TCP/IP"));
    EXPECT_EQ(captions(network).back(), QStringLiteral("Placed"));
    EXPECT_EQ(network->tabs()->currentIndex(), 0);

    // The spies sit on the container, not on the page, so a count of 1 proves that the page's
    // signal was passed on.
    QSignalSpy searches(network, &CNetworkConfig::emitSearchWifiDevices);
    QSignalSpy clears(network, &CNetworkConfig::emitclearPhoneInfoNum);
    // The search reply is written into the buffer later: it lives as long as the program.
    static char reply[4484];
    char counter[4] = {};
    // Taken before the signals go out, because the simulator's count may already include earlier
    // writes; the check at the end asks for exactly one more.
    const int cleared = writes(21005);
    emit placed->emitSearchWifiDevices(reply);
    emit placed->emitclearPhoneInfoNum(23, counter, 4);
    EXPECT_EQ(searches.size(), 1);
    EXPECT_EQ(clears.size(), 1);
    // Both go on to the device, and their answers come back to the page.
    EXPECT_TRUE(waitUntil([&] { return placed->searchResults == 1 && placed->clearResults == 1; }, kBudgetMs));
    EXPECT_EQ(writes(21005), cleared + 1);
}

TEST_F(NetworkConfig, TheTabsAreTheServicesTheBoundDeviceOffersInTheirOrder)
{
    // Each case starts from all seven service bytes on or off and then changes single ones. In
    // "e-mail and RTSP" everything is off, then alarmFunction.9 brings "Email" and
    // netServerFunction.9 brings "RTSP"; "TCP/IP" depends on none of them and stays first.
    const struct {
        const char* name;
        bool all;
        QStringList puts; // after all services are set on or off
        QStringList tabs;
    } cases[] = {
        {"nothing offered", false, {}, {QStringLiteral("TCP/IP")}},
        {"everything offered", true, {}, kAllTabs},
        {"e-mail and RTSP",
         false,
         {"alarmFunction.9 1", "netServerFunction.9 1"},
         {QStringLiteral("TCP/IP"), QStringLiteral("Email"), QStringLiteral("RTSP")}},
        {"all but DAS and DDNS",
         true,
         {"netServerFunction.12 0", "alarmFunction.8 0"},
         {QStringLiteral("TCP/IP"), QStringLiteral("Cloud"), QStringLiteral("Email"), QStringLiteral("FTP"),
          QStringLiteral("PPPOE"), QStringLiteral("RTSP")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        offerNetworkServices(c.all);
        for (const QString& put : c.puts)
            ASSERT_EQ(sim().Control(QStringLiteral("config put 31000 -1 %1").arg(put)), "ok");
        // Leaves the device node, so that openNetwork binds it afresh and the tabs follow the
        // bytes just put rather than those of the previous case.
        emit m_window->tree()->channelClicked(0, 0);
        CNetworkConfig* network = openNetwork();
        ASSERT_NE(network, nullptr);
        EXPECT_EQ(captions(network), c.tabs);
        EXPECT_EQ(network->tabs()->currentIndex(), 0);
        EXPECT_TRUE(waitLoaded(network->tcpipPage()));
    }
}

TEST_F(NetworkConfig, WhileTheCapabilitiesArePendingOnlyTcpIpShowsThenTheTabsFollow)
{
    openNetwork();
    m_window->onReturnMainPanel();
    emit m_window->tree()->channelClicked(0, 0);
    // Must be set before the device is clicked, since that click starts the capability read whose
    // pending state is tested.
    ASSERT_EQ(sim().Control(QStringLiteral("slow 1500")), "ok");
    // Clicked directly instead of through bindDevice, which would wait until the capabilities are
    // in and so miss the state under test.
    emit m_window->tree()->channelClicked(device(), -1);
    m_window->onFunctionSelected(17);
    auto* network = qobject_cast<CNetworkConfig*>(m_window->pageOf(17));
    ASSERT_EQ(m_window->stack()->currentWidget(), network);
    EXPECT_EQ(captions(network), QStringList{QStringLiteral("TCP/IP")});
    ASSERT_TRUE(waitUntil([&] { return captions(network) == kAllTabs; }, kBudgetMs));
    EXPECT_EQ(network->tabs()->currentIndex(), 0);
    EXPECT_TRUE(waitLoaded(network->tcpipPage()));

    // A read that fails leaves "TCP/IP" alone.
    m_window->onReturnMainPanel();
    emit m_window->tree()->channelClicked(0, 0);
    ASSERT_EQ(sim().Control(QStringLiteral("slow 0")), "ok");
    // 31000 is the command of the capability block, the same one that offerNetworkServices
    // changes.
    ASSERT_EQ(sim().Control(QStringLiteral("config fail 31000 -1")), "ok");
    emit m_window->tree()->channelClicked(device(), -1);
    // The panel is enabled after a failed read too: it tells that the read is over, not that it
    // succeeded.
    ASSERT_TRUE(waitUntil([&] { return m_window->panel()->isEnabled(); }, kBudgetMs));
    m_window->onFunctionSelected(17);
    EXPECT_EQ(captions(network), QStringList{QStringLiteral("TCP/IP")});
    ASSERT_EQ(sim().Control(QStringLiteral("config fail 31000 off")), "ok");
}

TEST_F(NetworkConfig, TwoDevicesAlternatelyEachShowTheirOwnTabsFromTcpIp)
{
    CDeviceSimulator other;
    CDeviceSimulator::Options options;
    // A device is known by its address: the second one answers on another loopback address.
    options.extra = {QStringLiteral("--address"), QStringLiteral("127.0.0.27")};
    ASSERT_TRUE(other.Start(options));
    // Six of the seven service bytes go off. The one left on is alarmFunction.9, hence the
    // expected pair "TCP/IP" and "Email".
    for (const char* key : {"alarmFunction.8", "alarmFunction.12", "netServerFunction.2", "netServerFunction.9",
                            "netServerFunction.12", "netServerFunction.15"})
        ASSERT_EQ(other.Control(QStringLiteral("config put 31000 -1 %1 0").arg(QLatin1String(key))), "ok");
    CGlobalLogic* facade = CGlobalLogic::instance();
    // Created before addDevice, so that a connection made quickly is not missed.
    CFacadeSpy connected(facade, &CGlobalLogic::deviceConnected);
    const long second =
        facade->addDevice(0, 0, QStringLiteral("127.0.0.27"), other.Port(), QString(), QStringLiteral("admin"),
                          QStringLiteral("admin"), QStringLiteral("Other"), 0, true);
    ASSERT_GT(second, 0);
    ASSERT_TRUE(waitUntil([&] { return !connected.isEmpty(); }, kBudgetMs));
    // Two rounds give the order full, e-mail only, full, e-mail only. Both devices are thus shown
    // after the other one, which would reveal tabs left over from the previous binding.
    for (int round = 0; round < 2; ++round) {
        for (const long id : {device(), second}) {
            SCOPED_TRACE(id == second ? "the e-mail-only device" : "the full device");
            bindDevice(id);
            open(17);
            auto* network = qobject_cast<CNetworkConfig*>(m_window->pageOf(17));
            const QStringList expected =
                id == second ? QStringList{QStringLiteral("TCP/IP"), QStringLiteral("Email")} : kAllTabs;
            EXPECT_EQ(captions(network), expected);
            EXPECT_EQ(network->tabs()->currentIndex(), 0);
            EXPECT_TRUE(waitLoaded(network->tcpipPage()));
        }
    }
    m_window->onReturnMainPanel();
    // The window leaves the second device before it is removed; its simulator stops last, when the
    // local object goes out of scope.
    emit m_window->tree()->channelClicked(0, 0);
    facade->removeDevice(second);
}

TEST_F(NetworkConfig, ApplySavesTheCurrentTabOnlyAndARefusedOkStillReturns)
{
    CNetworkConfig* network = openNetwork();
    ASSERT_TRUE(showTab(network, network->cloudPage()));
    auto* mtu = network->cloudPage()->findChild<QLineEdit*>(QStringLiteral("lineEditMTU"));
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20025 -1 enable 1")), "ok");
    // Leaves an unsaved edit on the cloud tab, which Apply on the FTP tab must not send.
    retypeText(mtu, QStringLiteral("1000"));
    ASSERT_TRUE(showTab(network, network->ftpPage()));
    // Both counts are taken just before the click, so the comparison covers Apply alone. Waiting
    // for the FTP write first gives a stray cloud write the chance to show up.
    const int cloudWrites = writes(20025);
    const int ftpWrites = writes(20012);
    QTest::mouseClick(applyOf(network), Qt::LeftButton);
    ASSERT_TRUE(waitWrites(20012, ftpWrites + 1));
    EXPECT_EQ(writes(20025), cloudWrites);

    // OK on a TCP/IP tab whose address does not parse: the message, the main panel, nothing sent.
    ASSERT_TRUE(showTab(network, network->tcpipPage()));
    retypeText(network->tcpipPage()->findChild<QLineEdit*>(QStringLiteral("lineEditGateway")),
               QStringLiteral("10.1.2"));
    // Empties the record before OK. It is not emptied again, so the last check of this test covers
    // OK and Cancel together.
    ASSERT_EQ(sim().Control(QStringLiteral("history clear")), "ok");
    QTest::mouseClick(button(network, QStringLiteral("OK")), Qt::LeftButton);
    EXPECT_EQ(toast(), QStringLiteral("Gateway address error"));
    EXPECT_EQ(m_window->stack()->currentWidget(), m_window->panel());
    // A write that must not happen cannot be waited for, so a short pause gives a wrongly sent one
    // time to reach the simulator.
    QTest::qWait(200);
    EXPECT_FALSE(history().contains(QStringLiteral("config 31002")));

    // Cancel saves nothing either.
    open(17);
    // The block has to be in before typing, so that the new port is a real change to a filled page
    // which Cancel then drops.
    ASSERT_TRUE(waitLoaded(network->tcpipPage()));
    retypeText(network->tcpipPage()->findChild<QLineEdit*>(QStringLiteral("lineEditHttpPort")), QStringLiteral("8123"));
    QTest::mouseClick(button(network, QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_EQ(m_window->stack()->currentWidget(), m_window->panel());
    EXPECT_FALSE(history().contains(QStringLiteral("config 31002")));
}

TEST_F(NetworkConfig, TheTestMailResultReachesTheOneEmailPageAfterManyEntries)
{
    CNetworkConfig* network = nullptr;
    for (int entry = 0; entry < 3; ++entry) {
        network = openNetwork();
        m_window->onReturnMainPanel();
    }
    open(17);
    // With the fourth entry made, a container that created its pages anew on each rebuild would
    // hold several e-mail pages, and the result could land on one that is not shown.
    ASSERT_EQ(network->findChildren<CNetEmailConfig*>().size(), 1);
    CNetEmailConfig* page = network->emailPage();
    ASSERT_TRUE(showTab(network, page));
    auto* status = page->findChild<QLabel*>(QStringLiteral("labelStatus"));
    // The window's signal is emitted by hand, so no mail is sent; the result 1 is the one the page
    // reports as success.
    emit m_window->updateNetEmailTestResult(device(), -1, 1);
    EXPECT_EQ(status->text(), QStringLiteral("Test Success!"));
    EXPECT_TRUE(page->findChild<QPushButton*>(QStringLiteral("pushButtonTest"))->isEnabled());
}

#include "NetworkConfigTest.moc"
