// The device manager's group dialog over a fake slice: no library, no simulator, no login. The
// names it refuses are those the slice lists, what it sends is what the slice receives, and a
// refusal of the slice reaches the operator with its text while the dialog keeps the name.
#include "FakeDeviceManagerLogic.h"

#include "devicemanager/CAddGroupDlg.h"
#include "ground/CGlobalLogic.h"
#include "widgets/FancyMessageBox.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

class GroupToastEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { FancyMessageBox::release(); }
};

[[maybe_unused]] const auto* const g_groupFakeEnvironment = ::testing::AddGlobalTestEnvironment(new GroupToastEnvironment);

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
    struct Case
    {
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
