// The map source dialog: both texts are required, Browse fills the picture (also with nothing),
// the name takes 16 characters, Enter in the name is OK and Cancel adds nothing.
#include "emap/CEditMapSources.h"
#include "widgets/FancyMessageBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives a shown dialog with synthetic clicks and keys, and reads the outcome from the addMap
// signal, the dialog's result and the message box text. SetUp waits until the window is exposed so
// input reaches a visible window, then looks up both line edits by object name. The message box is
// reached through instance() and outlives a test, so its text is cleared first; otherwise a
// leftover message could satisfy a toast() check.
class EditMapSources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dialog));
        m_path = m_dialog.findChild<QLineEdit*>(QStringLiteral("filepath"));
        m_name = m_dialog.findChild<QLineEdit*>(QStringLiteral("mapName"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // pointers unchecked.
        ASSERT_TRUE(m_path && m_name);
        FancyMessageBox::instance()->setText(QString());
    }
    // The chooser is set through a static call and is not tied to m_dialog; without this reset,
    // one test's lambda would stay in place for the next.
    void TearDown() override { CEditMapSources::setPictureChooser(nullptr); }

    void click(const char* name)
    {
        QTest::mouseClick(m_dialog.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }
    QString toast() const { return FancyMessageBox::instance()->text(); }

    CEditMapSources m_dialog;
    QLineEdit* m_path = nullptr;
    QLineEdit* m_name = nullptr;
};

TEST_F(EditMapSources, BothTextsAreRequiredPathFirst)
{
    QSignalSpy added(&m_dialog, &CEditMapSources::addMap);
    // Both fields start empty, so the first message shows which check runs first.
    click("ok");
    EXPECT_EQ(toast(), QStringLiteral("The path of picture is empty!"));
    m_dialog.setPicturePath(QStringLiteral("/tmp/a.png"));
    click("ok");
    EXPECT_EQ(toast(), QStringLiteral("The name of picture is empty!"));
    EXPECT_EQ(added.count(), 0);
    EXPECT_TRUE(m_dialog.isVisible());
}

TEST_F(EditMapSources, BrowseCancelledEmptiesThePicture)
{
    m_dialog.setPicturePath(QStringLiteral("/tmp/a.png"));
    CEditMapSources::setPictureChooser([](QWidget*) { return QString(); });
    click("browse");
    // An empty answer replaces the earlier /tmp/a.png instead of leaving it in place.
    EXPECT_TRUE(m_path->text().isEmpty());
    CEditMapSources::setPictureChooser([](QWidget*) { return QStringLiteral("/tmp/b.png"); });
    click("browse");
    EXPECT_EQ(m_path->text(), QStringLiteral("/tmp/b.png"));
}

TEST_F(EditMapSources, EnterInTheNameActsAsOkAndTheNameStopsAtSixteen)
{
    QSignalSpy added(&m_dialog, &CEditMapSources::addMap);
    m_dialog.setPicturePath(QStringLiteral("/tmp/a.png"));
    m_name->setFocus();
    // Seventeen letters are typed, a to q, so exactly the last one must be dropped.
    QTest::keyClicks(m_name, QStringLiteral("abcdefghijklmnopq"));
    EXPECT_EQ(m_name->text(), QStringLiteral("abcdefghijklmnop"));
    QTest::keyClick(m_name, Qt::Key_Return);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), QStringLiteral("/tmp/a.png"));
    EXPECT_EQ(added.at(0).at(1).toString(), QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
}

TEST_F(EditMapSources, CancelAddsNothing)
{
    QSignalSpy added(&m_dialog, &CEditMapSources::addMap);
    m_dialog.setPicturePath(QStringLiteral("/tmp/a.png"));
    // Both texts are filled in, so a missing field cannot be the reason that no signal arrives.
    QTest::keyClicks(m_name, QStringLiteral("Lobby"));
    click("cancel");
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(m_dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(m_dialog.isVisible());
}

} // namespace
