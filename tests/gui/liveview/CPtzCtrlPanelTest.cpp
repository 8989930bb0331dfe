// The PTZ panel driven by real clicks: every control's (command, value) pairs, the pad's
// masked sectors, and the cruise dialog relayed through the panel.
#include "liveview/CCommandButton.h"
#include "liveview/CPTZButtons.h"
#include "liveview/CPointTourDialog.h"
#include "liveview/CPtzCtrlPanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Pairs = QList<QPair<int, int>>;

// Keeps the first two arguments of each emission in the order sent, so a whole press and release
// sequence is compared at once. The spied signal needs at least two arguments.
Pairs pairs(const QSignalSpy& spy)
{
    Pairs out;
    for (const QList<QVariant>& args : spy)
        out.append({args.at(0).toInt(), args.at(1).toInt()});
    return out;
}

// Where a direction sector is clicked: between its inner and outer middle vertices.
QPoint sectorPoint(int direction)
{
    // Two vertices per direction make 16 around the pad, so the middle one of a sector has index
    // direction * 2. For up (0) the points (46, 0) and (46, 26) give a click at (46, 13).
    const QPoint outer = CPTZButtons::vertex(CPTZButtons::kOuterRadius, direction * 2);
    const QPoint inner = CPTZButtons::vertex(CPTZButtons::kInnerRadius, direction * 2);
    return (outer + inner) / 2;
}

// A press and release at `pos` of the pad, delivered to the widget there as the window would.
void clickPad(CPTZButtons* pad, QPoint pos, Qt::MouseButton button)
{
    // QTest hands an event straight to the widget it is given, with no search for the child under
    // the point, so that search is done here. Where no child takes the point, the pad itself gets
    // the click.
    QWidget* target = pad->childAt(pos);
    if (!target)
        target = pad;
    // QTest reads a local point of (0, 0) as "not given" and clicks the widget's centre, so `pos`
    // must not map to a child's top left corner.
    const QPoint local = target->mapFrom(pad, pos);
    QTest::mousePress(target, button, {}, local);
    QTest::mouseRelease(target, button, {}, local);
}

class PtzPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_panel));
    }
    QToolButton* button(const QString& name) const { return m_panel.findChild<QToolButton*>(name); }
    // Finds a lens button by its exact tool tip, so changing a tip breaks the cases that use it;
    // nullptr when none matches.
    CCommandButton* lens(const QString& tip) const
    {
        for (CCommandButton* b : m_panel.findChildren<CCommandButton*>()) {
            if (b->toolTip() == tip)
                return b;
        }
        return nullptr;
    }

    // Each test gets a new panel, so a speed or preset chosen in one test does not reach the next.
    CPtzCtrlPanel m_panel;
};

} // namespace

// Directions run clockwise from up, while the command codes do not: direction 3, right-down, must
// send {7, 1} on press and {7, 0} on release.
TEST_F(PtzPanel, PadSectorsReportPressAndReleaseOfTheLeftButtonOnly)
{
    // Up, right-up, right, right-down, down, left-down, left, left-up.
    const int codes[8] = {0, 6, 3, 7, 1, 5, 2, 4};
    for (int direction = 0; direction < 8; ++direction) {
        QSignalSpy spy(&m_panel, &CPtzCtrlPanel::ptzContral);
        clickPad(m_panel.pad(), sectorPoint(direction), Qt::LeftButton);
        EXPECT_EQ(pairs(spy), (Pairs{{codes[direction], 1}, {codes[direction], 0}})) << "direction " << direction;
        // The same spy still holds the two left-button emissions, so a count of 2 means the right
        // button added none.
        clickPad(m_panel.pad(), sectorPoint(direction), Qt::RightButton);
        EXPECT_EQ(spy.count(), 2) << "right button, direction " << direction;
    }
    QSignalSpy spy(&m_panel, &CPtzCtrlPanel::ptzContral);
    // The corner (2, 2) is about 62 pixels from the centre (46, 46), beyond the outer vertices at
    // about 46; the centre itself lies inside the inner ones.
    for (QPoint outside : {QPoint(2, 2), QPoint(92, 2), QPoint(2, 89), QPoint(46, 46)})
        clickPad(m_panel.pad(), outside, Qt::LeftButton);
    EXPECT_TRUE(spy.isEmpty()) << "corners and the disabled centre";
}

TEST_F(PtzPanel, PadGeometry)
{
    // The outer edge is listed left to right, then the inner edge back. Neighbouring vertices are
    // 22.5 degrees apart: 46 * sin 22.5° is about 17.6, which puts the outer ones at x 28 and 64.
    EXPECT_EQ(CPTZButtons::sector(0), QPolygon({{28, 4}, {46, 0}, {64, 4}, {54, 28}, {46, 26}, {38, 28}}));
    // The down sector reaches below the 91-pixel pad: its lowest rows are cut off.
    EXPECT_EQ(CPTZButtons::vertex(CPTZButtons::kOuterRadius, 8), QPoint(46, 92));
    EXPECT_EQ(m_panel.pad()->size(), QSize(94, 91));
}

TEST_F(PtzPanel, LensSpeedPresetAndCruiseControls)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        Pairs expected;
    };
    // The cases run in order on one panel, so what one sets, such as speed 7, is still set for
    // those after it.
    const std::vector<Case> cases{
        {"zoom reduce", [&] { QTest::mouseClick(lens("ZoomReduce"), Qt::LeftButton); }, {{8, 1}, {8, 0}}},
        {"zoom add", [&] { QTest::mouseClick(lens("ZoomAdd"), Qt::LeftButton); }, {{9, 1}, {9, 0}}},
        {"focus reduce", [&] { QTest::mouseClick(lens("FocusReduce"), Qt::LeftButton); }, {{10, 1}, {10, 0}}},
        {"focus add", [&] { QTest::mouseClick(lens("FocusAdd"), Qt::LeftButton); }, {{11, 1}, {11, 0}}},
        {"iris add", [&] { QTest::mouseClick(lens("IrisAdd"), Qt::LeftButton); }, {{12, 1}, {12, 0}}},
        {"iris reduce", [&] { QTest::mouseClick(lens("IrisReduce"), Qt::LeftButton); }, {{13, 1}, {13, 0}}},
        {"right press on a lens button", [&] { QTest::mouseClick(lens("ZoomAdd"), Qt::RightButton); }, {}},
        {"speed 5 to 7",
         [&] {
             // Each key press moves the slider one step and reports the new speed, so going from 5
             // to 7 sends 6 and then 7.
             QTest::keyClick(m_panel.speedSlider(), Qt::Key_Right);
             QTest::keyClick(m_panel.speedSlider(), Qt::Key_Right);
         },
         {{24, 6}, {24, 7}}},
        {"preset 64 go to, add, delete",
         [&] {
             // Index 63 is preset 64, as the list counts from 1. Choosing it sends nothing; only
             // the three buttons do.
             m_panel.presetBox()->setCurrentIndex(63);
             for (const char* name : {"PresetGoto", "PresetAdd", "PresetDelete"})
                 QTest::mouseClick(button(QLatin1String(name)), Qt::LeftButton);
         },
         {{14, 64}, {15, 64}, {16, 64}}},
        {"cruise start and stop",
         [&] {
             QTest::mouseClick(button("CruiseStart"), Qt::LeftButton);
             QTest::mouseClick(button("CruiseStop"), Qt::LeftButton);
         },
         {{17, 1}, {18, 1}}},
    };
    for (const Case& c : cases) {
        // A new spy for each case keeps earlier emissions out of its expected list.
        QSignalSpy spy(&m_panel, &CPtzCtrlPanel::ptzContral);
        c.act();
        EXPECT_EQ(pairs(spy), c.expected) << c.name;
    }
}

TEST_F(PtzPanel, CruiseDialogEditsAreRelayedAndShortStaysRefused)
{
    CPointTourDialog* dialog = m_panel.cruiseDialog();
    dialog->show();
    auto* preset = dialog->findChild<QComboBox*>("m_cmbPreset");
    auto* stay = dialog->findChild<QLineEdit*>("m_leStayTime");
    EXPECT_FALSE(dialog->findChild<QLineEdit*>("m_leCruise")->isEnabled());
    auto press = [&](const char* name) { QTest::mouseClick(dialog->findChild<QPushButton*>(name), Qt::LeftButton); };
    auto type = [&](const char* text) {
        // Without clearing, "4" would be typed after "10", and the two-digit limit would stop it
        // from replacing the old stay.
        stay->clear();
        QTest::keyClicks(stay, QLatin1String(text));
    };
    // The spy listens on the panel, not on the dialog, so the test also covers the relay between
    // them.
    QSignalSpy spy(&m_panel, &CPtzCtrlPanel::cruiseControl);
    preset->setCurrentIndex(2);
    type("10");
    press("m_btnAdd");
    type("4");
    press("m_btnAdd"); // under 5 s: refused
    type("5");
    press("m_btnAdd");
    press("m_btnRemove");
    press("m_btnClear");
    // Typed as keys because setText would bypass the validator.
    type("123"); // the validator keeps two digits
    EXPECT_EQ(stay->text(), QStringLiteral("12"));
    QList<QList<int>> got;
    for (const QList<QVariant>& args : spy)
        got.append({args[0].toInt(), args[1].toInt(), args[2].toInt(), args[3].toInt()});
    // Five button presses give four rows, since the stay of 4 sends nothing. Index 2 is sent as
    // preset 3, Remove sends the stay still in the field (5), and Clear sends zeros for both.
    EXPECT_EQ(got, (QList<QList<int>>{{19, 1, 3, 10}, {19, 1, 3, 5}, {20, 1, 3, 5}, {21, 1, 0, 0}}));
}
