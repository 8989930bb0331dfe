// The view list's right-press report, with real presses on a shown view.
#include "widgets/CMyListView.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MyListView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two projects of one name: they differ only in their id.
        for (const char* name : {"Lobby", "Lobby", "Gate"})
            m_model.appendRow(new QStandardItem(QString::fromLatin1(name)));
        m_view.setModel(&m_model);
        m_view.resize(200, 300);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        // A view that gets the focus makes its first row current: start without one.
        m_view.selectionModel()->clearCurrentIndex();
    }
    QPoint rowCentre(int row) const { return m_view.visualRect(m_model.index(row, 0)).center(); }
    QPoint below() const { return QPoint(100, m_view.visualRect(m_model.index(2, 0)).bottom() + 40); }
    void pressBoth(const QPoint& at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, m_view.viewport()->mapToGlobal(at), Qt::RightButton,
                          Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(m_view.viewport(), &press);
    }

    QStandardItemModel m_model;
    CMyListView m_view;
};

} // namespace

TEST_F(MyListView, ARightPressReportsTheCurrentItemAndNothingElseDoes)
{
    QSignalSpy reported(&m_view, &CMyListView::rightClicked);

    // No current item yet: a right press on the empty area reports nothing.
    QTest::mouseClick(m_view.viewport(), Qt::RightButton, Qt::NoModifier, below());
    EXPECT_EQ(reported.count(), 0);

    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(1));
    EXPECT_EQ(reported.count(), 0);
    EXPECT_EQ(m_view.currentIndex().row(), 1);

    QTest::mouseClick(m_view.viewport(), Qt::RightButton, Qt::NoModifier, rowCentre(2));
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.last().at(0).value<QModelIndex>().row(), 2);

    // Below the items: the item current before.
    QTest::mouseClick(m_view.viewport(), Qt::RightButton, Qt::NoModifier, below());
    ASSERT_EQ(reported.count(), 2);
    EXPECT_EQ(reported.last().at(0).value<QModelIndex>().row(), 2);

    // Left and right held together is no right press.
    pressBoth(rowCentre(0));
    EXPECT_EQ(reported.count(), 2);
}
