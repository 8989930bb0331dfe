// The device manager's dialogs over a fake slice: no library, no simulator, no login. The group
// dialog's refused names are those the slice lists, what it sends is what the slice receives,
// and a refusal of the slice reaches the operator with its text while the dialog keeps the
// name. The device dialog offers the vendors the slice says can be added.
#include "FakeDeviceManagerLogic.h"

#include "devicemanager/CAddGroupDlg.h"
#include "devicemanager/CDeviceEditDlg.h"
#include "ground/CAppSettings.h"
#include "ground/CGlobalLogic.h"
#include "widgets/FancyMessageBox.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

class GroupToastEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { FancyMessageBox::release(); }
};

[[maybe_unused]] const auto* const g_groupFakeEnvironment =
    ::testing::AddGlobalTestEnvironment(new GroupToastEnvironment);

QToolButton* buttonNamed(QWidget* window, const QString& text)
{
    for (QToolButton* button : window->findChildren<QToolButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

TEST(GroupDialogOnFakeLogic, SaveSendsANewNameAndRefusesOneTheSliceListsOrRefuses)
{
    struct Case {
        const char* what;
        const char* name;
        int result;
        bool sent;
        bool accepted;
        QString toast;
    };
    const Case cases[] = {
        {"a new name", "Yard", 1, true, true, QStringLiteral("Added Success!")},
        {"a listed name", "Gate", 1, false, false, QStringLiteral("Group name exist!")},
        {"refused by the slice", "Roof", PELK_ERR_SERVER_CONNECT, true, false,
         CGlobalLogic::getErrorText(PELK_ERR_SERVER_CONNECT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDeviceManagerLogic logic;
        logic.groups = {QStringLiteral("Gate")};
        logic.addGroupResult = c.result;
        CAddGroupDlg dialog(&logic);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* name = dialog.findChild<QLineEdit*>();
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromUtf8(c.name));
        QToolButton* save = buttonNamed(&dialog, QStringLiteral("Save"));
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);

        EXPECT_EQ(logic.sentGroups, c.sent ? QStringList{QString::fromUtf8(c.name)} : QStringList{});
        EXPECT_EQ(FancyMessageBox::instance()->text(), c.toast);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        // A name that was not taken stays for the operator to change.
        if (!c.accepted) {
            EXPECT_EQ(name->text(), QString::fromUtf8(c.name));
        }
    }
}

// Each vendor the mask names by its row of the vendor table, in the table's order and under the
// one name every window uses; a bit no row names (7, or 5 and 6, which no connection speaks)
// offers nothing, and a single vendor needs no choice.
TEST(DeviceDialogOnFakeLogic, OffersTheVendorsTheMaskNamesThatHaveARow)
{
    const QString maker = CAppSettings::getDefaultVendor();
    const QStringList four{maker, QStringLiteral("HK"), QStringLiteral("DH"), QStringLiteral("Onvif")};
    struct Case {
        const char* what;
        int cap;
        QStringList names;
        QList<int> codes;
    };
    const Case cases[] = {
        {"the maker's protocol alone", 1, {maker}, {PELK_VENDOR_MAKER}},
        {"the library's mask", 143, four, {PELK_VENDOR_MAKER, PELK_VENDOR_HCNET, PELK_VENDOR_DHNET, PELK_VENDOR_ONVIF}},
        {"every bit", 0xff, four, {PELK_VENDOR_MAKER, PELK_VENDOR_HCNET, PELK_VENDOR_DHNET, PELK_VENDOR_ONVIF}},
        {"bits of no vendor", (1 << 5) | (1 << 6) | (1 << 7), {}, {}},
        {"ONVIF and dhnetsdk",
         (1 << PELK_VENDOR_ONVIF) | (1 << PELK_VENDOR_DHNET),
         {QStringLiteral("DH"), QStringLiteral("Onvif")},
         {PELK_VENDOR_DHNET, PELK_VENDOR_ONVIF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDeviceManagerLogic logic;
        logic.vendorCap = c.cap;
        CDeviceEditDlg dialog(&logic);
        QComboBox* combo = dialog.vendorCombo();
        QStringList names;
        QList<int> codes;
        for (int i = 0; i < combo->count(); ++i) {
            names << combo->itemText(i);
            codes << combo->itemData(i).toInt();
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(combo->isVisibleTo(&dialog), c.names.size() > 1);
    }
}
