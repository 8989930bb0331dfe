// The add and edit dialog over the real library: a device added by each login type through
// "Manual Add", the form's refusals before anything reaches the library, its keys, and edits
// that must keep what the operator did not change (login type, UUID, IPv6 address, a password
// with any characters).
#include "devicemanager/CDeviceEditDlg.h"
#include "devicemanager/CDeviceManagerWidget.h"

#include "DeviceManagerTestSupport.h"
#include "CDeviceSimulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership and deletes it; the pointer exists just to give the call a place at
// namespace scope, hence maybe_unused.
[[maybe_unused]] const auto* const g_deviceEditDlgEnvironment =
    ::testing::AddGlobalTestEnvironment(new DeviceManagerEnvironment);

// The facade and the added-devices model outlive a single test, so each test leaves them without
// devices. The row counts of 0, 1 and 2 expected below rely on that.
class DeviceEditDlg : public ::testing::Test
{
protected:
    // The notice is cleared here so that toastText() cannot return a message left by an earlier
    // test.
    void SetUp() override
    {
        m_facade = CGlobalLogic::instance();
        m_added = listOf(ModelNo::AddedDeviceList);
        clearToast();
    }
    void TearDown() override
    {
        // The dialog goes first, so no open form still refers to a device while the devices are
        // being removed.
        m_dialog.reset();
        removeAllDevices();
    }

    // Opens the form for a device, or the empty add form for -1. The fixture owns the dialog and
    // holds one at a time: a further call destroys the previous one, and pointers to it or its
    // fields must not be used after that.
    CDeviceEditDlg* dialog(int deviceId)
    {
        m_dialog = std::make_unique<CDeviceEditDlg>(CGlobalLogic::instance());
        m_dialog->setDeviceId(deviceId);
        m_dialog->show();
        // EXPECT and not ASSERT, because the fatal macros return without a value and this function
        // has to return the dialog.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
        return m_dialog.get();
    }
    // Sends real key events, so the line edit's validator and its textEdited signal take part as
    // they do for an operator. setText() would pass both by.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Finds the entry by its stored login type, not by its position or label. A type the combo
    // lacks gives -1 from findData, which leaves nothing selected.
    static void chooseLoginType(CDeviceEditDlg* dlg, int type)
    {
        QComboBox* combo = dlg->loginTypeCombo();
        combo->setCurrentIndex(combo->findData(type));
    }
    // Takes the ID from the last row, so it relies on new devices being appended to the table. An
    // empty table gives -1.
    int lastAddedId() const
    {
        return m_added->rowCount() > 0 ? m_added->index(m_added->rowCount() - 1, 0).data(ItemRole::Id).toInt() : -1;
    }
    // Stores a device without going through the form, with port 34567 and user admin. IP and IPv6
    // devices pass their address and an empty identifier; a UUID device does the reverse. Callers
    // check that the returned ID is above 0.
    int addByFacade(int loginType, const QString& address, const QString& identifier, const QString& password,
                    const QString& name)
    {
        return m_facade->addDevice(0, loginType, address, 34567, identifier, QStringLiteral("admin"), password, name, 0,
                                   false);
    }

    // Borrowed, like the model below; the fixture deletes neither.
    CGlobalLogic* m_facade = nullptr;
    CDeviceListModel* m_added = nullptr;
    std::unique_ptr<CDeviceEditDlg> m_dialog;
};

} // namespace

// Each case opens the dialog with the window's button, checks which fields its login type shows,
// saves, and reads the stored record back.
TEST_F(DeviceEditDlg, ManualAddByEachLoginTypeStoresThatType)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator sim;
    CDeviceSimulator::Options options;
    options.channels = 1;
    options.records = 0;
    options.extra << QStringLiteral("--ipv6");
    // A failed start does not fail the test: it drops the IPv6 case, and the other three still
    // run.
    const bool ipv6 = sim.Start(options);

    struct Case {
        int type;
        QString name;
        QString value; // address, cloud ID, UUID or IPv6 address
        // 0 means the port is not typed, as for the cloud ID and UUID cases, whose forms hide that
        // field.
        int port;
        // Object names of the fields expected to be visible, in the order of the list below,
        // because the two lists are compared element by element.
        QStringList shown;
        int storedType;
        // Left empty where the case makes no claim about this field; the comparison is then
        // skipped.
        QString storedAddress;
        QString storedCloudId;
    };
    // Object names for findChild. The cases pick from them by index: 0 address, 1 port, 2 cloud
    // ID, 3 UUID, 4 IPv6 address, so the order matters.
    const QStringList all{QStringLiteral("IPorDomain"), QStringLiteral("Port"), QStringLiteral("CloudID"),
                          QStringLiteral("lineEditUUID"), QStringLiteral("lineEditIPV6Address")};
    // A UUID is expected in the record's CloudID field, the same one a cloud ID uses; LoginType 4
    // or 2 tells the two apart.
    QList<Case> cases{
        // clang-format off
        {0, QStringLiteral("ByAddress"), QStringLiteral("127.0.2.1"), 34567, {all[0], all[1]}, 0,
         QStringLiteral("127.0.2.1"), QString()},
        {2, QStringLiteral("ByCloud"), QStringLiteral("0123456789ab"), 0, {all[2]}, 2, QString(),
         QStringLiteral("0123456789ab")},
        {4, QStringLiteral("ByUuid"), QStringLiteral("uuid-0001"), 0, {all[3]}, 4, QString(), QStringLiteral("uuid-0001")},
        // clang-format on
    };
    // Appended last on purpose: after the loop lastAddedId() must be this device, whose login is
    // awaited. It gets the simulator's own port so that there is something to log in to.
    if (ipv6)
        cases.append({5,
                      QStringLiteral("ByIpv6"),
                      QStringLiteral("::1"),
                      sim.Port(),
                      {all[1], all[4]},
                      5,
                      QStringLiteral("::1"),
                      QString()});

    CDeviceManagerWidget window(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                *CModelManager::instance()->lanSearch());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const Case& c : cases) {
        const int before = m_added->rowCount();
        QStringList shown;
        // Set up before the click that opens the dialog. The lambda fills the outer list by
        // reference, so the list is compared after the click has returned.
        whenModal<CDeviceEditDlg>([&](CDeviceEditDlg* dlg) {
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Add Device"));
            chooseLoginType(dlg, c.type);
            // Read after the login type is chosen, since that choice decides which fields are
            // visible.
            for (const QString& name : all)
                if (dlg->findChild<QLineEdit*>(name)->isVisible())
                    shown << name;
            type(dlg->nameEdit(), c.name);
            QLineEdit* field = c.type == 0 ? dlg->addressEdit()
                : c.type == 2              ? dlg->cloudIdEdit()
                : c.type == 4              ? dlg->uuidEdit()
                                           : dlg->ipv6Edit();
            type(field, c.value);
            if (c.port > 0)
                type(dlg->portEdit(), QString::number(c.port));
            type(dlg->passwordEdit(), QStringLiteral("admin"));
            QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(window.manualAddButton(), Qt::LeftButton);
        EXPECT_EQ(shown, c.shown) << "type " << c.type;
        // Compared with the count before this case, because the devices of earlier cases stay in
        // the table. A refusal would leave its reason in the notice, so that is printed.
        ASSERT_EQ(m_added->rowCount(), before + 1) << "type " << c.type << ": " << toastText().toStdString();
        const Pelk_DeviceInfo record = deviceRecord(lastAddedId());
        EXPECT_EQ(FieldText::read(record.Name), c.name);
        EXPECT_EQ(record.LoginType, c.storedType) << "type " << c.type;
        if (!c.storedAddress.isEmpty()) {
            EXPECT_EQ(FieldText::read(record.Address), c.storedAddress);
        }
        if (!c.storedCloudId.isEmpty()) {
            EXPECT_EQ(FieldText::read(record.CloudID), c.storedCloudId);
        }
    }
    // Reached after the other cases were checked. The macro returns from the test, so the wait for
    // the IPv6 login below is not run.
    if (!ipv6)
        GTEST_SKIP() << "::1 cannot be bound here; the IPv6 case was left out";
    const int id = lastAddedId();
    // The login finishes some time after the add, so the state cell (column 5) is polled up to the
    // time budget.
    EXPECT_TRUE(waitUntil([&] { return addedCell(id, 5) == QStringLiteral("Connected"); }, kBudgetMs))
        << addedCell(id, 5).toStdString();
}

// Adds an ONVIF device through the window and follows it until it is connected, so the stored port
// and vendor are proven by a login and not just by reading them back.
TEST_F(DeviceEditDlg, ManualAddOfAnOnvifDeviceStoresItAndLogsIn)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator sim;
    CDeviceSimulator::Options options;
    options.channels = 1;
    options.records = 0;
    options.portOptions << QStringLiteral("--onvif-port");
    ASSERT_TRUE(sim.Start(options)) << sim.Output().toStdString();
    const int onvifPort = sim.OptionPort(QStringLiteral("--onvif-port"));

    CDeviceManagerWidget window(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                *CModelManager::instance()->lanSearch());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    whenModal<CDeviceEditDlg>([&](CDeviceEditDlg* dlg) {
        QComboBox* vendor = dlg->vendorCombo();
        // Fatal checks in this lambda leave the lambda alone; the test goes on after the click,
        // where the row count is asserted again.
        ASSERT_TRUE(vendor->isVisible());
        vendor->setCurrentIndex(vendor->findText(QStringLiteral("Onvif")));
        // Ties the label to the value behind it: the same 1 is expected in the stored record's
        // Vendor.
        ASSERT_EQ(vendor->currentData().toInt(), 1);
        type(dlg->nameEdit(), QStringLiteral("Camera"));
        type(dlg->addressEdit(), QStringLiteral("127.0.0.1"));
        type(dlg->portEdit(), QString::number(onvifPort));
        type(dlg->passwordEdit(), QStringLiteral("admin"));
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        EXPECT_FALSE(dlg->isVisible()) << "OK closes the dialog: " << toastText().toStdString();
    });
    QTest::mouseClick(window.manualAddButton(), Qt::LeftButton);
    ASSERT_EQ(m_added->rowCount(), 1) << toastText().toStdString();
    const int id = lastAddedId();
    const Pelk_DeviceInfo record = deviceRecord(id);
    EXPECT_EQ(FieldText::read(record.Name), QStringLiteral("Camera"));
    EXPECT_EQ(FieldText::read(record.Address), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(record.Port, onvifPort);
    EXPECT_EQ(record.Vendor, 1);
    // An ONVIF device added by address keeps login type 0, like any device added by address;
    // Vendor is what sets it apart.
    EXPECT_EQ(record.LoginType, 0);
    EXPECT_TRUE(waitUntil([&] { return addedCell(id, 5) == QStringLiteral("Connected"); }, kBudgetMs))
        << addedCell(id, 5).toStdString();
}

// Basic authentication for the stream is offered for ONVIF devices alone, with its warning while
// it is ticked; it is stored with the device as added, shown again by the edit and taken back
// by it.
TEST_F(DeviceEditDlg, BasicForTheStreamIsOfferedPerOnvifDeviceWithAWarning)
{
    CDeviceEditDlg* dlg = dialog(-1);
    QComboBox* vendor = dlg->vendorCombo();
    QCheckBox* basic = dlg->basicRtspBox();
    EXPECT_EQ(vendor->currentData().toInt(), 0);
    EXPECT_FALSE(basic->isVisible()) << "the maker's devices stream without RTSP";
    vendor->setCurrentIndex(vendor->findText(QStringLiteral("Onvif")));
    ASSERT_TRUE(basic->isVisible());
    EXPECT_FALSE(basic->isChecked()) << "refused unless asked for";
    EXPECT_FALSE(dlg->basicRtspWarning()->isVisible());
    // The click lands 8 pixels from the left edge, on the tick box. The default, the widget's
    // centre, can fall beyond the label of a wide check box, where a click does nothing.
    QTest::mouseClick(basic, Qt::LeftButton, {}, QPoint(8, basic->height() / 2));
    ASSERT_TRUE(basic->isChecked());
    EXPECT_TRUE(dlg->basicRtspWarning()->isVisible());
    EXPECT_TRUE(dlg->basicRtspWarning()->text().contains(QStringLiteral("in clear")));

    type(dlg->nameEdit(), QStringLiteral("Old camera"));
    type(dlg->addressEdit(), QStringLiteral("127.0.0.1"));
    type(dlg->portEdit(), QStringLiteral("8899")); // stored whether or not the camera answers
    type(dlg->passwordEdit(), QStringLiteral("admin"));
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    ASSERT_EQ(m_added->rowCount(), 1) << toastText().toStdString();
    const int id = lastAddedId();
    EXPECT_EQ(deviceRecord(id).allowBasicRtsp, 1);

    // This destroys the add dialog, so the vendor and basic pointers taken above are no longer
    // valid; the checks below ask the new dialog for its widgets.
    dlg = dialog(id);
    ASSERT_TRUE(dlg->basicRtspBox()->isVisible());
    EXPECT_TRUE(dlg->basicRtspBox()->isChecked());
    EXPECT_TRUE(dlg->basicRtspWarning()->isVisible());
    // The box was loaded as ticked, so this click clears it, and the record must go from 1 back to
    // 0.
    QTest::mouseClick(dlg->basicRtspBox(), Qt::LeftButton, {}, QPoint(8, dlg->basicRtspBox()->height() / 2));
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    EXPECT_EQ(deviceRecord(id).allowBasicRtsp, 0);
}

// Covers both ways of saving in one form: the first device leaves the dialog open for the next,
// the second closes it.
TEST_F(DeviceEditDlg, SaveAndContinueEmptiesTheFormReturnActsAsOkEscapeDoesNothing)
{
    CDeviceEditDlg* dlg = dialog(-1);
    type(dlg->nameEdit(), QStringLiteral("First"));
    type(dlg->addressEdit(), QStringLiteral("127.0.2.11"));
    QTest::mouseClick(dlg->saveAndContinueButton(), Qt::LeftButton);
    ASSERT_EQ(m_added->rowCount(), 1) << toastText().toStdString();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->nameEdit()->text().isEmpty());
    EXPECT_TRUE(dlg->addressEdit()->text().isEmpty());
    // Emptying the form puts the default port back instead of leaving the field blank.
    EXPECT_EQ(dlg->portEdit()->text(), QStringLiteral("34567"));

    type(dlg->addressEdit(), QStringLiteral("127.0.2.12"));
    // The name followed the address while the operator typed none of their own.
    EXPECT_EQ(dlg->nameEdit()->text(), QStringLiteral("127.0.2.12"));
    // QDialog closes on Escape by default, so this checks that the dialog suppresses it and that
    // nothing is saved.
    QTest::keyClick(dlg->addressEdit(), Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(m_added->rowCount(), 1);
    QTest::keyClick(dlg->addressEdit(), Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    // Return must end the dialog as accepted; a hidden dialog alone could also mean a cancel.
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    ASSERT_EQ(m_added->rowCount(), 2);
    EXPECT_EQ(FieldText::read(deviceRecord(lastAddedId()).Name), QStringLiteral("127.0.2.12"));
}

// Each row spoils one field of an otherwise acceptable form, so the expected message can come from
// that field alone.
TEST_F(DeviceEditDlg, BadInputIsRefusedWithItsReasonAndNothingIsAdded)
{
    const QString wide22 = QString(22, QChar(0x76D1)); // 66 bytes in UTF-8, within the 31 characters
    struct Case {
        const char* what;
        int type;
        QString name;
        QString value;
        QString port;
        QString user;
        QString password;
        QString toast;
    };
    const QString ok = QStringLiteral("127.0.2.21");
    const QString port = QStringLiteral("34567");
    const QString admin = QStringLiteral("admin");
    const QString portMessage = QStringLiteral("The port must be a number from 1 to 65535!");
    // The limits are tested just outside: port 0 and 65536 around 1 to 65535, 256 as an address
    // part, and 11 cloud ID digits between the accepted 10 and 12. The same 66-byte text serves
    // for name, user and password.
    const Case cases[] = {
        {"empty name", 0, QString(), ok, port, admin, QString(), QStringLiteral("Device name is Empty!")},
        {"long name", 0, wide22, ok, port, admin, QString(),
         QStringLiteral("Device name Maximum character limit is 64")},
        {"empty address", 0, QStringLiteral("N"), QString(), port, admin, QString(),
         QStringLiteral("Input IP or Domain!")},
        {"part above 255", 0, QStringLiteral("N"), QStringLiteral("10.0.0.256"), port, admin, QString(),
         QStringLiteral("Invalid IP address!")},
        {"empty port", 0, QStringLiteral("N"), ok, QString(), admin, QString(), portMessage},
        {"port not a number", 0, QStringLiteral("N"), ok, QStringLiteral("8a"), admin, QString(), portMessage},
        {"port 0", 0, QStringLiteral("N"), ok, QStringLiteral("0"), admin, QString(), portMessage},
        {"port 65536", 0, QStringLiteral("N"), ok, QStringLiteral("65536"), admin, QString(), portMessage},
        {"cloud ID of 11", 2, QStringLiteral("N"), QStringLiteral("0123456789a"), port, admin, QString(),
         QStringLiteral("Wrong serial format!")},
        {"empty UUID", 4, QStringLiteral("N"), QString(), port, admin, QString(), QStringLiteral("Input UUID!")},
        {"empty IPv6", 5, QStringLiteral("N"), QString(), port, admin, QString(),
         QStringLiteral("Input ipv6 address!")},
        {"bad IPv6", 5, QStringLiteral("N"), QStringLiteral("1::2::3"), port, admin, QString(),
         QStringLiteral("Invalid ipv6 address!")},
        {"empty user", 0, QStringLiteral("N"), ok, port, QString(), QString(), QStringLiteral("User name is Empty!")},
        {"long user", 0, QStringLiteral("N"), ok, port, wide22, QString(),
         QStringLiteral("User name Maximum character limit is 64")},
        {"long password", 0, QStringLiteral("N"), ok, port, admin, wide22,
         QStringLiteral("Password Maximum character limit is 64")},
    };
    // One dialog serves all rows, as a refusal leaves it open. The loop therefore sets the login
    // type and every field the row uses again, so that nothing carries over from the row before.
    CDeviceEditDlg* dlg = dialog(-1);
    for (const Case& c : cases) {
        // Four port rows in succession expect the same message; without clearing, a row that
        // raised no notice would pass on the previous one's.
        clearToast();
        chooseLoginType(dlg, c.type);
        // setText instead of keys: it bypasses validators, so a port such as "8a" reaches the
        // check behind OK. It also keeps the first row's name empty, since a typed address is
        // copied into a name the operator has not filled in.
        dlg->nameEdit()->setText(c.name);
        QLineEdit* field = c.type == 0 ? dlg->addressEdit()
            : c.type == 2              ? dlg->cloudIdEdit()
            : c.type == 4              ? dlg->uuidEdit()
                                       : dlg->ipv6Edit();
        field->setText(c.value);
        dlg->portEdit()->setText(c.port);
        dlg->userEdit()->setText(c.user);
        dlg->passwordEdit()->setText(c.password);
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        EXPECT_EQ(toastText(), c.toast) << c.what;
        EXPECT_TRUE(dlg->isVisible()) << c.what;
        EXPECT_TRUE(dlg->refusalLabel()->isVisible()) << c.what;
        EXPECT_EQ(dlg->refusalLabel()->text(), c.toast) << c.what;
        EXPECT_EQ(m_added->rowCount(), 0) << c.what;
    }
}

TEST_F(DeviceEditDlg, ACloudIdTakesOnlyHexDigitsAndTheLengthsTheLibraryKnows)
{
    CDeviceEditDlg* dlg = dialog(-1);
    chooseLoginType(dlg, CDeviceEditDlg::ByCloudId);
    // The g, x and Z are dropped while typing and the rest stays in order with its case: 0g1x2Z3aF
    // becomes 0123aF.
    QTest::keyClicks(dlg->cloudIdEdit(), QStringLiteral("0g1x2Z3aF"));
    EXPECT_EQ(dlg->cloudIdEdit()->text(), QStringLiteral("0123aF"));
    // The accepted lengths: 10, 12 and 16 digits. Each ID also serves as the device name, which
    // keeps the names distinct, as a name already in use is refused.
    for (const char* id : {"0123456789", "0123456789ab", "0123456789abcdef"}) {
        type(dlg->nameEdit(), QString::fromLatin1(id));
        type(dlg->cloudIdEdit(), QString::fromLatin1(id));
        QTest::mouseClick(dlg->saveAndContinueButton(), Qt::LeftButton);
        ASSERT_EQ(FieldText::read(deviceRecord(lastAddedId()).CloudID), QString::fromLatin1(id))
            << toastText().toStdString();
        // Saving empties the form, so the login type is chosen again before the next ID is typed.
        chooseLoginType(dlg, CDeviceEditDlg::ByCloudId);
    }
}

// The character is removed by the form while typing, before any save, and the text already entered
// is kept.
TEST_F(DeviceEditDlg, AForbiddenCharacterTypedIntoTheNameIsTakenBackAtOnce)
{
    CDeviceEditDlg* dlg = dialog(-1);
    QTest::keyClicks(dlg->nameEdit(), QStringLiteral("Gate"));
    QTest::keyClicks(dlg->nameEdit(), QStringLiteral("|"));
    EXPECT_EQ(dlg->nameEdit()->text(), QStringLiteral("Gate"));
    EXPECT_EQ(toastText(), QStringLiteral("Device name can't contains ?\\/*\"<>|'"));
}

TEST_F(DeviceEditDlg, EditingNameAndGroupMovesTheDeviceInTheTrees)
{
    // The group must exist before the dialog opens, as it is picked from the group combo by its
    // name.
    const int group = m_facade->addGroup(QStringLiteral("Yard"));
    ASSERT_GT(group, 0);
    const int id = addByFacade(0, QStringLiteral("127.0.2.31"), QString(), QString(), QStringLiteral("Old"));
    ASSERT_GT(id, 0);

    CDeviceEditDlg* dlg = dialog(id);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Edit Device"));
    EXPECT_FALSE(dlg->saveAndContinueButton()->isVisible());
    EXPECT_FALSE(dlg->vendorCombo()->isEnabled());
    EXPECT_EQ(dlg->nameEdit()->text(), QStringLiteral("Old"));
    type(dlg->nameEdit(), QStringLiteral("New"));
    dlg->groupCombo()->setCurrentIndex(dlg->groupCombo()->findText(QStringLiteral("Yard")));
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible()) << toastText().toStdString();

    const Pelk_DeviceInfo record = deviceRecord(id);
    EXPECT_EQ(FieldText::read(record.Name), QStringLiteral("New"));
    EXPECT_EQ(record.GroupID, group);
    EXPECT_TRUE(waitUntil(
        [&] {
            // Looked up again on each poll, so no item pointer is held while the tree changes. The
            // parent is checked for null because a top-level item has none.
            const QStandardItem* item = CModelManager::instance()->trees()->findDeviceItem(ModelNo::DeviceTree, id);
            return item && item->text() == QStringLiteral("New") && item->parent()
                && item->parent()->data(ItemRole::Id).toInt() == group;
        },
        kBudgetMs));
    EXPECT_TRUE(waitUntil([&] { return addedCell(id, 4) == QStringLiteral("Yard"); }, kBudgetMs));
    // The fixture removes devices but not groups, so the group is removed here, after the device
    // that belongs to it.
    removeAllDevices();
    m_facade->removeGroup(group);
}

// Saves the UUID device without any change and the IPv6 device with a new name; in both, the login
// type and the identifier must come back as they were.
TEST_F(DeviceEditDlg, EditingAUuidOrIpv6DeviceKeepsItsTypeAndAddress)
{
    const int uuid = addByFacade(4, QString(), QStringLiteral("uuid-77"), QString(), QStringLiteral("Uuid"));
    const int ipv6 = addByFacade(5, QStringLiteral("::5"), QString(), QString(), QStringLiteral("Six"));
    ASSERT_GT(uuid, 0);
    ASSERT_GT(ipv6, 0);
    ASSERT_EQ(deviceRecord(uuid).LoginType, 4);
    ASSERT_EQ(deviceRecord(ipv6).LoginType, 5);

    CDeviceEditDlg* dlg = dialog(uuid);
    EXPECT_EQ(dlg->loginTypeCombo()->currentData().toInt(), 4);
    EXPECT_EQ(dlg->uuidEdit()->text(), QStringLiteral("uuid-77"));
    EXPECT_TRUE(dlg->uuidEdit()->isVisible());
    EXPECT_FALSE(dlg->addressEdit()->isVisible());
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    Pelk_DeviceInfo record = deviceRecord(uuid);
    EXPECT_EQ(record.LoginType, 4);
    EXPECT_EQ(FieldText::read(record.CloudID), QStringLiteral("uuid-77"));

    dlg = dialog(ipv6);
    EXPECT_EQ(dlg->loginTypeCombo()->currentData().toInt(), 5);
    EXPECT_EQ(dlg->ipv6Edit()->text(), QStringLiteral("::5"));
    EXPECT_TRUE(dlg->portEdit()->isVisible());
    type(dlg->nameEdit(), QStringLiteral("Six2"));
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    record = deviceRecord(ipv6);
    EXPECT_EQ(record.LoginType, 5);
    EXPECT_EQ(FieldText::read(record.Address), QStringLiteral("::5"));
    EXPECT_EQ(FieldText::read(record.Name), QStringLiteral("Six2"));
}

// The password mixes characters of different UTF-8 lengths: 6 characters make 1+2+1+1+3+3 = 11
// bytes.
TEST_F(DeviceEditDlg, ANonAsciiPasswordSurvivesEditAndSaveByteForByte)
{
    const QString password = QStringLiteral("p\u00e4ss\u20ac\u76d1");
    const int id = addByFacade(0, QStringLiteral("127.0.2.41"), QString(), password, QStringLiteral("Pw"));
    ASSERT_GT(id, 0);
    // The second round loads what the first one saved, so a conversion that alters the text on
    // loading or saving shows up even if one pass looks right.
    for (int save = 0; save < 2; ++save) {
        CDeviceEditDlg* dlg = dialog(id);
        EXPECT_EQ(dlg->passwordEdit()->text(), password);
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        const Pelk_DeviceInfo record = deviceRecord(id);
        // Compares the stored bytes themselves with the UTF-8 form, not text decoded again.
        EXPECT_EQ(QByteArray(record.Password), password.toUtf8()) << "save " << save;
    }
}

// The removal of the device being edited starts while its dialog is open: "OK" says why the
// edit is refused, the dialog stays for the operator to read it, and the device keeps its name.
TEST_F(DeviceEditDlg, SavingADeviceWhoseRemovalRunsSaysWhyAndChangesNothing)
{
    const int id = addByFacade(0, QStringLiteral("127.0.2.7"), QString(), QString(), QStringLiteral("Gate"));
    ASSERT_GT(id, 0);
    CDeviceEditDlg* dlg = dialog(id);
    type(dlg->nameEdit(), QStringLiteral("Other"));
    // Declared before the removal starts and destroyed when the test body ends, so it is gone by
    // the time TearDown removes the devices.
    HeldRemovals held;
    ASSERT_EQ(m_facade->startRemoveDevice(id), 1);

    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    // The message carries the stored name Gate, not the Other typed into the form.
    const QString why = QStringLiteral("The device Gate is being removed and cannot be edited.");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->refusalLabel()->text(), why);
    EXPECT_EQ(toastText(), why);
    Pelk_DeviceInfo record;
    // The return value of 1 shows that the device can still be read, so the unchanged name comes
    // from a real record and not from an empty one.
    ASSERT_EQ(m_facade->getDeviceInfo(id, &record), 1);
    EXPECT_EQ(FieldText::read(record.Name), QStringLiteral("Gate"));
}

// The notice stands where the screen puts it, away from the dialog the operator looks at: the
// dialog shows the reason under its buttons too, until the next show or a successful save.
TEST_F(DeviceEditDlg, ARefusedAddShowsTheLibrarysReason)
{
    ASSERT_GT(addByFacade(0, QStringLiteral("127.0.2.51"), QString(), QString(), QStringLiteral("Taken")), 0);
    CDeviceEditDlg* dlg = dialog(-1);
    EXPECT_FALSE(dlg->refusalLabel()->isVisible());
    type(dlg->nameEdit(), QStringLiteral("Other"));
    type(dlg->addressEdit(), QStringLiteral("127.0.2.51"));
    dlg->vendorCombo()->setCurrentIndex(dlg->vendorCombo()->findData(1));
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    const QString addressTaken = CGlobalLogic::getErrorText(PELK_ERR_DEVICE_ADDRESS_EXISTS);
    EXPECT_EQ(toastText(), addressTaken);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->refusalLabel()->isVisible());
    EXPECT_EQ(dlg->refusalLabel()->text(), addressTaken);
    // The name now clashes while the address ending in 52 is free, so the reason must change from
    // the address to the name, in the notice and in the label.
    type(dlg->nameEdit(), QStringLiteral("Taken"));
    type(dlg->addressEdit(), QStringLiteral("127.0.2.52"));
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    EXPECT_EQ(toastText(), CGlobalLogic::getErrorText(PELK_ERR_DEVICE_NAME_EXISTS));
    EXPECT_EQ(dlg->refusalLabel()->text(), CGlobalLogic::getErrorText(PELK_ERR_DEVICE_NAME_EXISTS));
    EXPECT_EQ(m_added->rowCount(), 1);

    // Just the name is typed: the address ending in 52 is still in the form, because a refusal
    // does not empty it.
    type(dlg->nameEdit(), QStringLiteral("Fresh"));
    QTest::mouseClick(dlg->saveAndContinueButton(), Qt::LeftButton);
    EXPECT_EQ(m_added->rowCount(), 2);
    // Save and continue leaves the dialog open, so the hidden label is due to the successful save
    // and not to a closed window.
    EXPECT_FALSE(dlg->refusalLabel()->isVisible()) << "a saved device leaves no reason behind";
}
