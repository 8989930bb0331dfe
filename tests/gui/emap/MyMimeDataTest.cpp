// The drag payload claims "id" and "mydata" whatever it holds, and a list drag starts only past
// the start-drag distance.
#include "emap/CListWidgetWithDrag.h"
#include "emap/MyMimeData.h"

#include <QApplication>
#include <QDrag>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(MyMimeData, ClaimsItsFormatsEvenWithoutData)
{
    MyMimeData empty;
    EXPECT_TRUE(empty.hasFormat(QStringLiteral("id")));
    EXPECT_TRUE(empty.hasFormat(QStringLiteral("mydata")));
    EXPECT_TRUE(empty.data(QStringLiteral("id")).isEmpty());
    EXPECT_FALSE(empty.hasFormat(QStringLiteral("text/plain")));

    std::unique_ptr<MyMimeData> camera(MyMimeData::forCamera(12, 3));
    EXPECT_EQ(camera->data(QStringLiteral("id")), QByteArray("12_3"));
    EXPECT_FALSE(camera->hasFormat(QStringLiteral("text/plain")));
}

TEST(ListWidgetWithDrag, ADragStartsOnlyPastTheStartDistanceAndCarriesTheText)
{
    CListWidgetWithDrag list;
    list.addItem(QStringLiteral("Gate"));
    list.resize(200, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.setCurrentRow(-1);
    EXPECT_EQ(std::unique_ptr<QMimeData>(list.dragPayload()), nullptr);
    list.setCurrentRow(0);
    std::unique_ptr<QMimeData> payload(list.dragPayload());
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->text(), QStringLiteral("Gate"));
    EXPECT_TRUE(payload->hasFormat(QStringLiteral("id")));

    const QPoint start = list.visualItemRect(list.item(0)).center();
    auto moveWithButton = [&](QPoint to) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), list.viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &move);
    };
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, start);
    moveWithButton(start + QPoint(1, 0));
    EXPECT_TRUE(list.findChildren<QDrag*>().isEmpty());
    moveWithButton(start + QPoint(QApplication::startDragDistance() + 2, 0));
    EXPECT_EQ(list.findChildren<QDrag*>().size(), 1);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, start);
}

} // namespace
