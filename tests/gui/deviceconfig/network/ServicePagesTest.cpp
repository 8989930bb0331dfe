// The PPPoE, cloud, DAS and FTP tabs: what their switches enable, which numbers they refuse, and
// PPPoE's address.
#include "NetworkFixture.h"

#include "deviceconfig/network/CNetDASConfig.h"
#include "deviceconfig/network/CNetFTPConfig.h"
#include "deviceconfig/network/CNetPPOEConfig.h"
#include "deviceconfig/network/CNetZeltCloudConfig.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// Registration is a side effect of initializing this global, which puts it ahead of the test run;
// GoogleTest deletes the environment itself.
[[maybe_unused]] const auto* const g_servicePagesEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

class ServicePages : public NetworkFixture
{
protected:
    // Gives null when the name or the widget type does not match. Names must be spelled as the
    // page spells them, such as checkBoxEnabe on the cloud tab.
    template <typename T>
    static T* child(QWidget* page, const char* name)
    {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(ServicePages, PppoeRefusesAnAddressThatIsNeitherEmptyNorFourOctets)
{
    // Both values are put before the window opens, so the tab's first read already shows them.
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20006 -1 enable 1")), "ok");
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20006 -1 ipAddress 10.0.0.9")), "ok");
    CNetworkConfig* network = openNetwork();
    CNetPPOEConfig* page = network->pppoePage();
    ASSERT_TRUE(showTab(network, page));
    auto* ip = child<QLineEdit>(page, "lineEditIP");
    EXPECT_EQ(ip->text(), QStringLiteral("10.0.0.9"));
    const struct {
        const char* typed;
        bool sent;
        const char* stored;
    } cases[] = {{"10.0.1", false, "10.0.0.9"}, {"", true, "0.0.0.0"}, {"172.16.0.200", true, "172.16.0.200"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        retypeText(ip, QString::fromLatin1(c.typed));
        EXPECT_EQ(applyWrites(network, 20006), c.sent);
        // The message is checked only on a refusal, because a save that goes out shows its own
        // result.
        if (!c.sent) {
            EXPECT_EQ(toast(), QStringLiteral("IP address error"));
        }
        EXPECT_EQ(object(20006, -1).value(QStringLiteral("ipAddress")).toString(), QString::fromLatin1(c.stored));
    }
    // Switching PPPoE off and on leaves the address closed while the account follows.
    auto* enable = child<QCheckBox>(page, "checkBoxEnable");
    // The service was loaded switched on, so the first click turns it off and the second turns it
    // on again.
    QTest::mouseClick(enable, Qt::LeftButton);
    QTest::mouseClick(enable, Qt::LeftButton);
    EXPECT_TRUE(child<QLineEdit>(page, "lineEditUserName")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(page, "lineEditPassword")->isEnabled());
    EXPECT_FALSE(ip->isEnabled());
}

// An enabled service needs its numbers: an emptied one is refused with the field's name and
// nothing is sent; a switched-off service keeps the stored number for an emptied field.
TEST_F(ServicePages, EmptyOrOutOfRangeNumbersAreRefusedNamingTheField)
{
    // The window may open before the values are put because these tabs are not shown yet: a tab
    // reads the device when it is shown, and showTab comes later.
    CNetworkConfig* network = openNetwork();
    // The services are switched on because the number checks apply to an enabled one; the last
    // part of this test covers the switched-off case.
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20025 -1 enable 1")), "ok");
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20025 -1 mtu 1400")), "ok");
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20022 -1 enable 1")), "ok");
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20022 -1 serverPort 9000")), "ok");
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20012 -1 enable 1")), "ok");
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20012 -1 port 2121")), "ok");
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20012 -1 maxFileLength 64")), "ok");
    // The stored column is both the value expected on the device after the row and the text put
    // back into the field. The cloud rows try both sides of the limit, 1501 refused and 1500
    // accepted, and the accepted row comes last because it changes what the device holds.
    const struct {
        const char* name;
        int command;
        const char* edit;
        const char* typed;
        const char* refusal; // empty: the save goes through
        const char* key;
        int stored;
    } cases[] = {
        {"cloud MTU emptied", 20025, "lineEditMTU", "", "MTU must not be empty", "mtu", 1400},
        {"cloud MTU above the device's 1500", 20025, "lineEditMTU", "1501", "MTU must be a number from 0 to 1500",
         "mtu", 1400},
        {"cloud MTU 1500", 20025, "lineEditMTU", "1500", "", "mtu", 1500},
        {"DAS port emptied", 20022, "lineEditServerPort", "", "Server Port must not be empty", "serverPort", 9000},
        {"FTP port emptied", 20012, "lineEditServerPort", "", "Server Port must not be empty", "port", 2121},
        {"FTP file length emptied", 20012, "lineEditMaxFileLen", "", "Max File Len must not be empty", "maxFileLength",
         64},
        {"FTP file length above the device's 10000", 20012, "lineEditMaxFileLen", "20000",
         "Max File Len must be a number from 0 to 10000", "maxFileLength", 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every command other than 20025 and 20022 falls through to the FTP tab, so a row for a
        // further service needs its own branch here.
        CConfigPageBase* page = c.command == 20025 ? static_cast<CConfigPageBase*>(network->cloudPage())
            : c.command == 20022                   ? static_cast<CConfigPageBase*>(network->dasPage())
                                                   : static_cast<CConfigPageBase*>(network->ftpPage());
        ASSERT_TRUE(showTab(network, page));
        auto* edit = child<QLineEdit>(page, c.edit);
        // A typed value above the range may be stopped by the field itself; set it whole.
        edit->setText(QString::fromLatin1(c.typed));
        // Taken before Apply, so that a refusal can be shown to have added no write at all.
        const int before = writes(c.command);
        const bool sent = applyWrites(network, c.command);
        // An empty refusal text stands for a row that must be sent; the toast is printed to show
        // why the outcome differs.
        EXPECT_EQ(sent, QByteArray(c.refusal).isEmpty()) << toast().toStdString();
        if (!sent) {
            EXPECT_EQ(toast(), QString::fromLatin1(c.refusal));
            EXPECT_EQ(writes(c.command), before);
        }
        EXPECT_EQ(object(c.command, -1).value(QString::fromLatin1(c.key)).toInt(), c.stored);
        // Puts a valid number back for the next row. The two FTP fields share a tab: a port left
        // empty would still be refused under its own name when the file length row is tried.
        edit->setText(QString::number(c.stored));
    }

    // Switched off, an emptied number keeps what the device holds.
    CNetZeltCloudConfig* cloud = network->cloudPage();
    ASSERT_TRUE(showTab(network, cloud));
    auto* mtu = child<QLineEdit>(cloud, "lineEditMTU");
    // Emptied while the service is still on, since switching it off closes the field to typing.
    retypeText(mtu, QString());
    QTest::mouseClick(child<QCheckBox>(cloud, "checkBoxEnabe"), Qt::LeftButton);
    EXPECT_FALSE(mtu->isEnabled());
    ASSERT_TRUE(applyWrites(network, 20025));
    // The expected 1500 comes from the accepted row of the table above, not from the 1400 put at
    // the start.
    EXPECT_EQ(object(20025, -1).value(QStringLiteral("mtu")).toInt(), 1500);
    EXPECT_EQ(object(20025, -1).value(QStringLiteral("enable")).toInt(), 0);
}

// Clearing a port to type a new one leaves it empty: the digits typed next are the port.
TEST_F(ServicePages, AClearedPortTakesTheNumberTypedNext)
{
    // The stored port has two digits, which is why two Backspaces empty the field.
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20012 -1 enable 1")), "ok");
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20012 -1 port 21")), "ok");
    CNetworkConfig* network = openNetwork();
    CNetFTPConfig* ftp = network->ftpPage();
    ASSERT_TRUE(showTab(network, ftp));
    auto* port = child<QLineEdit>(ftp, "lineEditServerPort");
    port->setFocus();
    port->end(false);
    QTest::keyClick(port, Qt::Key_Backspace);
    QTest::keyClick(port, Qt::Key_Backspace);
    // The field must stay empty instead of being corrected at once. If a 1 were filled in here,
    // typing 15490 behind it would make 115490.
    EXPECT_EQ(port->text(), QString());
    QTest::keyClicks(port, QStringLiteral("15490"));
    EXPECT_EQ(port->text(), QStringLiteral("15490"));
    ASSERT_TRUE(applyWrites(network, 20012));
    EXPECT_EQ(object(20012, -1).value(QStringLiteral("port")).toInt(), 15490);

    // The anonymous box closes the account; loaded with the service on, it is open.
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20012 -1 anonymous 1")), "ok");
    // Going to another tab and back makes the FTP tab read the device again, so it loads the
    // anonymous setting just put.
    ASSERT_TRUE(showTab(network, network->dasPage()));
    ASSERT_TRUE(showTab(network, ftp));
    auto* user = child<QLineEdit>(ftp, "lineEditUserName");
    // The account is open although the device holds anonymous 1: loading follows the service
    // switch, not this box.
    EXPECT_TRUE(user->isEnabled());
    auto* anonymous = child<QCheckBox>(ftp, "checkBoxAnonymous");
    // Two clicks bring the box back to its loaded state, ticked, but the account is now closed.
    // The difference from the check above comes from the clicking alone.
    QTest::mouseClick(anonymous, Qt::LeftButton);
    QTest::mouseClick(anonymous, Qt::LeftButton);
    EXPECT_FALSE(user->isEnabled());
}
