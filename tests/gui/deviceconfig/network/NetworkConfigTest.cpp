// The "Network" container: which tabs a device gets, what Apply and OK save, the pages placed
// on it and the relays it carries.
#include "NetworkFixture.h"

#include "deviceconfig/network/CNetTCPIPConfig.h"

#include <QSignalSpy>

namespace {

[[maybe_unused]] const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// A page of the kind placed on the container: it searches for access points and clears a
// counter through the container's relays.
class CPlacedPage : public CConfigPageBase
{
    Q_OBJECT
public:
    using CConfigPageBase::CConfigPageBase;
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
};

} // namespace

TEST_F(NetworkConfig, APlacedPageStaysAfterTheOwnTabsAndGetsItsRoads)
{
    CNetworkConfig* network = openNetwork();
    ASSERT_NE(network, nullptr);
    auto* placed = new CPlacedPage;
    network->placePage(placed, QStringLiteral("Placed"));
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

    QSignalSpy searches(network, &CNetworkConfig::emitSearchWifiDevices);
    QSignalSpy clears(network, &CNetworkConfig::emitclearPhoneInfoNum);
    // The search reply is written into the buffer later: it lives as long as the program.
    static char reply[4484];
    char counter[4] = {};
    const int cleared = writes(21005);
    emit placed->emitSearchWifiDevices(reply);
    emit placed->emitclearPhoneInfoNum(23, counter, 4);
    EXPECT_EQ(searches.size(), 1);
    EXPECT_EQ(clears.size(), 1);
    // Both go on to the device, and their answers come back to the page.
    EXPECT_TRUE(waitUntil([&] { return placed->searchResults == 1 && placed->clearResults == 1; }, kBudgetMs));
    EXPECT_EQ(writes(21005), cleared + 1);
}

#include "NetworkConfigTest.moc"
