// The placed network-service pages against the simulated device: an unedited Apply sends the
// block back byte for byte and one edit reaches its own key only; slot lists; texts that do
// not fit are refused naming their field; combo values no item stands for are kept.
#include "NetServiceFixture.h"

#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/network/CNet3GConfig.h"
#include "deviceconfig/network/CNetARSPConfig.h"
#include "deviceconfig/network/CNetAlarmCenterConfig.h"
#include "deviceconfig/network/CNetDomainServerSetConfig.h"
#include "deviceconfig/network/CNetGodEyeConfig.h"
#include "deviceconfig/network/CNetIPFiliter.h"
#include "deviceconfig/network/CNetIpv6Config.h"
#include "deviceconfig/network/CNetKeyBoardConfig.h"
#include "deviceconfig/network/CNetLocalSDKPlatformConfig.h"
#include "deviceconfig/network/CNetMobileConfig.h"
#include "deviceconfig/network/CNetNTPConfig.h"
#include "deviceconfig/network/CNetPMSConfig.h"
#include "deviceconfig/network/CNetPhoneConfig.h"
#include "deviceconfig/network/CNetPhoneMultiMediaMsgConfig.h"
#include "deviceconfig/network/CNetSPVMNConfig.h"
#include "deviceconfig/network/CNetTutkConfig.h"
#include "deviceconfig/network/CNetUPNPConfig.h"
#include "deviceconfig/network/CNetVPNConfig.h"
#include "deviceconfig/network/CNetWifiConfig.h"

#include <QSignalSpy>

namespace {

// Checks network-service pages end to end: values are put into the simulator's blocks, a page
// loads them, its widgets are worked as a user would, and the stored keys or the page's own block
// are compared afterwards. A table of cases drives many of the tests, and pageOf turns a service
// id into the page to work on. Pages stay placed from one test to the next and the simulator keeps
// what was written, so keys a case depends on are put before pageOf loads them. Blocks with values
// a normal write would not store go in through deliver instead, and the result is read from the
// page's block.
[[maybe_unused]] const auto* const g_netServicePagesEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// Maps a service id to its page type and tab caption. Calling pageOf again for an id hands back
// the page already placed, so widget pointers taken earlier in a test still hold, while the form
// is filled anew from the device.
class NetServicePages : public NetServiceFixture
{
protected:
    // The page of an id, placed and loaded.
    CConfigPageBase* pageOf(int id)
    {
        // The caption is the key under which showPage remembers a page, so each type needs a
        // caption of its own: a second type under a used caption would get the first page back and
        // its cast would give null. Id 23 has a command but no page, so it ends in the default
        // branch.
        switch (id) {
        case 11:
            return showPage<CNetIPFiliter>(QStringLiteral("IP Filter"));
        case 14:
            return showPage<CNetNTPConfig>(QStringLiteral("NTP"));
        case 15:
            return showPage<CNetARSPConfig>(QStringLiteral("ARSP"));
        case 16:
            return showPage<CNet3GConfig>(QStringLiteral("3G"));
        case 17:
            return showPage<CNetMobileConfig>(QStringLiteral("Mobile"));
        case 18:
            return showPage<CNetUPNPConfig>(QStringLiteral("UPnP"));
        case 19:
            return showPage<CNetWifiConfig>(QStringLiteral("Wi-Fi"));
        case 21:
            return showPage<CNetAlarmCenterConfig>(QStringLiteral("Alarm Center"));
        case 22:
            return showPage<CNetPMSConfig>(QStringLiteral("PMS"));
        case 24:
            return showPage<CNetPhoneConfig>(QStringLiteral("Phone"));
        case 25:
            return showPage<CNetPhoneMultiMediaMsgConfig>(QStringLiteral("MMS"));
        case 26:
            return showPage<CNetDomainServerSetConfig>(QStringLiteral("Domain Server"));
        case 27:
            return showPage<CNetGodEyeConfig>(QStringLiteral("GodEye"));
        case 28:
            return showPage<CNetKeyBoardConfig>(QStringLiteral("Keyboard"));
        case 29:
            return showPage<CNetLocalSDKPlatformConfig>(QStringLiteral("SDK Platform"));
        case 30:
            return showPage<CNetSPVMNConfig>(QStringLiteral("SPVMN"));
        case 31:
            return showPage<CNetVPNConfig>(QStringLiteral("VPN"));
        case 32:
            return showPage<CNetIpv6Config>(QStringLiteral("IPv6"));
        case 33:
            return showPage<CNetTutkConfig>(QStringLiteral("TUTK"));
        default:
            return nullptr;
        }
    }
};

// A number in the field other than the one it shows.
void typeOtherNumber(QLineEdit* edit, int low, int high)
{
    // Text that is empty or not a number counts as 0. With the range 1 to 65535, 80 becomes 81,
    // while 65535 and an empty field both become 1, so the result stays in range and differs from
    // the number read as long as low is below high.
    const int now = edit->text().toInt();
    NetworkFixture::retypeText(edit, QString::number(now >= low && now < high ? now + 1 : low));
}

// Selects the item after the current one, wrapping from the last to the first. No current item
// (-1) is treated as item 0, so item 1 is chosen. The combo needs two or more items for the change
// to be certain, and an empty one would make the divisor zero.
void chooseOther(QComboBox* combo)
{
    combo->setCurrentIndex((std::max(combo->currentIndex(), 0) + 1) % combo->count());
}

// One page's row for the round trip test. The puts overwrite parts of the random block that would
// otherwise decide by chance whether the edit can be made, such as a service that is switched off.
struct RoundTripCase {
    int id;
    // Split at the first space only, so "entries.0.typeName DDNS" gives the key and DDNS, and a
    // value may itself hold spaces.
    QStringList puts; // "key value", so that the edit below is accepted
    std::function<void(QWidget*)> edit;
    QString changed; // the key the edit changes; none for pages that only carry their block
};

// Holds one row for each id that pageOf knows; a page added there needs a row here to be covered.
// The table is built on the first call and shared afterwards, so callers must not expect a fresh
// copy.
const std::vector<RoundTripCase>& roundTripCases()
{
    static const std::vector<RoundTripCase> all{
        // clang-format off
        {11, {"enable 1", "whiteList.63 0"},
         [](QWidget* page) {
             // The put sets the last white list entry to 0, and the address added here is expected
             // to land in it. Choosing the restrict type only brings up a list to edit: the test
             // compares the other keys as well, so this choice must not alter a stored one.
             child<QComboBox>(page, "comboBoxRestrictType")->setCurrentIndex(1);
             NetworkFixture::retypeText(child<QLineEdit>(page, "lineEditIPAddress"), QStringLiteral("10.200.30.4"));
             QTest::mouseClick(child<QToolButton>(page, "toolButtonAddIPAddress"), Qt::LeftButton);
         },
         "whiteList.63"},
        {14, {}, [](QWidget* page) { chooseOther(child<QComboBox>(page, "comboBoxTimeZone")); }, "timeZone"},
        {15, {"entries.0.typeName DDNS", "entries.0.enable 1"},
         [](QWidget* page) { typeOtherNumber(child<QLineEdit>(page, "lineEditUpdateInterval"), 1, 65535); },
         "entries.0.updateInterval"},
        {16, {"enable 1"}, [](QWidget* page) { NetworkFixture::retypeText(child<QLineEdit>(page, "lineEditWirelessDialNum"), "*99#1"); }, "dialNumber"},
        {17, {"enable 1"}, [](QWidget* page) { typeOtherNumber(child<QLineEdit>(page, "lineEditHostPort"), 1, 65535); }, "port"},
        {18, {}, [](QWidget* page) { child<QCheckBox>(page, "checkBoxEnableUPNP")->click(); }, "enable"},
        {19, {}, [](QWidget* page) { NetworkFixture::retypeText(child<QLineEdit>(page, "lineEditSSID"), "Edited-SSID"); }, "ssid"},
        {21, {"entries.0.protocol GENERAL", "entries.0.enable 1"},
         [](QWidget* page) { typeOtherNumber(child<QLineEdit>(page, "lineEditFtpHostPort"), 1, 65535); },
         "entries.0.serverPort"},
        {22, {}, [](QWidget* page) { child<QCheckBox>(page, "checkBoxEnable")->click(); }, "enable"},
        {24, {"enable 1"}, [](QWidget* page) { NetworkFixture::retypeText(child<QLineEdit>(page, "lineEditPhoneNum2"), "5550100"); }, "phone2"},
        {25, {"enable 1"}, [](QWidget* page) { typeOtherNumber(child<QLineEdit>(page, "lineEditMmscPort"), 1, 65535); }, "mmscPort"},
        {26, {"enable 1"}, [](QWidget* page) { typeOtherNumber(child<QLineEdit>(page, "lineEditHostPort"), 1, 65535); }, "port"},
        {27, {"enable 1"}, [](QWidget* page) { typeOtherNumber(child<QLineEdit>(page, "lineEditExtraPort"), 1, 65535); }, "extraPort"},
        {28, {"enable 1"}, [](QWidget* page) { typeOtherNumber(child<QLineEdit>(page, "lineEditAddress"), 0, 255); }, "address"},
        {29, {"enable 1"}, [](QWidget* page) { chooseOther(child<QComboBox>(page, "comboBoxNetISP")); }, "isp"},
        {30, {}, nullptr, QString()},
        {31, {"enable 1"}, [](QWidget* page) { NetworkFixture::retypeText(child<QLineEdit>(page, "lineEditUserName"), "vpn-user"); }, "userName"},
        {32, {"address 2001:db8::10", "gateway 2001:db8::1", "prefixLength 64"},
         [](QWidget* page) { NetworkFixture::retypeText(child<QLineEdit>(page, "lineEditDefaultGateWay"), "2001:db8::2"); }, "gateway"},
        {33, {}, nullptr, QString()},
        // clang-format on
    };
    return all;
}

} // namespace

// Three random blocks per page make it unlikely that a field the page fails to carry goes
// unnoticed because it happened to hold a default.
TEST_F(NetServicePages, AnUneditedApplySendsTheBlockBackUnchangedAndAnEditOnlyItsField)
{
    for (const RoundTripCase& c : roundTripCases()) {
        const int command = serviceCommand(c.id);
        for (int seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE("id " + std::to_string(c.id) + ", seed " + std::to_string(seed));
            // The whole block is randomised first and the puts follow, as the other order would
            // lose them.
            ASSERT_EQ(sim().Control(QStringLiteral("config random %1 -1 %2").arg(command).arg(seed)), "ok");
            for (const QString& p : c.puts)
                ASSERT_TRUE(put(command, p.section(QLatin1Char(' '), 0, 0), p.section(QLatin1Char(' '), 1)));
            // Taken after the puts, so that the comparisons below see only what the page changed.
            const QString before = get(command, -1);
            CConfigPageBase* page = pageOf(c.id);
            ASSERT_NE(page, nullptr);
            // This constructor copies the bytes. A view of the page's block would change along
            // with it, and the comparison after Apply would then hold whatever the page did.
            const QByteArray received(page->block(), page->blockSize());
            QSignalSpy sent(page, &CConfigPageBase::saveConfig);
            ASSERT_TRUE(applyAndWait(command)) << toast().toStdString();
            // Exactly one signal is wanted: the write alone would not show a page that saved
            // twice.
            ASSERT_EQ(sent.count(), 1);
            EXPECT_EQ(QByteArray(page->block(), page->blockSize()), received);
            EXPECT_EQ(get(command, -1), before);
            // Pages without an edit, ids 30 and 33, are done once the unedited block has come
            // back.
            if (!c.edit)
                continue;

            // The edit is made on the page as the first Apply left it, so this also covers a
            // second save from the same form.
            c.edit(page);
            ASSERT_TRUE(applyAndWait(command)) << toast().toStdString();
            const QJsonObject old = QJsonDocument::fromJson(before.toUtf8()).object();
            const QJsonObject now = object(command, -1);
            EXPECT_NE(now.value(c.changed), old.value(c.changed)) << c.changed.toStdString();
            // Keys are flat dotted names such as entries.0.updateInterval, so a neighbouring slot
            // counts as a key of its own. A key missing from the new object reads as undefined and
            // fails the comparison too.
            for (const QString& name : old.keys()) {
                if (name != c.changed) {
                    EXPECT_EQ(now.value(name), old.value(name)) << name.toStdString();
                }
            }
        }
    }
}

TEST_F(NetServicePages, SlotListsSkipFreeSlotsAndSaveEverySlotEdited)
{
    // Each row names the slot keys with %1 as the slot number, and the widgets that show them. The
    // item texts are not always the stored names: NanRui is listed as itself for id 21 but as
    // IPServer for id 15.
    const struct {
        int id;
        const char* nameKey; // per slot, %1 the slot
        const char* portKey; // the port edited, per slot
        const char* free;    // the name of a free slot
        const char* portEdit;
        const char* combo;
        QStringList items; // for the names free, "none", free, "NanRui", "X"
    } cases[] = {
        // clang-format off
        {21, "entries.%1.protocol", "entries.%1.serverPort", "NONE", "lineEditFtpHostPort", "comboBoxProtoType",
         {"none", "NanRui", "X"}},
        {15, "entries.%1.typeName", "entries.%1.hostPort", "None", "lineEditHostPort", "comboBoxDDNSType",
         {"none", "IPServer", "X"}},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const int command = serviceCommand(c.id);
        // The lower case "none" differs from the free name, NONE or None, by case alone and must
        // still be listed, so the match is case sensitive. Slots 0 and 2 are free, which leaves 1,
        // 3 and 4 and makes item positions differ from slot numbers.
        const QStringList names{QString::fromLatin1(c.free), "none", QString::fromLatin1(c.free), "NanRui", "X"};
        for (int slot = 0; slot < 5; ++slot) {
            ASSERT_TRUE(put(command, QString::fromLatin1(c.nameKey).arg(slot), names[slot]));
            ASSERT_TRUE(put(command, QStringLiteral("entries.%1.enable").arg(slot), QStringLiteral("1")));
            // Port 100 plus the slot number tells which slot the form is showing: 101 means slot 1
            // and 103 means slot 3.
            ASSERT_TRUE(put(command, QString::fromLatin1(c.portKey).arg(slot), QString::number(100 + slot)));
        }
        CConfigPageBase* page = pageOf(c.id);
        auto* combo = child<QComboBox>(page, c.combo);
        QStringList items;
        QList<int> slotList;
        for (int i = 0; i < combo->count(); ++i) {
            items << combo->itemText(i);
            // The item data carries the slot number, which is how the page gets from item 1 to
            // slot 3 once free slots are skipped.
            slotList << combo->itemData(i).toInt();
        }
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(slotList, (QList<int>{1, 3, 4}));
        auto* port = child<QLineEdit>(page, c.portEdit);
        EXPECT_EQ(port->text(), "101");

        NetworkFixture::retypeText(port, "2001");
        // Leaving slot 1 has to take its typed port into the block before slot 3 fills the form,
        // otherwise 2001 would be lost. Both edits are then saved by one Apply, and slot 4, which
        // was not opened, keeps 104.
        combo->setCurrentIndex(1);
        EXPECT_EQ(port->text(), "103");
        NetworkFixture::retypeText(port, "2003");
        ASSERT_TRUE(applyAndWait(command));
        const QJsonObject now = object(command, -1);
        EXPECT_EQ(now.value(QString::fromLatin1(c.portKey).arg(1)).toInt(), 2001);
        EXPECT_EQ(now.value(QString::fromLatin1(c.portKey).arg(3)).toInt(), 2003);
        EXPECT_EQ(now.value(QString::fromLatin1(c.portKey).arg(4)).toInt(), 104);

        // A form that cannot be stored keeps its slot.
        if (c.id == 15) {
            auto* user = child<QLineEdit>(page, "lineEditFtpUser");
            // The user name takes 63 bytes, so 64 cannot be stored. The page then has to put the
            // combo back to item 1, or the form would show slot 3 under the name of slot 1.
            user->setText(QString(64, 'u'));
            combo->setCurrentIndex(0);
            EXPECT_EQ(combo->currentIndex(), 1);
            EXPECT_TRUE(toast().contains(QStringLiteral("UserName"))) << toast().toStdString();
            user->setText(QStringLiteral("u"));
            combo->setCurrentIndex(0);
            EXPECT_EQ(port->text(), "2001");
        }

        // Every slot free: the form stands for slot 0, whose name stays.
        for (int slot = 0; slot < 5; ++slot)
            ASSERT_TRUE(put(command, QString::fromLatin1(c.nameKey).arg(slot), QString::fromLatin1(c.free)));
        // The same page is loaded again, so combo and port still point at its widgets.
        page = pageOf(c.id);
        EXPECT_EQ(combo->count(), 0);
        NetworkFixture::retypeText(port, "3000");
        ASSERT_TRUE(applyAndWait(command));
        EXPECT_EQ(object(command, -1).value(QString::fromLatin1(c.portKey).arg(0)).toInt(), 3000);
        EXPECT_EQ(key(command, QString::fromLatin1(c.nameKey).arg(0)), QString::fromLatin1(c.free));
    }
}

// Tries texts at and beyond each field's limit through a real Apply, and tells a refusal from a
// save by the simulator's write count, the toast and the stored key.
TEST_F(NetServicePages, ATextThatDoesNotFitIsRefusedNamingItsField)
{
    const QString e(QChar(0xE9)); // two bytes in UTF-8
    // Limits count UTF-8 bytes, not characters. The DDNS password takes 71 plain letters, but 36
    // accented ones make 72 bytes and are refused although the text is shorter. Rows that are kept
    // pin the longest text that fits or show that multibyte text comes back whole.
    const struct {
        int id;
        const char* edit;
        const char* caption;
        const char* key;
        QString text;
        bool kept;
    } cases[] = {
        {15, "lineEditFtpUser", "UserName", "entries.0.userName", QString(63, 'u'), true},
        {15, "lineEditFtpUser", "UserName", "entries.0.userName", QString(64, 'u'), false},
        {15, "lineEditPassWord", "Password", "entries.0.password", QString(71, 'p'), true},
        {15, "lineEditPassWord", "Password", "entries.0.password", e.repeated(36), false},
        {16, "lineEditWirelessAP", "AP", "apn", QString(63, 'a'), true},
        {16, "lineEditWirelessAP", "AP", "apn", QString(64, 'a'), false},
        {16, "lineEditUserName", "User Name", "userName", e.repeated(32), false},
        {19, "lineEditSSID", "SSID", "ssid", QString(35, 's'), true},
        {19, "lineEditSSID", "SSID", "ssid", QString(36, 's'), false},
        {19, "lineEditPPPoEPassWord", "PPPoE Password", "key", QString(128, 'k'), false},
        {24, "lineEditPhoneNum2", "PhoneNum2", "phone2", QString(16, '5'), true},
        {24, "lineEditPhoneNum3", "PhoneNum3", "phone3", e.repeated(9), false},
        {25, "lineEditMmscDomain", "MmscDomain", "mmscDomain", QString(40, 'm'), true},
        {25, "lineEditMmscDomain", "MmscDomain", "mmscDomain", QString(41, 'm'), false},
        {26, "lineEditServerName", "Server Name", "serverName", QString(63, 'd'), true},
        {26, "lineEditPassword", "Password", "password", QString(64, 'd'), false},
        {27, "lineEditExtraAddress", "ExtraAddress", "extraServer", QString(64, 'x'), true},
        {27, "lineEditExtraAddress", "ExtraAddress", "extraServer", e.repeated(33), false},
        {27, "lineEditMainAddress", "MainAddress", "mainServer", e.repeated(64), false},
        {29, "lineEditNetService", "NetService", "service", QString(16, 'n'), true},
        {29, "lineEditUserName", "UserName", "userName", e.repeated(16), false},
        {19, "lineEditSSID", "SSID", "ssid", QString::fromUtf8("Caf\xc3\xa9-\xe5\x8c\x97"), true},
        {16, "lineEditUserName", "User Name", "userName", QString::fromUtf8("J\xc3\xbcrgen-\xe5\x8c\x97"), true},
        {14, "lineEditHostIP", "Address", "server", e.repeated(34), false},
        {25, "lineEditGateWayDomain", "GateWayDomain", "gatewayDomain", QString(43, 'g'), true},
        {25, "lineEditGateWayDomain", "GateWayDomain", "gatewayDomain", QString(44, 'g'), false},
        {26, "lineEditUserName", "UserName", "userName", e.repeated(32), false},
        {29, "lineEditID", "ID", "id", e.repeated(16), false},
        {31, "lineEditUserName", "UserName", "userName", QString(63, 'v'), true},
        {31, "lineEditUserName", "UserName", "userName", QString(64, 'v'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " of id " + std::to_string(c.id) + ", " + std::to_string(c.text.size()));
        const int command = serviceCommand(c.id);
        // Gives slot 0 a name that is not the free one, so that it is listed first and the form
        // edits entries.0, the keys read below.
        if (c.id == 15) {
            ASSERT_TRUE(put(command, "entries.0.typeName", "DDNS"));
        }
        if (c.id == 14) {
            ASSERT_TRUE(put(command, "server", "pool.ntp.org")); // a host name: plain text
        }
        const QString stored = key(command, QString::fromLatin1(c.key));
        CConfigPageBase* page = pageOf(c.id);
        auto* edit = child<QLineEdit>(page, c.edit);
        edit->setText(c.text);
        // Counted before Apply, as a count taken later could already include the write. A kept
        // text must raise it by one; a refusal shows at once, so the count can be compared without
        // waiting.
        const int written = writes(command);
        apply();
        if (c.kept) {
            ASSERT_TRUE(waitWrites(command, written + 1)) << toast().toStdString();
            EXPECT_EQ(key(command, QString::fromLatin1(c.key)), c.text);
        } else {
            EXPECT_TRUE(toast().contains(QString::fromLatin1(c.caption))) << toast().toStdString();
            EXPECT_TRUE(toast().contains(QStringLiteral("too long"))) << toast().toStdString();
            EXPECT_EQ(writes(command), written);
            EXPECT_EQ(key(command, QString::fromLatin1(c.key)), stored);
        }
    }
    // Passwords are never shown as typed.
    const struct {
        int id;
        const char* edit;
    } passwords[] = {{15, "lineEditPassWord"}, {16, "lineEditPassWord"}, {19, "lineEditPPPoEPassWord"},
                     {26, "lineEditPassword"}, {29, "lineEditPassWord"}, {30, "lineEditRegPasswd"},
                     {31, "lineEditPassword"}};
    for (const auto& p : passwords)
        EXPECT_EQ(child<QLineEdit>(pageOf(p.id), p.edit)->echoMode(), QLineEdit::Password) << p.id;
}

TEST_F(NetServicePages, AnOfferedNameTooLongForTheChosenFieldIsRefused)
{
    const int keyboard = serviceCommand(28);
    // Both names can be offered by the device, but the field for the chosen one is smaller: TCP
    // fits it and TCPPLUS does not. The page must refuse the longer name instead of storing it
    // cut.
    ASSERT_TRUE(put(keyboard, "transferProtocolCount", "2"));
    ASSERT_TRUE(put(keyboard, "transferProtocols.0", "TCP"));
    ASSERT_TRUE(put(keyboard, "transferProtocols.1", "TCPPLUS"));
    CConfigPageBase* page = pageOf(28);
    auto* transfer = child<QComboBox>(page, "comboBoxTransferPro");
    transfer->setCurrentIndex(1);
    const int written = writes(keyboard);
    apply();
    EXPECT_TRUE(toast().contains(QStringLiteral("TransferPro"))) << toast().toStdString();
    EXPECT_EQ(writes(keyboard), written);
    // Choosing another item on the same form must be enough to save, so a refused Apply may not
    // leave the page stuck.
    transfer->setCurrentIndex(0);
    ASSERT_TRUE(applyAndWait(keyboard));
    EXPECT_EQ(key(keyboard, "transferProtocol"), "TCP");
}

TEST_F(NetServicePages, ControlsNoByteStandsBehindAreDisabled)
{
    CConfigPageBase* spvmn = pageOf(30);
    for (QLineEdit* edit : spvmn->findChildren<QLineEdit*>())
        EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
    EXPECT_FALSE(child<QCheckBox>(spvmn, "checkBoxEnable")->isEnabled());
    // With the service on, a field that stays disabled is not merely following the Enable box.
    // lineEditServerName is the counterpart that shows the box did open the others.
    ASSERT_TRUE(put(serviceCommand(26), "enable", "1"));
    CConfigPageBase* domain = pageOf(26);
    EXPECT_TRUE(child<QLineEdit>(domain, "lineEditServerName")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(domain, "lineEdit_3")->isEnabled());
}

// A service's fields follow its Enable box whatever the box showed before a load: a page
// loaded with the service off offers nothing to edit, and ticking the box opens the fields.
TEST_F(NetServicePages, TheEnableBoxSwitchesItsFieldsOnEveryLoad)
{
    // enableAt is the flag's byte offset in the service's block. Note that the keyboard page calls
    // its box checkBox, unlike the other rows.
    const struct {
        int id;
        int enableAt;
        const char* box;
        const char* field;
    } cases[] = {
        {24, CFG_OFFSET(Phone, enable), "checkBoxEnable", "lineEditSendTimes"},
        {25, CFG_OFFSET(PhoneMms, enable), "checkBoxEnable", "lineEditPhoneNum2"},
        {26, CFG_OFFSET(DomainServer, enable), "checkBoxEnable", "lineEditUserName"},
        {27, CFG_OFFSET(GodEye, enable), "checkBoxEnable", "lineEditMainAddress"},
        {28, CFG_OFFSET(Keyboard, enable), "checkBox", "comboBoxTransferPro"},
        {29, CFG_OFFSET(LocalSdk, enable), "checkBoxEnable", "comboBoxNetISP"},
        {31, CFG_OFFSET(Vpn, enable), "checkBoxEnable", "lineEditUserName"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CConfigPageBase* page = pageOf(c.id);
        ASSERT_NE(page, nullptr);
        QWidget* field = child<QWidget>(page, c.field);
        QCheckBox* box = child<QCheckBox>(page, c.box);
        ASSERT_TRUE(field && box);
        // Off, on, off covers a load in both directions. The first load finds the box in whatever
        // state earlier tests left it, and the last one must close fields that the one before
        // opened.
        for (const bool on : {false, true, false}) {
            deliver(page, c.id, [&](CBlockFields& fields) { fields.setFlag(c.enableAt, on); });
            EXPECT_EQ(box->isChecked(), on);
            EXPECT_EQ(field->isEnabled(), on);
        }
        // The last load left the box off, so this click ticks it and the field must open without
        // another load.
        box->click();
        EXPECT_TRUE(field->isEnabled());
    }
}

TEST_F(NetServicePages, AComboWithoutACurrentItemKeepsTheStoredValue)
{
    // The stored values 7, -1 and 40 match no item of their combos. The choice and saved columns
    // are equal because these combos store the item's index as the value.
    const struct {
        int id;
        const char* combo;
        int at;
        int stored;
        const char* key;
        int choice;
        int saved;
    } cases[] = {
        {16, "comboBoxWirelessType", CFG_OFFSET(Wireless3G, networkType), 7, "networkType", 5, 5},
        {29, "comboBoxNetISP", CFG_OFFSET(LocalSdk, isp), -1, "isp", 5, 5},
        {14, "comboBoxTimeZone", CFG_OFFSET(Ntp, timeZone), 40, "timeZone", 9, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CConfigPageBase* page = pageOf(c.id);
        deliver(page, c.id, [&](CBlockFields& fields) { fields.setInt32(c.at, c.stored); });
        auto* combo = child<QComboBox>(page, c.combo);
        EXPECT_EQ(combo->currentIndex(), -1);
        QSignalSpy sent(page, &CConfigPageBase::saveConfig);
        // Called directly, so that the page's block can be checked for the odd value without
        // depending on whether a write of it would succeed.
        page->onSaveConfig();
        ASSERT_EQ(sent.count(), 1);
        EXPECT_EQ(CBlockFields(page->block(), page->blockSize()).int32(c.at), c.stored);

        page = pageOf(c.id);
        combo->setCurrentIndex(c.choice);
        ASSERT_TRUE(applyAndWait(serviceCommand(c.id)));
        EXPECT_EQ(object(serviceCommand(c.id), -1).value(QString::fromLatin1(c.key)).toInt(), c.saved);
    }
    // Ties the indexes chosen above to their texts, so that reordering the items fails here
    // instead of silently changing what a stored number means.
    EXPECT_EQ(child<QComboBox>(pageOf(14), "comboBoxTimeZone")->itemText(9), "GMT+05:45");
    EXPECT_EQ(child<QComboBox>(pageOf(16), "comboBoxWirelessType")->itemText(5), "EVDO");
    EXPECT_EQ(child<QComboBox>(pageOf(29), "comboBoxNetISP")->itemText(5), "ISP_USER");

    // A keyboard name the device does not offer in that spelling.
    const int keyboard = serviceCommand(28);
    // The stored "udp" and the offered "UDP" differ only in case. Choosing the near match would
    // rewrite the device's value on an unedited Apply, so the combo must show no item and the name
    // must go back as it came.
    ASSERT_TRUE(put(keyboard, "transferProtocol", "udp"));
    ASSERT_TRUE(put(keyboard, "transferProtocolCount", "2"));
    ASSERT_TRUE(put(keyboard, "transferProtocols.0", "TCP"));
    ASSERT_TRUE(put(keyboard, "transferProtocols.1", "UDP"));
    CConfigPageBase* page = pageOf(28);
    auto* transfer = child<QComboBox>(page, "comboBoxTransferPro");
    EXPECT_EQ(transfer->count(), 2);
    EXPECT_EQ(transfer->currentIndex(), -1);
    ASSERT_TRUE(applyAndWait(keyboard));
    EXPECT_EQ(key(keyboard, "transferProtocol"), "udp");
    transfer->setCurrentIndex(0);
    ASSERT_TRUE(applyAndWait(keyboard));
    EXPECT_EQ(key(keyboard, "transferProtocol"), "TCP");
}

TEST_F(NetServicePages, HostileCountsAndNamesShowSafely)
{
    CConfigPageBase* keyboard = pageOf(28);
    // The lists have 32 slots: 33 is just past the end, -1 tests the sign, and INT32_MAX would
    // overflow a size worked out from it. Positive counts are cut to 32 and the negative one gives
    // an empty list.
    for (const int count : {33, -1, INT32_MAX}) {
        SCOPED_TRACE(count);
        deliver(keyboard, 28, [&](CBlockFields& fields) {
            fields.setInt32(CFG_OFFSET(Keyboard, transferProtocolCount), count);
            fields.setInt32(CFG_OFFSET(Keyboard, keyboardProtocolCount), count);
            // Names that fill their slots without a terminator.
            for (int i = 0; i < 32; ++i)
                fields.setBytes(CFG_OFFSET(Keyboard, keyboardProtocols) + 32 * i, QByteArray(32, 'K'));
        });
        EXPECT_EQ(child<QComboBox>(keyboard, "comboBoxTransferPro")->count(), count > 0 ? 32 : 0);
        auto* protocols = child<QComboBox>(keyboard, "comboBoxProtocol");
        ASSERT_EQ(protocols->count(), count > 0 ? 32 : 0);
        if (count > 0) {
            // The 32 slots lie next to each other, so without terminators they form one run of
            // 1024 letters. A read that did not stop at the slot's width would give a longer text
            // than 32.
            EXPECT_EQ(protocols->itemText(31), QString(32, 'K'));
        }
    }
    // A UID that runs to the block's end is shown up to it and sent back untouched.
    CConfigPageBase* tutk = pageOf(33);
    deliver(tutk, 33, [](CBlockFields& fields) { fields.setBytes(CFG_OFFSET(Tutk, uid), QByteArray(320, 'U')); });
    EXPECT_EQ(child<QLineEdit>(tutk, "lineEditTUTKUUID")->text(), QString(320, 'U'));
    const QByteArray received(tutk->block(), tutk->blockSize());
    QSignalSpy sent(tutk, &CConfigPageBase::saveConfig);
    tutk->onSaveConfig();
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(QByteArray(tutk->block(), tutk->blockSize()), received);
}
