// The list widget driven by real clicks on its rows and close cells, and by keys.
#include "widgets/CListWidget.h"

#include "widgets/ItemRoles.h"

#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh, shown list of three rows with no current row. Column 0 holds the text
// and column 1 is the close cell.
class ListWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"one", "two", "three"})
            m_list.addItem(QString::fromLatin1(name), QString::fromLatin1(name).toUpper());
        m_list.resize(200, 200);
        m_list.show();
        // The clicks need laid-out rows to aim at. A fatal failure here makes gtest skip the test
        // body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_list));
    }
    // visualRect answers in viewport coordinates, which is why the mouse events go to the viewport
    // and not to the list itself.
    QPoint cell(int row, int column) const { return m_list.visualRect(m_list.model()->index(row, column)).center(); }
    void click(int row, int column)
    {
        QTest::mouseClick(m_list.viewport(), Qt::LeftButton, Qt::NoModifier, cell(row, column));
    }

    CListWidget m_list;
};

} // namespace

TEST_F(ListWidget, ClicksChangeTheCurrentRowOnceAndTheCloseCellOnlyAsks)
{
    // The second argument of addItem is stored under this role on column 0, apart from the text
    // shown.
    EXPECT_EQ(m_list.topLevelItem(1)->data(0, ItemRole::ListValue).toString(), QStringLiteral("TWO"));
    QSignalSpy rows(&m_list, qOverload<int, int>(&CListWidget::currentRowChanged));
    QSignalSpy activated(&m_list, &CListWidget::activted);
    QSignalSpy closed(&m_list, &CListWidget::closed);

    click(1, 0);
    ASSERT_EQ(rows.count(), 1);
    // The arguments are the new row and then the previous one, with -1 for no row. takeFirst also
    // empties the spy, so the next counts start from zero.
    EXPECT_EQ(rows.takeFirst(), (QList<QVariant>{1, -1}));
    EXPECT_EQ(activated.count(), 1);
    click(1, 0); // already current
    EXPECT_EQ(rows.count(), 0);

    // A click on the close cell only emits the index. The row stays in the list, as the later
    // click on it shows, and row 1 stays current.
    click(2, 1);
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.first().first().value<QModelIndex>().row(), 2);
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(m_list.currentRowIndex().row(), 1);

    // A locked row cannot become current.
    m_list.topLevelItem(0)->setData(0, ItemRole::ListLocked, 1);
    click(0, 0);
    EXPECT_EQ(rows.count(), 0);
    click(2, 0);
    // The previous row is still 1, which confirms that the click on locked row 0 did not move the
    // current row.
    EXPECT_EQ(rows.takeFirst(), (QList<QVariant>{2, 1}));
}

TEST_F(ListWidget, KeysActOnTheCurrentRowOnly)
{
    QSignalSpy activated(&m_list, &CListWidget::activted);
    QSignalSpy closed(&m_list, &CListWidget::closed);
    m_list.setFocus();
    // Nothing has been made current yet, so neither key has a row to act on and both signals must
    // stay silent.
    QTest::keyClick(&m_list, Qt::Key_Return);
    QTest::keyClick(&m_list, Qt::Key_Delete);
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(closed.count(), 0);

    // Setting the row from code must not activate it: the count of 1 below comes from the Return
    // key alone.
    m_list.setCurrentRow(2);
    QTest::keyClick(&m_list, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.first().first().value<QModelIndex>().row(), 2);
    QTest::keyClick(&m_list, Qt::Key_Backspace);
    ASSERT_EQ(closed.count(), 1);
    // With Shift held, Return is not an activation, so the count stays at 1.
    QTest::keyClick(&m_list, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(activated.count(), 1);
}

TEST_F(ListWidget, RemovingARowSelectsTheRowThatTakesItsPlace)
{
    QSignalSpy rows(&m_list, qOverload<int, int>(&CListWidget::currentRowChanged));
    m_list.setCurrentRow(2);
    m_list.setCurrentItemText(QStringLiteral("three!"));
    EXPECT_EQ(m_list.topLevelItem(2)->text(0), QStringLiteral("three!"));
    // Drops the change reported by setCurrentRow, so that what the spy holds at the end comes from
    // the removals.
    rows.clear();

    m_list.removeItem(m_list.model()->index(2, 0)); // the last: the new last row
    EXPECT_EQ(m_list.currentRowIndex().row(), 1);
    // Row 1, "two", is current here. Removing the row above shifts it to row 0, and the current
    // row moves along with its item.
    m_list.removeItem(m_list.model()->index(0, 0));
    EXPECT_EQ(m_list.currentRowIndex().row(), 0);
    EXPECT_EQ(m_list.topLevelItem(0)->text(0), QStringLiteral("two"));
    m_list.removeItem(m_list.model()->index(0, 0));
    EXPECT_EQ(m_list.topLevelItemCount(), 0);
    ASSERT_FALSE(rows.isEmpty());
    // Once the list is empty both values are -1: the previous row is not reported as 0, since that
    // row no longer exists.
    EXPECT_EQ(rows.last(), (QList<QVariant>{-1, -1}));
}

TEST_F(ListWidget, AHeldCloseCellPaintsDarkAndAReleaseRestoresTheHoverFill)
{
    // Three clearly different colours let one sampled pixel tell which fill the delegate chose.
    // They are set before initFrom below, which copies the viewport's palette into the option.
    QPalette palette = m_list.palette();
    palette.setColor(QPalette::AlternateBase, QColor(0, 200, 0));
    palette.setColor(QPalette::Dark, QColor(200, 0, 0));
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    m_list.setPalette(palette);
    const QPoint close = cell(1, 1);

    QTest::mouseMove(m_list.viewport(), close);
    // A press without a release keeps the cell held, and the delegate remembers it as its pressed
    // index until the release further down.
    QTest::mousePress(m_list.viewport(), Qt::LeftButton, Qt::NoModifier, close);
    ASSERT_EQ(m_list.listDelegate()->pressedIndex(), m_list.model()->index(1, 1));
    // The hover state of the offscreen platform is not driven by the test's moves alone, so the
    // cell is painted as the view paints a hovered cell.
    QStyleOptionViewItem option;
    option.initFrom(m_list.viewport());
    option.rect = QRect(0, 0, 16, 18);
    option.state |= QStyle::State_MouseOver;
    QImage picture(16, 18, QImage::Format_RGB32);
    // Starts from white on each call, so a colour left by the earlier painting cannot pass for the
    // new one.
    auto paintCell = [&] {
        picture.fill(Qt::white);
        QPainter painter(&picture);
        m_list.listDelegate()->paint(&painter, option, m_list.model()->index(1, 1));
        return picture.pixelColor(8, 1);
    };
    // The option says hovered in both paintings, so the dark fill here shows that a held cell
    // takes precedence over hover. After the release the same option gives the AlternateBase
    // colour, because only the pressed index has changed.
    EXPECT_EQ(paintCell(), QColor(200, 0, 0));
    QTest::mouseRelease(m_list.viewport(), Qt::LeftButton, Qt::NoModifier, close);
    EXPECT_EQ(paintCell(), QColor(0, 200, 0));
    EXPECT_FALSE(m_list.listDelegate()->pressedIndex().isValid());
}
