// The arm schedule table: the channel column keeps the standard editor; a kind cell opens a
// combo box at its stored choice (none yet → "not defined") and keeps the choice under its role
// with the matching text.
#include "alarms/CAlarmDefinedTable.h"

#include "WaitUntil.h"
#include "DoubleClick.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kRole = CAlarmDefinedTableDelegate::kAlarmDefinedRole;

class AlarmDefinedTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_table = std::make_unique<CAlarmDefinedTable>();
        m_table->resize(600, 200);
        m_table->setRowCount(3);
        for (int row = 0; row < 3; ++row) {
            m_table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Channel %1").arg(row + 1)));
            for (int column = 1; column < 5; ++column)
                m_table->setItem(row, column, new QTableWidgetItem);
        }
        m_table->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_table.get()));
    }

    // Opens the cell's editor by a double-click and returns it.
    QWidget* edit(int row, int column)
    {
        const QModelIndex index = m_table->model()->index(row, column);
        const QPoint centre = m_table->visualRect(index).center();
        QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {}, centre);
        doubleClickAt(m_table->viewport(), centre);
        return QApplication::focusWidget();
    }

    std::unique_ptr<CAlarmDefinedTable> m_table;
};

} // namespace

TEST_F(AlarmDefinedTable, HeadersAndTheChannelColumnsStandardEditor)
{
    const QStringList headers{"Channel", "Motion Detect", "Video Cover", "Video Loss", "External Alarm"};
    ASSERT_EQ(m_table->columnCount(), 5);
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(m_table->horizontalHeaderItem(column)->text(), headers[column]);
    EXPECT_EQ(m_table->itemDelegate()->sizeHint(QStyleOptionViewItem(), m_table->model()->index(0, 1)).height(), 18);

    QWidget* editor = edit(1, 0);
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    QTest::keyClicks(editor, QStringLiteral("Gate"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The standard editor starts with the text selected.
    ASSERT_TRUE(waitUntil([&] { return m_table->item(1, 0)->text() == QStringLiteral("Gate"); }, 30000))
        << m_table->item(1, 0)->text().toStdString();
    EXPECT_FALSE(m_table->item(1, 0)->data(kRole).isValid());
}

TEST_F(AlarmDefinedTable, AKindCellKeepsTheChosenIndexAndItsText)
{
    struct Case {
        int row;
        int column;
        int keyDowns; // from where the editor opens
        int expectedOpenAt;
        int stored;
        const char* text;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 0, "Not Defined"}, // no choice yet: opens at "not defined"
        {0, 2, 1, 0, 1, "Day Time"},
        {0, 2, 0, 1, 1, "Day Time"}, // reopens at the stored choice
        {2, 4, 1, 0, 1, "Day Time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << ',' << c.column << " downs " << c.keyDowns);
        auto* combo = qobject_cast<QComboBox*>(edit(c.row, c.column));
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(1), QStringLiteral("Defined"));
        EXPECT_EQ(combo->currentIndex(), c.expectedOpenAt);
        for (int i = 0; i < c.keyDowns; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Return);
        // The view commits the editor's data from its event loop.
        ASSERT_TRUE(waitUntil([&] { return m_table->item(c.row, c.column)->text() == QLatin1String(c.text); }, 30000));
        EXPECT_EQ(m_table->item(c.row, c.column)->data(kRole), QVariant(c.stored));
        EXPECT_EQ(m_table->item(c.row, c.column)->text(), QLatin1String(c.text));
    }
    // Back to "not defined" with the up key.
    auto* combo = qobject_cast<QComboBox*>(edit(0, 2));
    ASSERT_NE(combo, nullptr);
    QTest::keyClick(combo, Qt::Key_Up);
    QTest::keyClick(combo, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return m_table->item(0, 2)->data(kRole) == QVariant(0); }, 30000));
    EXPECT_EQ(m_table->item(0, 2)->text(), QStringLiteral("Not Defined"));
}
