// What the placed network-service pages check and take over: IPv6 address, gateway and prefix,
// the IP filter's two lists, the Wi-Fi search and its take-over, the PMS counter clear, the two
// VPN forms, UPnP's ports and NTP's host names.
#include "NetServiceFixture.h"
#include "CFacadeSpy.h"

#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/network/CNetIPFiliter.h"
#include "deviceconfig/network/CNetIpv6Config.h"
#include "deviceconfig/network/CNetNTPConfig.h"
#include "deviceconfig/network/CNetPMSConfig.h"
#include "deviceconfig/network/CNetUPNPConfig.h"
#include "deviceconfig/network/CNetVPNConfig.h"
#include "deviceconfig/network/CNetWifiConfig.h"

#include <QHostAddress>
#include <QtEndian>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>

namespace {

[[maybe_unused]] const auto* const g_netServiceBehaviourEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class NetServiceBehaviour : public NetServiceFixture
{
};

// An address as a list slot holds it: the first octet at the lowest byte of a little-endian word.
QString slotWord(const char* dotted)
{
    const quint32 host = QHostAddress(QString::fromLatin1(dotted)).toIPv4Address();
    return QString::number(qFromBigEndian(host));
}

// Reads the addresses from column 1, top to bottom; column 0 carries the check marks used for
// deleting. The result follows the list currently shown, so callers choose the list first.
QStringList tableAddresses(QWidget* page)
{
    auto* model = qobject_cast<QStandardItemModel*>(child<QTableView>(page, "tableViewIPAddressList")->model());
    QStringList all;
    for (int row = 0; row < model->rowCount(); ++row)
        all << model->item(row, 1)->text();
    return all;
}

} // namespace

// Each case reloads the page, types all three fields and saves. A good case must reach the device
// as typed; a refused one must leave both the device and the page's own block alone.
TEST_F(NetServiceBehaviour, Ipv6ChecksAddressGatewayAndPrefix)
{
    const int command = serviceCommand(32);
    // The prefix may only cover bits that address and gateway share. ::10 and ::1 first differ at
    // bit 124, so 123 passes and 124 fails. 8001: and ::1 differ in the very first bit, so only 0
    // passes, and 128 needs both to be equal. 129 and -1 are out of range. The refused addresses
    // have a second "::", a group of five digits (twice, once made of leading zeros) and a
    // trailing space; the refused gateway has three colons in a row.
    const struct {
        const char* address;
        const char* gateway;
        const char* prefix;
        const char* refusal; // null: saved
    } cases[] = {
        {"2001:db8::10", "2001:db8::1", "64", nullptr},
        {"2001:db8::10", "2001:db8::1", "123", nullptr},
        {"2001:db8::10", "2001:db8::1", "124", "Set prefix error"},
        {"2001:db8::10", "2001:db8::10", "128", nullptr},
        {"8001:db8::10", "::1", "1", "Set prefix error"},
        {"8001:db8::10", "::1", "0", nullptr},
        {"2001:db8::10", "2001:db8::10", "129", "Set prefix error"},
        {"2001:db8::10", "2001:db8::10", "-1", "Set prefix error"},
        {"2001::db8::10", "2001:db8::1", "64", "IPv6 invalid"},
        {"2001:db8:12345::10", "2001:db8::1", "64", "IPv6 invalid"},
        {"2001:db8::10 ", "2001:db8::1", "64", "IPv6 invalid"},
        {"2001:0db8:0000:0000:0000:0000:0000:00010", "2001:db8::1", "64", "IPv6 invalid"},
        {"2001:db8::10", "2001:db8:::1", "64", "Gateway invalid"},
    };
    const QString longText = QString(2000, QLatin1Char('1'));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + c.gateway + " /" + c.prefix);
        auto* page = showPage<CNetIpv6Config>(QStringLiteral("IPv6"));
        retypeText(child<QLineEdit>(page, "lineEditIpv6Address"), QString::fromLatin1(c.address));
        retypeText(child<QLineEdit>(page, "lineEditDefaultGateWay"), QString::fromLatin1(c.gateway));
        retypeText(child<QLineEdit>(page, "lineEditEffctive"), QString::fromLatin1(c.prefix));
        // A copy of the bytes, not a view, so that a refused save which had already changed part
        // of the block would be noticed.
        const QByteArray before(page->block(), page->blockSize());
        const int written = writes(command);
        if (!c.refusal) {
            ASSERT_TRUE(applyAndWait(command)) << toast().toStdString();
            EXPECT_EQ(key(command, "address"), QString::fromLatin1(c.address));
            EXPECT_EQ(key(command, "prefixLength"), QString::fromLatin1(c.prefix));
        } else {
            // Nothing should be written here, so there is no write to wait for.
            apply();
            EXPECT_EQ(toast(), QString::fromLatin1(c.refusal));
            EXPECT_EQ(writes(command), written);
            EXPECT_EQ(QByteArray(page->block(), page->blockSize()), before);
        }
    }
    // Texts far past the field are no address either.
    auto* page = showPage<CNetIpv6Config>(QStringLiteral("IPv6"));
    child<QLineEdit>(page, "lineEditIpv6Address")->setText(longText);
    apply();
    EXPECT_EQ(toast(), QStringLiteral("IPv6 invalid"));
}

// Runs through one session: load, refused adds, a good add, a delete and a save. It then fills a
// list to its limit.
TEST_F(NetServiceBehaviour, TheIpFilterEditsBothListsOnAWorkingCopy)
{
    const int command = serviceCommand(11);
    ASSERT_TRUE(put(command, "enable", "1"));
    ASSERT_TRUE(put(command, "blackList.0", slotWord("10.0.0.1")));
    ASSERT_TRUE(put(command, "blackList.2", slotWord("10.0.0.3"))); // a gap at slot 1
    ASSERT_TRUE(put(command, "whiteList.5", slotWord("172.16.5.9")));
    auto* page = showPage<CNetIPFiliter>(QStringLiteral("IP Filter"));
    // The empty slot 1 is left out of the table, so rows and slots do not have the same numbers.
    EXPECT_EQ(tableAddresses(page), (QStringList{"10.0.0.1", "10.0.0.3"}));
    auto* field = child<QLineEdit>(page, "lineEditIPAddress");
    auto* add = child<QToolButton>(page, "toolButtonAddIPAddress");
    auto* lists = child<QComboBox>(page, "comboBoxRestrictType");

    // Stays empty on a machine with no IPv4 address besides loopback. With several addresses the
    // last one found is used.
    QString ownAddress;
    for (const QHostAddress& own : QNetworkInterface::allAddresses())
        if (own.protocol() == QAbstractSocket::IPv4Protocol && !own.isLoopback())
            ownAddress = own.toString();
    struct AddCase {
        QString text;
        const char* toast;
    };
    std::vector<AddCase> cases{
        {QString(), "Please input IpAdress"},
        {"127.0.0.1", "IP is HostIP!"},
        {"10.0.0.3", "IP is existed in BannedList !"},
        {"172.16.5.9", "IP is existed in TrustList !"},
        {"0.0.0.0", "Invalid IP address!"},
        {"10.1.2", "Invalid IP address!"},
    };
    // The machine's own address is only known at run time, and the case is left out when there is
    // none.
    if (!ownAddress.isEmpty())
        cases.push_back({ownAddress, "IP is HostIP!"});
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        retypeText(field, c.text);
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_EQ(toast(), QString::fromLatin1(c.toast));
        // A refused add leaves the two loaded rows as they were.
        EXPECT_EQ(tableAddresses(page).size(), 2);
    }
    // No row is checked at this point, so there is nothing to delete.
    QTest::mouseClick(child<QToolButton>(page, "toolButtonDeleteIPaddress"), Qt::LeftButton);
    EXPECT_EQ(toast(), QStringLiteral("Please select one item!"));

    // An add packs the list; a switch to the other list and back keeps it.
    retypeText(field, "10.0.0.9");
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(tableAddresses(page), (QStringList{"10.0.0.1", "10.0.0.3", "10.0.0.9"}));
    lists->setCurrentIndex(1);
    EXPECT_EQ(tableAddresses(page), (QStringList{"172.16.5.9"}));
    lists->setCurrentIndex(0);
    EXPECT_EQ(tableAddresses(page).size(), 3);
    // The first row marked and deleted.
    auto* model = qobject_cast<QStandardItemModel*>(child<QTableView>(page, "tableViewIPAddressList")->model());
    // Deleting goes by the check mark in column 0, not by the row selection.
    model->item(0, 0)->setCheckState(Qt::Checked);
    QTest::mouseClick(child<QToolButton>(page, "toolButtonDeleteIPaddress"), Qt::LeftButton);
    EXPECT_EQ(tableAddresses(page), (QStringList{"10.0.0.3", "10.0.0.9"}));
    // The filter was loaded as enabled, so this click switches it off and locks the choice of
    // list. The edits made before are still saved.
    child<QCheckBox>(page, "checkBoxEnableIPFiliter")->click();
    EXPECT_FALSE(lists->isEnabled());
    ASSERT_TRUE(applyAndWait(command));
    const QJsonObject now = object(command, -1);
    EXPECT_EQ(now.value("enable").toInt(), 0);
    EXPECT_EQ(now.value("blackList.0").toVariant().toString(), slotWord("10.0.0.3"));
    EXPECT_EQ(now.value("blackList.1").toVariant().toString(), slotWord("10.0.0.9"));
    EXPECT_EQ(now.value("blackList.2").toInt(), 0);
    // The white list was shown but never edited, so its address stays in slot 5 and is not moved
    // to slot 0.
    EXPECT_EQ(now.value("whiteList.5").toVariant().toString(), slotWord("172.16.5.9"));

    // The 65th address of a list is refused.
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(put(command, QStringLiteral("whiteList.%1").arg(i),
                        slotWord(qPrintable(QStringLiteral("192.168.7.%1").arg(i + 1)))));
    // The save above stored the filter as off, which would load the page with the choice of list
    // locked.
    ASSERT_TRUE(put(command, "enable", "1"));
    // The widgets fetched at the start are used again below, which relies on showPage loading the
    // same page object anew.
    page = showPage<CNetIPFiliter>(QStringLiteral("IP Filter"));
    lists->setCurrentIndex(1);
    ASSERT_EQ(tableAddresses(page).size(), 64);
    // Valid and in neither list, so the full list is the only reason left to refuse it.
    retypeText(field, "192.168.8.1");
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(toast(), QStringLiteral("The list is full!"));
    EXPECT_EQ(tableAddresses(page).size(), 64);
}

// A clicked row becomes the chosen access point, and a save takes its record along with the form.
// The second half checks what ends that choice: a new search and a load.
TEST_F(NetServiceBehaviour, WifiSearchListsAccessPointsAndAClickedRowIsTakenOver)
{
    const int command = serviceCommand(19);
    ASSERT_TRUE(put(command, "enable", "1"));
    auto* page = showPage<CNetWifiConfig>(QStringLiteral("Wi-Fi"));
    auto* table = child<QTableView>(page, "tableViewAPList");
    auto* model = qobject_cast<QStandardItemModel*>(table->model());
    QTest::mouseClick(child<QToolButton>(page, "toolButtonSearch"), Qt::LeftButton);
    // The answer arrives later, so the number of rows tells when the search is done.
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 3; }, kBudgetMs));
    EXPECT_EQ(model->item(0, 0)->text(), "SimAP-0");
    EXPECT_EQ(model->item(1, 1)->text(), "WPA2");
    QStringList levels;
    for (int row = 0; row < 3; ++row)
        levels << model->item(row, 2)->text();
    EXPECT_EQ(levels, (QStringList{"NoSignal", "VeryLow", "Low"}));

    // The second access point taken over: fixed-width fields from the record.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(1, 0)).center());
    EXPECT_EQ(child<QLineEdit>(page, "lineEditSSID")->text(), "SimAP-1");
    EXPECT_EQ(child<QComboBox>(page, "comboBoxEncrypType")->currentText(), "AES");
    QSignalSpy sent(page, &CConfigPageBase::saveConfig);
    ASSERT_TRUE(applyAndWait(command));
    // Reads the page's own block after the save, since the values taken from the record are
    // checked at their full width.
    CBlockFields block(page->block(), page->blockSize());
    // Pads a text with zero bytes to the width of its field: "SimAP-1" becomes 7 characters and 29
    // zeros for a width of 36. Comparing the whole field also catches remains of a longer earlier
    // value.
    const auto field = [](const char* text, int width) {
        QByteArray bytes(text);
        bytes.resize(width, '\0');
        return bytes;
    };
    EXPECT_EQ(block.bytes(CFG_OFFSET(Wifi, ssid), 36), field("SimAP-1", 36));
    EXPECT_EQ(block.bytes(CFG_OFFSET(Wifi, encrypType), 32), field("AES", 32));
    EXPECT_EQ(block.bytes(CFG_OFFSET(Wifi, networkType), 32), field("WPA2", 32));
    EXPECT_EQ(block.bytes(CFG_OFFSET(Wifi, authMode), 32), field("WPA2PSK", 32));
    EXPECT_EQ(block.int32(CFG_OFFSET(Wifi, keyType)), 1);
    EXPECT_EQ(key(command, "ssid"), "SimAP-1");

    // A new search drops the choice: the typed SSID is saved, not the record now at that row.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(0, 0)).center());
    // Proves that a choice exists, otherwise the check after the search would pass for nothing.
    EXPECT_FALSE(page->chosenAp().isEmpty());
    // A different number of access points is needed here: with three again, the wait below would
    // be satisfied by the old rows before the new answer arrived.
    ASSERT_EQ(sim().Control("wifi aps 5"), "ok");
    QTest::mouseClick(child<QToolButton>(page, "toolButtonSearch"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 5; }, kBudgetMs));
    EXPECT_TRUE(page->chosenAp().isEmpty());
    retypeText(child<QLineEdit>(page, "lineEditSSID"), "Typed");
    ASSERT_TRUE(applyAndWait(command));
    // The row clicked before was the first one, so a choice that survived would have saved that
    // record's SSID instead.
    EXPECT_EQ(key(command, "ssid"), "Typed");

    // A load drops it too.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(2, 0)).center());
    page = showPage<CNetWifiConfig>(QStringLiteral("Wi-Fi"));
    EXPECT_TRUE(page->chosenAp().isEmpty());

    // A list of 40 records shows the 32 the list holds; hostile levels say "NoSignal".
    QByteArray list(CGlobalLogic::kWifiListSize, '\0');
    CBlockFields records(list);
    // The count takes the first four bytes and each record 140 bytes, with the level at offset 36
    // of a record. The second level is therefore at 4 + 140 + 36 = 180. The levels 6 and -1 lie on
    // either side of the valid range.
    records.setInt32(0, 40);
    records.setInt32(4 + 36, 6);
    records.setInt32(4 + 140 + 36, -1);
    // Sent straight from the facade's signal, because the list is built by hand and no device has
    // to answer.
    emit CGlobalLogic::instance()->wifiDevicesSearched(device(), -1, list, 1);
    EXPECT_EQ(model->rowCount(), 32);
    EXPECT_EQ(model->item(0, 2)->text(), "NoSignal");
    EXPECT_EQ(model->item(1, 2)->text(), "NoSignal");
}

// Covers the key field, the gateway rule, the DHCP switch and an unfinished address. The page is
// loaded again between these parts, so each one starts from what the device holds.
TEST_F(NetServiceBehaviour, WifiKeyTypeAndGatewayChecks)
{
    const int command = serviceCommand(19);
    ASSERT_TRUE(put(command, "enable", "1"));
    ASSERT_TRUE(put(command, "encrypType", "WEP"));
    ASSERT_TRUE(put(command, "keyType", "0"));
    ASSERT_TRUE(put(command, "key", "abcde"));
    auto* page = showPage<CNetWifiConfig>(QStringLiteral("Wi-Fi"));
    auto* keyType = child<QComboBox>(page, "comboBoxKeyType");
    auto* keyEdit = child<QLineEdit>(page, "lineEditPPPoEPassWord");
    EXPECT_TRUE(keyType->isVisibleTo(page));
    EXPECT_EQ(keyType->currentText(), "Hex");
    EXPECT_EQ(keyEdit->text(), "abcde");
    // A key typed for one key type does not fit the other, so a change of type empties the field.
    keyType->setCurrentIndex(1);
    EXPECT_TRUE(keyEdit->text().isEmpty());
    keyEdit->setText("fghij");
    // Choosing the index that is already current makes QComboBox emit no change, so the key stays.
    keyType->setCurrentIndex(1);
    EXPECT_EQ(keyEdit->text(), "fghij");

    const struct {
        const char* ip;
        const char* mask;
        const char* gateway;
        bool saved;
    } cases[] = {
        {"192.168.1.10", "0.0.0.0", "10.9.9.9", true},
        {"192.168.1.10", "255.255.255.0", "192.168.1.1", true},
        {"192.168.1.10", "255.255.255.0", "192.168.2.1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gateway);
        page = showPage<CNetWifiConfig>(QStringLiteral("Wi-Fi"));
        retypeText(child<QLineEdit>(page, "lineEditIPAddress"), QString::fromLatin1(c.ip));
        retypeText(child<QLineEdit>(page, "lineEditNetMask"), QString::fromLatin1(c.mask));
        retypeText(child<QLineEdit>(page, "lineEditDefaultGateWay"), QString::fromLatin1(c.gateway));
        // Counted anew in each case, because the cases before have already written to the same
        // command.
        const int written = writes(command);
        apply();
        if (c.saved) {
            ASSERT_TRUE(waitWrites(command, written + 1)) << toast().toStdString();
            EXPECT_EQ(key(command, "gateway"), QString::fromLatin1(c.gateway));
        } else {
            EXPECT_EQ(toast(), QStringLiteral("SetGatewayFailed!"));
            EXPECT_EQ(writes(command), written);
        }
    }
    // The DHCP switch is written only where the device offers DHCP.
    for (const int offered : {1, 0}) {
        SCOPED_TRACE(offered);
        ASSERT_TRUE(put(command, "dhcpOffered", QString::number(offered)));
        // Reset in each round, so a stored "1" can only come from the save below.
        ASSERT_TRUE(put(command, "dhcpOn", "0"));
        page = showPage<CNetWifiConfig>(QStringLiteral("Wi-Fi"));
        auto* dhcp = child<QCheckBox>(page, "checkBoxEnableNetDHCP");
        EXPECT_EQ(dhcp->isVisibleTo(page), offered == 1);
        // setChecked also works on a hidden box. In the second round the box is ticked but hidden,
        // and the stored 0 must survive the save.
        dhcp->setChecked(true);
        ASSERT_TRUE(applyAndWait(command));
        EXPECT_EQ(key(command, "dhcpOn"), offered ? "1" : "0");
    }
    // A half-typed address is refused by name.
    page = showPage<CNetWifiConfig>(QStringLiteral("Wi-Fi"));
    // Three of four octets: the message has to begin with the name of the field.
    retypeText(child<QLineEdit>(page, "lineEditIPAddress"), "192.168.1");
    const int written = writes(command);
    apply();
    EXPECT_TRUE(toast().startsWith(QStringLiteral("IP"))) << toast().toStdString();
    EXPECT_EQ(writes(command), written);
}

// The page is deleted while its search is still running. The late answer then reaches a facade
// whose receiver is gone, and the test passes by getting through that moment and searching again.
TEST_F(NetServiceBehaviour, AWifiPageClosedDuringASearchIsNeverWrittenInto)
{
    auto* page = showPage<CNetWifiConfig>(QStringLiteral("Wi-Fi"));
    // Listens at the facade and not at the page, so the answer can still be counted after the page
    // is gone.
    CFacadeSpy answers(CGlobalLogic::instance(), &CGlobalLogic::wifiDevicesSearched);
    // Holds the answer back long enough for the page to be deleted first.
    ASSERT_EQ(sim().Control("slow 1500"), "ok");
    QTest::mouseClick(child<QToolButton>(page, "toolButtonSearch"), Qt::LeftButton);
    delete page;
    // The test may only go on once the late answer has really been delivered; before that nothing
    // has been shown.
    ASSERT_TRUE(waitUntil([&] { return answers.count() == 1; }, kBudgetMs));
    // Back to normal speed, so the second search fits into its time budget.
    ASSERT_EQ(sim().Control("slow 0"), "ok");
    // A new page searches as before.
    page = showPage<CNetWifiConfig>(QStringLiteral("Wi-Fi"));
    auto* model = child<QTableView>(page, "tableViewAPList")->model();
    QTest::mouseClick(child<QToolButton>(page, "toolButtonSearch"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return model->rowCount() == 3; }, kBudgetMs));
}

TEST_F(NetServiceBehaviour, PmsClearZeroesTheCounterOnlyOnSuccess)
{
    const int command = serviceCommand(22);
    ASSERT_TRUE(put(command, "maxSubscribers", "42"));
    auto* page = showPage<CNetPMSConfig>(QStringLiteral("PMS"));
    // The button is hidden on this page, which is why the slot is called directly further down.
    EXPECT_FALSE(child<QToolButton>(page, "toolButtonClear")->isVisibleTo(page));
    // Looks into the page's block without copying it, so the reads below see each change the page
    // makes. The page must stay alive for as long as this is used.
    CBlockFields block(page->block(), page->blockSize());
    ASSERT_EQ(block.int32(CFG_OFFSET(Pms, maxSubscribers)), 42);
    // A result of 0 reports a failed clear, and the counter must keep its 42.
    page->onUpdateNetPMSClearPhoneInfoNum(0);
    EXPECT_EQ(block.int32(CFG_OFFSET(Pms, maxSubscribers)), 42);
    const int cleared = writes(serviceCommand(23));
    page->onbtnClear();
    // The page zeroes its own copy only after the device has answered, so this has to be waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return block.int32(CFG_OFFSET(Pms, maxSubscribers)) == 0; }, kBudgetMs));
    EXPECT_EQ(writes(serviceCommand(23)), cleared + 1);
    // The device's stored counter is zero as well, so the page's copy and the device agree.
    EXPECT_EQ(key(command, "maxSubscribers"), "0");
    EXPECT_EQ(child<QLabel>(page, "labelMaxSub")->text(), "MaxSub 0");
}

// The byName setting decides which of two forms is shown: one with a server name, one with
// addresses. Each is loaded, edited and saved in turn, to show that the values go back to the same
// keys.
TEST_F(NetServiceBehaviour, VpnServerFormsWriteWhereTheyWereLoadedFrom)
{
    const int command = serviceCommand(31);
    ASSERT_TRUE(put(command, "enable", "1"));
    ASSERT_TRUE(put(command, "byName", "1"));
    ASSERT_TRUE(put(command, "serverName", "vpn.example.org"));
    ASSERT_TRUE(put(command, "port", "1723"));
    auto* page = showPage<CNetVPNConfig>(QStringLiteral("VPN"));
    EXPECT_FALSE(child<QLineEdit>(page, "lineEditHostIP")->isVisibleTo(page));
    EXPECT_EQ(child<QLineEdit>(page, "lineEditServerName")->text(), "vpn.example.org");
    // The port is shown but cannot be edited.
    EXPECT_FALSE(child<QLineEdit>(page, "lineEditPort")->isEnabled());
    retypeText(child<QLineEdit>(page, "lineEditServerName"), "other.example.org");
    ASSERT_TRUE(applyAndWait(command));
    EXPECT_EQ(key(command, "serverName"), "other.example.org");

    // Changed on the device and not on the page, so the other form appears with the next load.
    ASSERT_TRUE(put(command, "byName", "0"));
    ASSERT_TRUE(put(command, "serverIp", "10.0.0.1"));
    ASSERT_TRUE(put(command, "address", "10.0.0.2"));
    page = showPage<CNetVPNConfig>(QStringLiteral("VPN"));
    EXPECT_FALSE(child<QLineEdit>(page, "lineEditServerName")->isVisibleTo(page));
    EXPECT_EQ(child<QLineEdit>(page, "lineEditHostIP")->text(), "10.0.0.1");
    EXPECT_EQ(child<QLineEdit>(page, "lineEditIPAddress")->text(), "10.0.0.2");
    retypeText(child<QLineEdit>(page, "lineEditHostIP"), "10.1.2.3");
    retypeText(child<QLineEdit>(page, "lineEditIPAddress"), "10.4.5.6");
    ASSERT_TRUE(applyAndWait(command));
    EXPECT_EQ(key(command, "serverIp"), "10.1.2.3");
    EXPECT_EQ(key(command, "address"), "10.4.5.6");
    // The name saved through the first form is still there: saving the address form does not clear
    // the fields it hides.
    EXPECT_EQ(key(command, "serverName"), "other.example.org");
}

TEST_F(NetServiceBehaviour, UpnpShowsItsPortsOnlyWhileRunning)
{
    const int command = serviceCommand(18);
    ASSERT_TRUE(put(command, "httpPort", "80"));
    ASSERT_TRUE(put(command, "tcpPort", "8000"));
    ASSERT_TRUE(put(command, "mobilePort", "9000"));
    // Running comes first, then stopped. The stored ports are the same both times, so the
    // difference in what is shown comes from the status alone.
    for (const int status : {1, 0}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(put(command, "enable", "1"));
        ASSERT_TRUE(put(command, "status", QString::number(status)));
        auto* page = showPage<CNetUPNPConfig>(QStringLiteral("UPnP"));
        // While stopped, the fields show 0 although the device still holds 80, 8000 and 9000.
        const QStringList expected = status ? QStringList{"80", "8000", "9000"} : QStringList{"0", "0", "0"};
        QStringList shown;
        for (const char* name : {"lineEditHttpPort", "lineEditTcpPort", "lineEditMobilePort"}) {
            shown << child<QLineEdit>(page, name)->text();
            EXPECT_TRUE(child<QLineEdit>(page, name)->isReadOnly());
        }
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(NetServiceBehaviour, NtpKeepsAHostNameAndWritesAnEmptyServerEmpty)
{
    const int command = serviceCommand(14);
    ASSERT_TRUE(put(command, "enable", "1"));
    ASSERT_TRUE(put(command, "server", "pool.ntp.org"));
    auto* page = showPage<CNetNTPConfig>(QStringLiteral("NTP"));
    auto* server = child<QLineEdit>(page, "lineEditHostIP");
    EXPECT_EQ(server->text(), "pool.ntp.org");
    // The setting is stored as the index in the list, so index 9 is read back as "9".
    child<QComboBox>(page, "comboBoxTimeZone")->setCurrentIndex(9);
    ASSERT_TRUE(applyAndWait(command));
    // The server was not touched, and a host name that is no IP address must come through the save
    // unchanged.
    EXPECT_EQ(key(command, "server"), "pool.ntp.org");
    EXPECT_EQ(key(command, "timeZone"), "9");

    ASSERT_TRUE(put(command, "server", "10.0.0.1"));
    page = showPage<CNetNTPConfig>(QStringLiteral("NTP"));
    EXPECT_EQ(server->text(), "10.0.0.1");
    // An empty server is a valid setting here: it is written as an empty text, and the old address
    // does not stay behind.
    retypeText(server, QString());
    ASSERT_TRUE(applyAndWait(command));
    EXPECT_EQ(key(command, "server"), "");
    // Host names are accepted, but an unfinished dotted address is not taken for one. It is
    // refused, and the message names the address field.
    retypeText(server, "10.0.0");
    const int written = writes(command);
    apply();
    EXPECT_TRUE(toast().contains(QStringLiteral("Address"))) << toast().toStdString();
    EXPECT_EQ(writes(command), written);
}
