// The frame of the account dialogs: centred once, rounded, dragged only by its bare surface,
// reopened where the operator left it, closed by Escape.
#include "deviceconfig/maintenance/CUserDialogFrame.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class CSampleDialog : public CUserDialogFrame
{
public:
    CSampleDialog()
    {
        auto* layout = new QGridLayout(this);
        layout->setContentsMargins(40, 60, 40, 40);
        label = new QLabel(QStringLiteral("Group"), this);
        ok = new QToolButton(this);
        cancel = new QToolButton(this);
        layout->addWidget(label, 0, 0);
        layout->addWidget(ok, 1, 0);
        layout->addWidget(cancel, 1, 1);
        setFixedSize(400, 300);
        finishFrame(ok, cancel);
        setWindowTitle(QStringLiteral("Sample Dlg"));
    }
    QLabel* label;
    QToolButton* ok;
    QToolButton* cancel;
};

void drag(QWidget* target, QPoint from, QPoint delta)
{
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(target, from + delta);
    // After a move the same screen spot lies elsewhere in the widget's coordinates.
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, from);
}

} // namespace

TEST(UserDialogFrame, CentredRoundedDraggedByBareSurfaceAndReopenedWhereLeft)
{
    CSampleDialog dialog;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(dialog.pos(), QPoint(area.x() + (area.width() - 400) / 2, area.y() + (area.height() - 300) / 2));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(dialog.ok->objectName(), QStringLiteral("CommonToolButton"));
    EXPECT_EQ(dialog.cancel->objectName(), QStringLiteral("CommonToolButton"));

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Showing does not move it over its parent or anywhere else.
    const QPoint centred = dialog.pos();

    // Corners are cut along a 15 px radius; the edges' middles and the inner corner points stay.
    for (const QPoint outside : {QPoint(0, 0), QPoint(3, 3), QPoint(396, 3), QPoint(3, 296), QPoint(396, 296)})
        EXPECT_FALSE(dialog.mask().contains(outside)) << outside.x() << "," << outside.y();
    for (const QPoint inside : {QPoint(200, 0), QPoint(0, 150), QPoint(399, 150), QPoint(200, 299), QPoint(8, 8)})
        EXPECT_TRUE(dialog.mask().contains(inside)) << inside.x() << "," << inside.y();

    // A press on a label is the label's: the dialog stays.
    drag(dialog.label, QPoint(5, 5), QPoint(30, 30));
    EXPECT_EQ(dialog.pos(), centred);

    // The title band and the left margin both move it.
    QPoint expected = centred;
    for (const QPoint start : {QPoint(200, 18), QPoint(10, 150)}) {
        drag(&dialog, start, QPoint(40, 25));
        expected += QPoint(40, 25);
        EXPECT_EQ(dialog.pos(), expected);
    }

    // Escape closes it; reopened, it stays where it was dragged to.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.pos(), expected);
}
