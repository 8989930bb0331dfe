// The login dialog on a plain X11 desktop, typed at with the real keyboard: the keypad Enter key
// tries to log in whichever edit has the focus. Offscreen key clicks reach the dialog's shortcut
// by another way than a key of the X server does, and miss the fault.
#include "X11Desktop.h"

#include "ground/CGlobalLogic.h"
#include "shell/CLoginDlg.h"
#include "widgets/FancyMessageBox.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The library reads ORVANE_HOME when it starts: a throw-away base folder, set before the facade
// exists. Nobody is logged in.
class LoginEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_base->isValid());
        qputenv("ORVANE_HOME", m_base->path().toUtf8());
    }
    void TearDown() override
    {
        FancyMessageBox::release();
        CGlobalLogic::destroyInstance();
    }

private:
    std::unique_ptr<QTemporaryDir> m_base = std::make_unique<QTemporaryDir>();
};

[[maybe_unused]] const auto* const g_loginX11Environment = ::testing::AddGlobalTestEnvironment(new LoginEnvironment);

bool toastShows(const QString& text)
{
    const FancyMessageBox* toast = FancyMessageBox::instance();
    return toast && toast->isVisible() && toast->text() == text;
}

} // namespace

// With the user name left empty the attempt ends in its toast, so the key's effect shows without
// a login going through.
TEST(LoginDialogOnX11, KeypadEnterTriesToLogInFromEitherEdit)
{
    ASSERT_TRUE(x11::onX11());
    const QString refused = QStringLiteral("Identification failed: user is empty!");
    for (const char* focus : {"UserName", "Password"}) {
        SCOPED_TRACE(focus);
        if (FancyMessageBox* toast = FancyMessageBox::instance())
            toast->hide();
        CLoginDlg dialog;
        ASSERT_TRUE(x11::showAndWait(&dialog));
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        dialog.findChild<QLineEdit*>(QStringLiteral("UserName"))->clear();
        auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(focus));
        edit->setFocus();
        ASSERT_TRUE(x11::waitFor([edit] { return edit->hasFocus(); }));
        ASSERT_TRUE(x11::xdotool({QStringLiteral("key"), QStringLiteral("KP_Enter")}));
        EXPECT_TRUE(x11::waitFor([&] { return toastShows(refused); }));
        EXPECT_TRUE(dialog.isVisible());
    }
}
