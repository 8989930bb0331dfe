// The PPPoE, cloud, DAS and FTP tabs: what their switches enable, what empty fields save, and
// PPPoE's address.
#include "NetworkFixture.h"

#include "deviceconfig/network/CNetDASConfig.h"
#include "deviceconfig/network/CNetFTPConfig.h"
#include "deviceconfig/network/CNetPPOEConfig.h"
#include "deviceconfig/network/CNetZeltCloudConfig.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

[[maybe_unused]] const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

class ServicePages : public NetworkFixture
{
protected:
    template <typename T>
    static T* child(QWidget* page, const char* name)
    {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(ServicePages, PppoeRefusesAnAddressThatIsNeitherEmptyNorFourOctets)
{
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
        if (!c.sent) {
            EXPECT_EQ(toast(), QStringLiteral("IP address error"));
        }
        EXPECT_EQ(object(20006, -1).value(QStringLiteral("ipAddress")).toString(), QString::fromLatin1(c.stored));
    }
    // Switching PPPoE off and on leaves the address closed while the account follows.
    auto* enable = child<QCheckBox>(page, "checkBoxEnable");
    QTest::mouseClick(enable, Qt::LeftButton);
    QTest::mouseClick(enable, Qt::LeftButton);
    EXPECT_TRUE(child<QLineEdit>(page, "lineEditUserName")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(page, "lineEditPassword")->isEnabled());
    EXPECT_FALSE(ip->isEnabled());
}

TEST_F(ServicePages, SwitchedOffServicesKeepTheirFieldsAndEmptyNumbersSaveZero)
{
    CNetworkConfig* network = openNetwork();
    // Cloud: the MTU field follows the switch, and is saved either way.
    CNetZeltCloudConfig* cloud = network->cloudPage();
    ASSERT_TRUE(showTab(network, cloud));
    auto* mtu = child<QLineEdit>(cloud, "lineEditMTU");
    auto* cloudOn = child<QCheckBox>(cloud, "checkBoxEnabe");
    ASSERT_TRUE(cloudOn->isChecked());
    retypeText(mtu, QString());
    QTest::mouseClick(cloudOn, Qt::LeftButton);
    EXPECT_FALSE(mtu->isEnabled());
    ASSERT_TRUE(applyWrites(network, 20025));
    EXPECT_EQ(object(20025, -1).value(QStringLiteral("mtu")).toInt(), 0);
    EXPECT_EQ(object(20025, -1).value(QStringLiteral("enable")).toInt(), 0);

    // DAS: an emptied port saves 0.
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20022 -1 enable 1")), "ok");
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20022 -1 serverPort 9000")), "ok");
    CNetDASConfig* das = network->dasPage();
    ASSERT_TRUE(showTab(network, das));
    retypeText(child<QLineEdit>(das, "lineEditServerPort"), QString());
    ASSERT_TRUE(applyWrites(network, 20022));
    EXPECT_EQ(object(20022, -1).value(QStringLiteral("serverPort")).toInt(), 0);

    // FTP: an emptied port shows and saves 1, an emptied file length saves 0; the anonymous box
    // closes the account, the switch closes everything.
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20012 -1 enable 1")), "ok");
    ASSERT_EQ(sim().Control(QStringLiteral("config put 20012 -1 anonymous 1")), "ok");
    CNetFTPConfig* ftp = network->ftpPage();
    ASSERT_TRUE(showTab(network, ftp));
    auto* user = child<QLineEdit>(ftp, "lineEditUserName");
    // Loaded with the service on, the account is open even with anonymous login.
    EXPECT_TRUE(user->isEnabled());
    auto* anonymous = child<QCheckBox>(ftp, "checkBoxAnonymous");
    QTest::mouseClick(anonymous, Qt::LeftButton);
    QTest::mouseClick(anonymous, Qt::LeftButton);
    EXPECT_FALSE(user->isEnabled());
    auto* port = child<QLineEdit>(ftp, "lineEditServerPort");
    retypeText(port, QString());
    EXPECT_EQ(port->text(), QStringLiteral("1"));
    retypeText(child<QLineEdit>(ftp, "lineEditMaxFileLen"), QString());
    QTest::mouseClick(child<QCheckBox>(ftp, "checkBoxEnable"), Qt::LeftButton);
    EXPECT_FALSE(port->isEnabled());
    ASSERT_TRUE(applyWrites(network, 20012));
    const QJsonObject saved = object(20012, -1);
    EXPECT_EQ(saved.value(QStringLiteral("port")).toInt(), 1);
    EXPECT_EQ(saved.value(QStringLiteral("maxFileLength")).toInt(), 0);
    EXPECT_EQ(saved.value(QStringLiteral("enable")).toInt(), 0);
}
