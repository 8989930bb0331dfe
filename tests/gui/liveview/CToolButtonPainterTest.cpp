// The shared painter of the tiles' bar buttons: the state flags and button style of the option
// it draws with, and that it takes over painting of tool buttons only.
#include "liveview/CToolButtonPainter.h"

#include <QEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPixmap>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Each row lists flags that must all be set and flags that must all be clear. A flag in neither
// mask, such as State_On in the pressed row, is left unchecked.
TEST(ToolButtonPainter, OptionStateFollowsTheButton)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    struct Case {
        const char* name;
        bool checked;
        bool down;
        QStyle::State present;
        QStyle::State absent;
    };
    const Case cases[] = {
        {"checked", true, false, QStyle::State_On | QStyle::State_Selected,
         QStyle::State_Raised | QStyle::State_Sunken},
        {"pressed", false, true, QStyle::State_Sunken | QStyle::State_AutoRaise, QStyle::State_Raised},
        {"plain", false, false, QStyle::State_Raised, QStyle::State_On | QStyle::State_Sunken | QStyle::State_Selected},
    };
    for (const Case& c : cases) {
        QToolButton button;
        button.setIcon(QIcon(pixmap));
        // Must come before setChecked(), which does nothing on a button that is not checkable.
        button.setCheckable(true);
        button.setChecked(c.checked);
        button.setDown(c.down);
        QStyleOptionToolButton option;
        CToolButtonPainter::initStyleOption(&button, &option);
        // Comparing with the whole mask demands every flag in it: State_On without State_Selected
        // would fail the checked row, where a plain non-zero test would pass.
        EXPECT_EQ(option.state & c.present, c.present) << c.name;
        EXPECT_EQ(option.state & c.absent, QStyle::State()) << c.name;
        // Follows the pressed state alone, so the checked row still expects SC_None.
        EXPECT_EQ(option.activeSubControls, c.down ? QStyle::SC_ToolButton : QStyle::SC_None) << c.name;
        EXPECT_FALSE(option.features & QStyleOptionToolButton::HasMenu) << c.name;
    }
}

TEST(ToolButtonPainter, ButtonsWithoutIconShowTheirTextOrNothing)
{
    struct Case {
        QString text;
        Qt::ToolButtonStyle style;
        Qt::ToolButtonStyle drawn;
    };
    // No row sets an icon. "Close" with an icon-only style falls back to its text, a missing text
    // drops the text-beside-icon style to icon only, and text-only stays as it is even with
    // nothing to show.
    const Case cases[] = {
        {QStringLiteral("Close"), Qt::ToolButtonIconOnly, Qt::ToolButtonTextOnly},
        {QString(), Qt::ToolButtonTextBesideIcon, Qt::ToolButtonIconOnly},
        {QString(), Qt::ToolButtonTextOnly, Qt::ToolButtonTextOnly},
    };
    for (const Case& c : cases) {
        QToolButton button;
        button.setText(c.text);
        button.setToolButtonStyle(c.style);
        QStyleOptionToolButton option;
        CToolButtonPainter::initStyleOption(&button, &option);
        // The style is printed too because two rows share an empty text.
        EXPECT_EQ(option.toolButtonStyle, c.drawn) << c.text.toStdString() << " " << c.style;
    }
}

TEST(ToolButtonPainter, PaintsToolButtonsOnly)
{
    CToolButtonPainter* painter = CToolButtonPainter::instance();
    EXPECT_EQ(CToolButtonPainter::instance(), painter);
    QToolButton button;
    button.resize(20, 20);
    QLabel label;
    QPaintEvent paint(QRect(0, 0, 20, 20));
    QEvent other(QEvent::Enter);
    // The filter is called directly, with one condition broken at a time: here a paint event for a
    // label, next a tool button with an Enter event. False lets Qt deliver the event to the widget
    // itself.
    EXPECT_FALSE(painter->eventFilter(&label, &paint));
    EXPECT_FALSE(painter->eventFilter(&button, &other));
    // Painting a button through the filter replaces the button's own paint handler.
    button.installEventFilter(painter);
    // grab() renders the button without showing it, and its paint event passes through the
    // installed filter before the call returns.
    const QImage shot = button.grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

} // namespace
