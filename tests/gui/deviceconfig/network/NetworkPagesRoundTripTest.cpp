// The network tabs against the simulated device: a block sent back unedited is the block the
// device sent, byte for byte, and one typed field reaches its own key and nothing else.
#include "NetworkFixture.h"

#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/network/CNetDASConfig.h"
#include "deviceconfig/network/CNetDDNSConfig.h"
#include "deviceconfig/network/CNetEmailConfig.h"
#include "deviceconfig/network/CNetFTPConfig.h"
#include "deviceconfig/network/CNetPPOEConfig.h"
#include "deviceconfig/network/CNetRTSPConfig.h"
#include "deviceconfig/network/CNetTCPIPConfig.h"
#include "deviceconfig/network/CNetZeltCloudConfig.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>

namespace {

// The variable exists for its initializer, which registers the environment during static
// initialization, before the tests run. GoogleTest owns the object from then on, so nothing here
// may delete it.
[[maybe_unused]] const auto* const g_networkPagesRoundTripEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// One row describes one tab: the puts shape the device before the tab loads, edit changes a single
// widget on the loaded tab, and changed names the key expected to differ afterwards. Keys are
// looked up as one flat string, dots included, as in entries.1.domain.
struct TabCase {
    const char* name;
    int id;
    std::function<QWidget*(CNetworkConfig*)> page;
    QStringList puts; // on the object the page edits, after the random fill
    int listCommand;  // a second object the block is made of (DDNS's service list), or 0
    QStringList listPuts;
    std::function<void(QWidget*)> edit;
    const char* changed; // the one key the edit changes
};

// Searches the page's whole widget tree by object name and returns null when nothing matches.
QLineEdit* edit(QWidget* page, const char* name)
{
    return page->findChild<QLineEdit*>(QString::fromLatin1(name));
}

// A port none of the block's other ports has, nor one the device keeps.
QString freePort(const CConfigPageBase* page, int own)
{
    // CBlockFields takes a writable pointer, hence the cast; the block is only read here.
    const CBlockFields fields(const_cast<char*>(page->block()), page->blockSize());
    const QList<int> taken{fields.int32(CFG_OFFSET(NetCommon, tcpPort)), fields.int32(CFG_OFFSET(NetCommon, httpPort)),
                           fields.int32(CFG_OFFSET(NetCommon, rtspPort)),
                           fields.int32(CFG_OFFSET(NetCommon, onvifPort))};
    // Counts up from 8080 until a number is free. With 8080 and 8081 in the block and 8082 as own,
    // the result is 8083. At most five numbers are excluded, so the loop ends by 8085, far below
    // the ports the device reserves.
    for (int port = 8080;; ++port)
        if (!taken.contains(port) && port != own)
            return QString::number(port);
}

// Adds two letters to whatever the random fill left, so the new text differs from the old one. A
// failed ASSERT leaves only this function; the calling test carries on.
void appendText(QWidget* page, const char* name)
{
    QLineEdit* field = edit(page, name);
    ASSERT_NE(field, nullptr) << name;
    ASSERT_TRUE(field->isEnabled()) << name;
    field->setFocus();
    // Moves the cursor behind the text and drops a selection, which the typed keys would otherwise
    // replace.
    field->end(false);
    QTest::keyClicks(field, QStringLiteral("Zq"));
}

// The table is built on the first call and shared afterwards. Each edit must really change its
// value, since the test demands that the named key differs.
const std::vector<TabCase>& cases()
{
    static const std::vector<TabCase> all{
        // clang-format off
        {"TCP/IP: HTTP port", 2, [](CNetworkConfig* n) { return static_cast<QWidget*>(n->tcpipPage()); }, {}, 0, {},
         [](QWidget* page) {
             // The port now shown is passed as own, so the typed one is certain to be a change. It
             // must also miss the block's other ports, or the save would be refused as a conflict.
             QLineEdit* http = edit(page, "lineEditHttpPort");
             NetworkFixture::retypeText(http, freePort(qobject_cast<CConfigPageBase*>(page), http->text().toInt()));
         },
         "httpPort"},
        {"RTSP: port", 10, [](CNetworkConfig* n) { return static_cast<QWidget*>(n->rtspPage()); }, {"rtspOn 1"}, 0, {},
         [](QWidget* page) {
             QLineEdit* port = edit(page, "lineEditPort");
             NetworkFixture::retypeText(port, freePort(qobject_cast<CConfigPageBase*>(page), port->text().toInt()));
         },
         "rtspPort"},
        {"PPPoE: user name", 9, [](CNetworkConfig* n) { return static_cast<QWidget*>(n->pppoePage()); }, {"enable 1"}, 0, {},
         [](QWidget* page) { appendText(page, "lineEditUserName"); }, "userName"},
        {"Cloud: MTU", 4, [](CNetworkConfig* n) { return static_cast<QWidget*>(n->cloudPage()); }, {"enable 1"}, 0, {},
         [](QWidget* page) {
             QLineEdit* mtu = edit(page, "lineEditMTU");
             // Stays within 0 to 1499 and differs from each valid start: 1400 becomes 1401, 1499
             // becomes 0 and 1500 becomes 1.
             NetworkFixture::retypeText(mtu, QString::number((mtu->text().toInt() + 1) % 1500));
         },
         "mtu"},
        {"DAS: server", 3, [](CNetworkConfig* n) { return static_cast<QWidget*>(n->dasPage()); }, {"enable 1"}, 0, {},
         [](QWidget* page) { appendText(page, "lineEditServerAddr"); }, "serverAddress"},
        {"e-mail: subject", 5, [](CNetworkConfig* n) { return static_cast<QWidget*>(n->emailPage()); }, {"enable 1"}, 0, {},
         [](QWidget* page) { appendText(page, "lineEditSubject"); }, "subject"},
        {"FTP: remote path", 7, [](CNetworkConfig* n) { return static_cast<QWidget*>(n->ftpPage()); }, {"enable 1"}, 0, {},
         [](QWidget* page) { appendText(page, "lineEditRemotePath"); }, "remotePath"},
        {"DDNS: the domain of service 2", 8, [](CNetworkConfig* n) { return static_cast<QWidget*>(n->ddnsPage()); },
         {"entries.1.enable 1"}, 21001, {"count 3"},
         [](QWidget* page) {
             // Index 1 is the second service, matching entries.1 in the put and in the changed
             // key. It is chosen before typing so that the text lands in that entry; the count of
             // 3 makes sure the entry exists.
             page->findChild<QComboBox*>(QStringLiteral("comboBoxDDNSType"))->setCurrentIndex(1);
             appendText(page, "lineEditDomain");
         },
         "entries.1.domain"},
        // clang-format on
    };
    return all;
}

class NetworkPagesRoundTrip : public NetworkFixture
{
};

} // namespace

// Runs the eight tabs with three seeds each, 24 rounds in all. Every round applies twice on the
// same open tab, first unedited and then with one edit, so the second save starts from what the
// first one left.
TEST_F(NetworkPagesRoundTrip, AnUneditedApplySendsTheBlockBackUnchangedAndAnEditOnlyItsField)
{
    for (const TabCase& c : cases()) {
        for (int seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            const int command = commandOf(c.id);
            // Clears what the previous round stored, so each seed starts from the same device
            // state.
            ASSERT_EQ(sim().Control(QStringLiteral("config reset")), "ok");
            ASSERT_EQ(sim().Control(QStringLiteral("config random %1 -1 %2").arg(command).arg(seed)), "ok");
            // The puts follow the random fill because they override it; in the other order the
            // fill could switch the service off again and close the field to be edited.
            for (const QString& put : c.puts)
                ASSERT_EQ(sim().Control(QStringLiteral("config put %1 -1 %2").arg(command).arg(put)), "ok");
            if (c.listCommand) {
                ASSERT_EQ(sim().Control(QStringLiteral("config random %1 -1 %2").arg(c.listCommand).arg(seed)), "ok");
                for (const QString& put : c.listPuts)
                    ASSERT_EQ(sim().Control(QStringLiteral("config put %1 -1 %2").arg(c.listCommand).arg(put)), "ok");
            }
            // Read before the window opens, so it is the device's state untouched by the page.
            const QString before = get(command, -1);
            CNetworkConfig* network = openNetwork();
            ASSERT_NE(network, nullptr);
            ASSERT_TRUE(waitUntil([&] { return network->tabs()->count() == 8; }, kBudgetMs));
            QWidget* tab = c.page(network);
            ASSERT_TRUE(showTab(network, tab));
            auto* page = qobject_cast<CConfigPageBase*>(tab);
            // The block as the page holds it after loading, taken before the first Apply; the
            // emitted bytes are held against it.
            const QByteArray received = blockOf(page);
            QByteArray emitted;
            const QMetaObject::Connection spy =
                QObject::connect(page, &CConfigPageBase::saveConfig,
                                 [&](int, char* data, int size) { emitted = QByteArray(data, size); });

            // RTSP's saves reach the device as its own service.
            const int written = writes(c.id == 10 ? 20019 : command);
            QTest::mouseClick(applyOf(network), Qt::LeftButton);
            // The write count was taken once, before the first click, so this wait is for one more
            // write and the wait after the edit is for two.
            ASSERT_TRUE(waitWrites(c.id == 10 ? 20019 : command, written + 1)) << toast().toStdString();
            // Both ends are compared: the emitted bytes catch a change in a spot that no key
            // describes, and the device's own answer shows what the write did there.
            EXPECT_EQ(emitted, received);
            EXPECT_EQ(get(command, -1), before);

            c.edit(tab);
            QTest::mouseClick(applyOf(network), Qt::LeftButton);
            ASSERT_TRUE(waitWrites(c.id == 10 ? 20019 : command, written + 2)) << toast().toStdString();
            // The lambda refers to emitted, which ends with this round, while the page can live
            // on.
            QObject::disconnect(spy);
            const QJsonObject old = QJsonDocument::fromJson(before.toUtf8()).object();
            const QJsonObject now = object(command, -1);
            // With equal key sets, walking the old keys below covers the new object too; a key
            // that was added or lost fails here.
            EXPECT_EQ(now.keys(), old.keys());
            EXPECT_NE(now.value(QLatin1String(c.changed)), old.value(QLatin1String(c.changed)));
            for (const QString& key : old.keys()) {
                if (key != QLatin1String(c.changed)) {
                    EXPECT_EQ(now.value(key), old.value(key)) << key.toStdString();
                }
            }
            // Leaves the window so that the next round opens it anew and reads the values that
            // round has prepared.
            m_window->onReturnMainPanel();
        }
    }
}
