// The TCP/IP and RTSP tabs: the save guard, the port check, the address checks, the port
// corrections and the transmission policy.
#include "NetworkFixture.h"
#include "CFacadeSpy.h"

#include "deviceconfig/network/CNetEmailConfig.h"
#include "deviceconfig/network/CNetRTSPConfig.h"
#include "deviceconfig/network/CNetTCPIPConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Keeps the registration in a global's initializer so that it is done before the tests start; the
// framework takes over the object.
[[maybe_unused]] const auto* const g_tcpIpRtspEnvironment = ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// The command of the network block, which holds the ports of both tabs. The RTSP tab's saves are
// counted under 20019 instead, yet their result is read back from this block. The put helper
// spells the number out, so the two must stay in step.
constexpr int kNetwork = 31002;

class TcpIpRtsp : public NetworkFixture
{
protected:
    // Stores one key and value on the simulated device. A page that is already loaded does not see
    // it until it reads again, and a failed ASSERT leaves only this helper, not the test.
    void put(const QString& keyValue)
    {
        ASSERT_EQ(sim().Control(QStringLiteral("config put 31002 -1 %1").arg(keyValue)), "ok");
    }
    // Null when the page has no line edit of that name.
    QLineEdit* field(QWidget* page, const char* name) { return page->findChild<QLineEdit*>(QString::fromLatin1(name)); }
};

} // namespace

// Goes through three states in which the page holds no block of the bound device: a failed read, a
// read still under way, and a device change after a good read. All three must give the same
// message.
TEST_F(TcpIpRtsp, NothingIsSentWhileTheReadIsPendingOrFailedOrForAnotherDevice)
{
    const QString notRead =
        QStringLiteral("TCP/IP Save Config The settings were not read from the device; nothing was sent");
    // A failed read.
    ASSERT_EQ(sim().Control(QStringLiteral("config fail 31002 -1")), "ok");
    CNetworkConfig* network = openNetwork();
    // Waits for the page to be enabled rather than loaded, since this read fails. Being enabled
    // again therefore does not mean that the page has a block.
    ASSERT_TRUE(waitUntil([&] { return network->tcpipPage()->isEnabled(); }, kBudgetMs));
    // The fault is lifted before the save is tried, so a write that did go out would succeed and
    // show up in the history.
    ASSERT_EQ(sim().Control(QStringLiteral("config fail 31002 off")), "ok");
    ASSERT_EQ(sim().Control(QStringLiteral("history clear")), "ok");
    clearToast();
    // Apply and OK are greyed; what the container would still be asked refuses all the same.
    EXPECT_FALSE(applyOf(network)->isEnabled());
    EXPECT_FALSE(button(network, QStringLiteral("OK"))->isEnabled());
    QTest::mouseClick(applyOf(network), Qt::LeftButton);
    EXPECT_EQ(toast(), QString());
    // Calls the slot directly, because the click above cannot get past the greyed button and would
    // leave the page's own guard untested.
    network->onApply();
    EXPECT_EQ(toast(), notRead);
    // OK returns to the main panel even though nothing could be saved.
    network->onOk();
    EXPECT_EQ(m_window->stack()->currentWidget(), m_window->panel());

    // A pending read.
    ASSERT_EQ(sim().Control(QStringLiteral("slow 3000")), "ok");
    // Opening the window again starts a new read, which the slowed device has not answered when
    // Apply is asked for.
    open(17);
    clearToast();
    network->onApply();
    EXPECT_EQ(toast(), notRead);
    network->onOk();
    EXPECT_EQ(m_window->stack()->currentWidget(), m_window->panel());
    ASSERT_EQ(sim().Control(QStringLiteral("slow 0")), "ok");
    // Gives a write that was wrongly sent time to arrive before the history is looked at.
    QTest::qWait(300);
    // Covers the failed and the pending part together, since the history was cleared before either
    // save was tried.
    EXPECT_FALSE(history().contains(QStringLiteral("config 31002")));

    // The block of device A, and then a slow device B bound: nothing of A reaches B.
    CDeviceSimulator other;
    CDeviceSimulator::Options options;
    // The second simulator gets its own loopback address, the same one that addDevice is given
    // below.
    options.extra = {QStringLiteral("--address"), QStringLiteral("127.0.0.28")};
    ASSERT_TRUE(other.Start(options));
    CGlobalLogic* facade = CGlobalLogic::instance();
    // The spy is set up before the device is added, so a fast connection cannot be missed.
    CFacadeSpy connected(facade, &CGlobalLogic::deviceConnected);
    const long second =
        facade->addDevice(0, 0, QStringLiteral("127.0.0.28"), other.Port(), QString(), QStringLiteral("admin"),
                          QStringLiteral("admin"), QStringLiteral("Slow"), 0, true);
    ASSERT_GT(second, 0);
    ASSERT_TRUE(waitUntil([&] { return !connected.isEmpty(); }, kBudgetMs));
    // Loads the first device's block completely. The case needs a valid block in the page at the
    // moment the device changes.
    open(17);
    ASSERT_TRUE(waitLoaded(network->tcpipPage()));
    // The second device is slowed before it is selected, so its answer is still outstanding when
    // Apply comes.
    ASSERT_EQ(other.Control(QStringLiteral("slow 3000")), "ok");
    emit m_window->tree()->channelClicked(second, -1);
    m_window->onFunctionSelected(17);
    ASSERT_EQ(m_window->stack()->currentWidget(), network);
    clearToast();
    // The page was loaded a moment ago, but for the first device. Refusing now shows that the
    // change of device withdrew that block.
    network->onApply();
    EXPECT_EQ(toast(), notRead);
    ASSERT_EQ(other.Control(QStringLiteral("slow 0")), "ok");
    QTest::qWait(300);
    EXPECT_FALSE(other.Control(QStringLiteral("history")).contains(QStringLiteral("config 31002")));
    m_window->onReturnMainPanel();
    // The first device is selected again before the second is removed, so the window is not left
    // on a device that is gone.
    emit m_window->tree()->channelClicked(0, 0);
    facade->removeDevice(second);
}

// The table holds 21 cases: three reserved numbers on four ports, the six pairs of equal ports,
// and three single ones. Each runs on both tabs, because each tab checks all the ports of the
// block and not just the ones it shows.
TEST_F(TcpIpRtsp, PortsOnReservedNumbersOrEqualToEachOtherAreRefused)
{
    const QStringList names{QStringLiteral("TCP Port"), QStringLiteral("Http Port"), QStringLiteral("RTSP Port"),
                            QStringLiteral("Onvif Port")};
    const QStringList keys{QStringLiteral("tcpPort"), QStringLiteral("httpPort"), QStringLiteral("rtspPort"),
                           QStringLiteral("onvifPort")};
    // The ports follow the order of names and keys, so one index serves all three lists.
    struct Case {
        QString name;
        bool onvifOffered;
        QList<int> ports; // TCP, HTTP, RTSP, ONVIF
        QString message;  // empty: the save goes out
    };
    std::vector<Case> cases;
    for (int reserved : {34568, 34569, 34570})
        for (int at = 0; at < 4; ++at) {
            // Starts from four ports that pass and spoils one: 34568 at index 2 gives 34567, 80,
            // 34568 and 8899.
            QList<int> ports{34567, 80, 554, 8899};
            ports[at] = reserved;
            cases.push_back({QStringLiteral("%1 on %2").arg(reserved).arg(names[at]), true, ports,
                             QStringLiteral("Port Conflict")});
        }
    // Takes each pair once, with the earlier port named first. For 0 and 2 the ports are 34567,
    // 80, 34567 and 8899, and the message is "TCP Port and RTSP Port Conflict".
    for (int first = 0; first < 4; ++first)
        for (int second = first + 1; second < 4; ++second) {
            QList<int> ports{34567, 80, 554, 8899};
            ports[second] = ports[first];
            cases.push_back({names[first] + QStringLiteral(" = ") + names[second], true, ports,
                             names[first] + QStringLiteral(" and ") + names[second] + QStringLiteral(" Conflict")});
        }
    // TCP and ONVIF are both 34567 here, which would be refused if the ONVIF port were offered.
    cases.push_back(
        {QStringLiteral("the ONVIF port not offered is not compared"), false, {34567, 80, 554, 34567}, QString()});
    // TCP and HTTP are both 34569, so two rules are broken at once; the reserved number is
    // reported and the pair is not named.
    cases.push_back({QStringLiteral("reserved and equal: only the reservation"),
                     true,
                     {34569, 34569, 554, 8899},
                     QStringLiteral("Port Conflict")});
    cases.push_back({QStringLiteral("all different"), true, {34567, 80, 554, 8899}, QString()});

    CNetworkConfig* network = openNetwork();
    for (const Case& c : cases) {
        for (QWidget* tab : {static_cast<QWidget*>(network->tcpipPage()), static_cast<QWidget*>(network->rtspPage())}) {
            SCOPED_TRACE(c.name.toStdString()
                         + (tab == network->rtspPage() ? " on the RTSP tab" : " on the TCP/IP tab"));
            ASSERT_EQ(sim().Control(QStringLiteral("config reset")), "ok");
            // The ports are put on the device and not typed, so the page has to read them before
            // Apply can judge them.
            put(QStringLiteral("onvifOffered %1").arg(c.onvifOffered ? 1 : 0));
            for (int i = 0; i < 4; ++i)
                put(keys[i] + QLatin1Char(' ') + QString::number(c.ports[i]));
            network->tabs()->setCurrentIndex(tab == network->rtspPage() ? 1 : 2);
            ASSERT_TRUE(showTab(network, tab));
            // The command under which this tab's writes are counted; watching the wrong one would
            // make a save that went out look like a refusal.
            const int command = tab == network->rtspPage() ? 20019 : kNetwork;
            EXPECT_EQ(applyWrites(network, command), c.message.isEmpty());
            // A save that went out shows its result instead.
            if (!c.message.isEmpty()) {
                EXPECT_EQ(toast(), c.message);
            }
        }
    }
}

TEST_F(TcpIpRtsp, AddressesMustBeFourOctetsWhateverTheDhcpState)
{
    // Each row spoils one address and leaves the others valid, so the message must name that
    // field. The two last rows are accepted, among them an address of four zeros, which counts as
    // complete.
    const struct {
        const char* name;
        const char* field;
        const char* typed;
        bool dhcp;
        const char* message; // empty: the save goes out
    } cases[] = {
        {"an empty IP", "lineEditIP", "", false, "IP address error"},
        {"three octets of submask", "lineEditSubmask", "255.255.0", false, "Submask address error"},
        {"a gateway with an empty octet", "lineEditGateway", "10..1.1", false, "Gateway address error"},
        {"a primary DNS of two octets", "lineEditPrimaryDNS", "8.8", false, "DNS address error"},
        {"a secondary DNS left with the dots", "lineEditSecDNS", "", false, "DNS address error"},
        {"with DHCP on, a bad IP still stops the save", "lineEditIP", "10.1", true, "IP address error"},
        {"an all-zero address passes", "lineEditSecDNS", "0.0.0.0", false, ""},
        {"a full address passes", "lineEditIP", "192.168.10.254", false, ""},
    };
    CNetworkConfig* network = openNetwork();
    CNetTCPIPConfig* page = network->tcpipPage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores valid addresses, so a value saved by an earlier row cannot cause this row's
        // refusal.
        ASSERT_EQ(sim().Control(QStringLiteral("config reset")), "ok");
        put(QStringLiteral("dhcpOffered 1"));
        put(QStringLiteral("dhcpOn %1").arg(c.dhcp ? 1 : 0));
        // Hiding and showing the page makes it read the device again and replaces what the last
        // row typed.
        page->hide();
        page->show();
        ASSERT_TRUE(waitLoaded(page));
        auto* dhcp = page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnableDHCP"));
        EXPECT_EQ(dhcp->isChecked(), c.dhcp);
        // With DHCP on the IP field is closed to the operator, yet its text is still checked when
        // saving.
        EXPECT_EQ(field(page, "lineEditIP")->isEnabled(), !c.dhcp);
        // Typed where the operator can type; the DHCP-disabled field is filled as a load would.
        if (field(page, c.field)->isEnabled())
            retypeText(field(page, c.field), QString::fromLatin1(c.typed));
        else
            field(page, c.field)->setText(QString::fromLatin1(c.typed));
        const bool sent = applyWrites(network, kNetwork);
        // An empty message marks a row that must be sent, so the first character alone tells the
        // two kinds apart.
        EXPECT_EQ(sent, *c.message == 0);
        if (*c.message) {
            EXPECT_EQ(toast(), QString::fromLatin1(c.message));
        }
        EXPECT_EQ(dhcp->isChecked(), c.dhcp);
        // Only the full address is looked up on the device; for the all-zero row it is enough that
        // the save went out.
        if (sent && QByteArray(c.typed) == "192.168.10.254") {
            EXPECT_EQ(object(kNetwork, -1).value(QStringLiteral("ipAddress")).toString(),
                      QStringLiteral("192.168.10.254"));
        }
    }
}

TEST_F(TcpIpRtsp, PortFieldsAreCorrectedAsTheyChange)
{
    CNetworkConfig* network = openNetwork();
    CNetTCPIPConfig* tcpip = network->tcpipPage();
    ASSERT_TRUE(waitLoaded(tcpip));
    // The correction is one-sided: 0 becomes 1 at once, while 70000 stays as typed and an empty
    // field stays empty. These rows only look at the text shown; nothing is applied here.
    const struct {
        const char* name;
        const char* field;
        const char* typed;
        const char* shown;
    } typed[] = {
        {"TCP port emptied", "lineEditTCPPort", "", ""},
        {"HTTP port above the range stays as typed", "lineEditHttpPort", "70000", "70000"},
        {"HTTP port zero", "lineEditHttpPort", "0", "1"},
        {"TCP port in range", "lineEditTCPPort", "4000", "4000"},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(c.name);
        retypeText(field(tcpip, c.field), QString::fromLatin1(c.typed));
        EXPECT_EQ(field(tcpip, c.field)->text(), QString::fromLatin1(c.shown));
    }

    // Stored values: a port of 0 shows and saves as 1, on both tabs.
    ASSERT_EQ(sim().Control(QStringLiteral("config reset")), "ok");
    put(QStringLiteral("httpPort 0"));
    put(QStringLiteral("rtspPort 0"));
    // The page is already loaded, so it has to be shown again to pick up the stored zeros.
    tcpip->hide();
    tcpip->show();
    ASSERT_TRUE(waitLoaded(tcpip));
    EXPECT_EQ(field(tcpip, "lineEditHttpPort")->text(), QStringLiteral("1"));
    ASSERT_TRUE(showTab(network, network->rtspPage()));
    QLineEdit* rtsp = field(network->rtspPage(), "lineEditPort");
    EXPECT_EQ(rtsp->text(), QStringLiteral("1"));
    // RTSP corrects an exact zero only, once the cursor moves; an emptied field waits for digits.
    retypeText(rtsp, QString());
    // Had the emptied field been filled with 1, the digits typed next would have been mixed with
    // it.
    EXPECT_EQ(rtsp->text(), QString());
    retypeText(rtsp, QStringLiteral("8554"));
    EXPECT_EQ(rtsp->text(), QStringLiteral("8554"));
    ASSERT_TRUE(applyWrites(network, 20019));
    // The save was counted under the RTSP command, but the port is found in the network block.
    EXPECT_EQ(object(kNetwork, -1).value(QStringLiteral("rtspPort")).toInt(), 8554);
}

// A port typed beyond the range is neither turned into 65535 nor sent: the field keeps what was
// typed and Apply refuses it by the field's name, as every other page does.
TEST_F(TcpIpRtsp, APortTypedBeyondTheRangeIsRefusedByName)
{
    CNetworkConfig* network = openNetwork();
    CNetTCPIPConfig* tcpip = network->tcpipPage();
    ASSERT_TRUE(waitLoaded(tcpip));
    // Kept as the reference for every refusal below. The ASSERTs on them matter because a missing
    // key also reads as 0, and two missing keys would compare equal.
    const int storedTcp = object(kNetwork, -1).value(QStringLiteral("tcpPort")).toInt();
    const int storedHttp = object(kNetwork, -1).value(QStringLiteral("httpPort")).toInt();
    ASSERT_GT(storedTcp, 0);
    ASSERT_GT(storedHttp, 0);
    const struct {
        const char* field;
        const char* refusal;
    } typed[] = {{"lineEditTCPPort", "TCP Port must be a number from 1 to 65535"},
                 {"lineEditHttpPort", "Http Port must be a number from 1 to 65535"}};
    for (const auto& c : typed) {
        SCOPED_TRACE(c.field);
        // The valid text is typed back at the end of the row. Otherwise the TCP port would still
        // hold 70000 in the second row, and the refusal could name it instead of the HTTP port.
        const QString before = field(tcpip, c.field)->text();
        // Removes an older message, so the text compared below can only come from this Apply.
        clearToast();
        retypeText(field(tcpip, c.field), QStringLiteral("70000"));
        EXPECT_EQ(field(tcpip, c.field)->text(), QStringLiteral("70000"));
        EXPECT_FALSE(applyWrites(network, kNetwork));
        EXPECT_EQ(toast(), QString::fromLatin1(c.refusal));
        EXPECT_EQ(object(kNetwork, -1).value(QStringLiteral("tcpPort")).toInt(), storedTcp);
        EXPECT_EQ(object(kNetwork, -1).value(QStringLiteral("httpPort")).toInt(), storedHttp);
        retypeText(field(tcpip, c.field), before);
    }
    // A device's own port of 0 shows corrected without a word.
    ASSERT_EQ(sim().Control(QStringLiteral("config reset")), "ok");
    put(QStringLiteral("httpPort 0"));
    // Cleared before the page loads again, so that any message left afterwards was caused by the
    // correction.
    clearToast();
    tcpip->hide();
    tcpip->show();
    ASSERT_TRUE(waitLoaded(tcpip));
    EXPECT_EQ(field(tcpip, "lineEditHttpPort")->text(), QStringLiteral("1"));
    EXPECT_TRUE(toast().isEmpty()) << toast().toStdString();
}

// The box offers indexes 0 to 2, but the device may hold another value. The page must then show no
// choice and still send the stored number back, unless the operator picks an item.
TEST_F(TcpIpRtsp, APolicyTheListLacksGoesBackAsTheDeviceSentIt)
{
    CNetworkConfig* network = openNetwork();
    CNetTCPIPConfig* page = network->tcpipPage();
    auto* policy = page->findChild<QComboBox*>(QStringLiteral("comboBoxTransPolicy"));
    // For {3, -1, -1, 3} nothing is selected or chosen and the 3 is written back; for {3, -1, 1,
    // 1} the operator picks index 1 and 1 is written. The first two rows hold values the list does
    // have.
    const struct {
        int stored;
        int shown;  // current index
        int choose; // -1: leave it
        int written;
    } cases[] = {{0, 0, -1, 0}, {2, 2, -1, 2}, {3, -1, -1, 3}, {3, -1, 1, 1}, {1, 1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " choosing " + std::to_string(c.choose));
        ASSERT_EQ(sim().Control(QStringLiteral("config reset")), "ok");
        put(QStringLiteral("transferPolicy %1").arg(c.stored));
        page->hide();
        page->show();
        ASSERT_TRUE(waitLoaded(page));
        // The simulated recorder is no IP camera: the fourth policy is not offered.
        EXPECT_EQ(policy->count(), 3);
        EXPECT_EQ(policy->currentIndex(), c.shown);
        // Choosing nothing is a case of its own: the box is left alone, so the page has no
        // selection change to go by.
        if (c.choose >= 0)
            policy->setCurrentIndex(c.choose);
        ASSERT_TRUE(applyWrites(network, kNetwork));
        EXPECT_EQ(object(kNetwork, -1).value(QStringLiteral("transferPolicy")).toInt(), c.written);
    }
    // Values no firmware should send go back as they came, never as "no item".
    for (const int stored : {-1, 7, INT32_MAX}) {
        SCOPED_TRACE(stored);
        QByteArray block = blockOf(page);
        // Writes the policy at byte 108 straight into the copied block, which is then fed to the
        // page as a reply; the device's own key is bypassed.
        CBlockFields(block).setInt32(108, stored);
        answerWith(page, kNetwork, block);
        EXPECT_EQ(policy->currentIndex(), -1);
        QByteArray emitted;
        const QMetaObject::Connection spy = QObject::connect(
            page, &CConfigPageBase::saveConfig, [&](int, char* data, int size) { emitted = QByteArray(data, size); });
        network->onApply();
        QObject::disconnect(spy);
        // Compares the whole block, so an unknown policy may not disturb its neighbours either.
        EXPECT_EQ(emitted, block);
        // Lets this save finish before the next value is fed in, as a late answer could otherwise
        // fall into the next round.
        ASSERT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kBudgetMs));
    }
}

// A reply counts only when id, device and channel all fit. Every row has at least one of them
// wrong, and the page was loaded beforehand so that there is something to lose.
TEST_F(TcpIpRtsp, RepliesOfAnotherDeviceChannelOrIdChangeNothing)
{
    CNetworkConfig* network = openNetwork();
    CNetTCPIPConfig* page = network->tcpipPage();
    ASSERT_TRUE(waitLoaded(page));
    const QByteArray loaded = blockOf(page);
    const QString shownIp = field(page, "lineEditIP")->text();
    // Filled with 7s, so that a page which took any of it would differ from the loaded block.
    QByteArray other(2980, '\x07');
    const struct {
        const char* name;
        int id;
        long device;
        int channel;
    } cases[] = {{"another device", 2, device() + 1000, -1},
                 {"a channel", 2, device(), 0},
                 {"the RTSP id", 10, device(), -1},
                 {"another id of another size", 3, device(), -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls the slot directly, so the page itself has to turn the reply away.
        page->onUpdateConfig(c.id, c.device, c.channel, other.data());
        EXPECT_EQ(blockOf(page), loaded);
        EXPECT_EQ(field(page, "lineEditIP")->text(), shownIp);
        // A foreign reply must not make the page forget its block either, or the next Apply would
        // be refused as not read.
        EXPECT_TRUE(page->blockLoaded());
    }
}

TEST_F(TcpIpRtsp, AnOnvifPortNotOfferedIsNeitherShownNorWrittenAndTheMacStaysInItsField)
{
    // Put before the window opens, because the page learns from its first read whether the port is
    // offered.
    put(QStringLiteral("onvifOffered 0"));
    put(QStringLiteral("onvifPort 8899"));
    CNetworkConfig* network = openNetwork();
    CNetTCPIPConfig* page = network->tcpipPage();
    ASSERT_TRUE(waitLoaded(page));
    EXPECT_FALSE(field(page, "lineEditOnvifPort")->isVisible());
    EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("labelOnvifPort"))->isVisible());
    // Places a different port in the hidden field. If the page saved the field regardless, the
    // device would hold 8123 instead of the 8899 checked below.
    field(page, "lineEditOnvifPort")->setText(QStringLiteral("8123"));
    ASSERT_TRUE(applyWrites(network, kNetwork));
    EXPECT_EQ(object(kNetwork, -1).value(QStringLiteral("onvifPort")).toInt(), 8899);

    // A MAC text that fills its 35 bytes, the DHCP flag right behind it.
    QByteArray block = blockOf(page);
    // The text takes bytes 113 to 147 and leaves no room for a terminating zero. With byte 148 set
    // to 1, reading on to the next zero would pick up the flag as a 36th character.
    block.replace(113, 35, QByteArray(35, 'm'));
    block[148] = 1;
    answerWith(page, kNetwork, block);
    // Exactly 35 characters: the read has to stop at the field's width, not at a zero byte.
    EXPECT_EQ(field(page, "lineEditMAC")->text(), QString(35, QLatin1Char('m')));
    EXPECT_TRUE(field(page, "lineEditMAC")->isReadOnly());
}
