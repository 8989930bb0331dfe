// The colour panel: what it emits for slider moves, for a tile's values loaded into it and for
// a reset.
#include "liveview/CColorControlWidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Turns each recorded signal into its four numbers, so one comparison checks the values, their
// order and how many signals came.
QList<QList<int>> colours(const QSignalSpy& spy)
{
    QList<QList<int>> out;
    for (const QList<QVariant>& a : spy)
        out.append({a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()});
    return out;
}

// Finds the label by object name, so the names used in these tests must match those set in the
// panel.
QString label(const CColorControlWidget& panel, const char* name)
{
    return panel.findChild<QLabel*>(QLatin1String(name))->text();
}

} // namespace

TEST(ColorPanel, SetColorMovesSlidersSilentlyAndClamps)
{
    CColorControlWidget panel;
    QSignalSpy changed(&panel, &CColorControlWidget::colorChanged);
    // Four different values, so two sliders swapped in the panel would show in the labels.
    panel.setColor(10, 20, 30, 40);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(label(panel, "m_chromaValue"), "10");
    EXPECT_EQ(label(panel, "m_contrastValue"), "20");
    EXPECT_EQ(label(panel, "m_saturationValue"), "30");
    EXPECT_EQ(label(panel, "m_hueValue"), "40");
    // The sliders run from 1 to 128: 0 and -5 end at 1, 200 and 129 at 128. Clamping must stay
    // silent as well.
    panel.setColor(0, 200, -5, 129);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(panel.findChild<QSlider*>("m_chromaSlider")->value(), 1);
    EXPECT_EQ(panel.findChild<QSlider*>("m_contrastSlider")->value(), 128);
    EXPECT_EQ(panel.findChild<QSlider*>("m_saturationSlider")->value(), 1);
    EXPECT_EQ(panel.findChild<QSlider*>("m_hueSlider")->value(), 128);
}

TEST(ColorPanel, EachSliderReportsAllFourInLibraryOrder)
{
    CColorControlWidget panel;
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.setColor(64, 64, 64, 64);
    // The rows build on each other, since the panel keeps its values: hue goes to 65 first and is
    // still 65 in every later row. Reordering the rows changes what they must expect.
    const struct {
        const char* slider;
        QList<int> expected;
    } cases[] = {
        {"m_hueSlider", {64, 64, 64, 65}},
        {"m_chromaSlider", {65, 64, 64, 65}},
        {"m_contrastSlider", {65, 65, 64, 65}},
        {"m_saturationSlider", {65, 65, 65, 65}},
    };
    for (const auto& c : cases) {
        // A new spy for each slider counts only that key press, which must give exactly one
        // signal.
        QSignalSpy changed(&panel, &CColorControlWidget::colorChanged);
        QTest::keyClick(panel.findChild<QSlider*>(QLatin1String(c.slider)), Qt::Key_Right);
        EXPECT_EQ(colours(changed), QList<QList<int>>{c.expected}) << c.slider;
    }
}

TEST(ColorPanel, ResetEmitsOneNeutralChangeThenDefault)
{
    CColorControlWidget panel;
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Puts all four sliders at an end of the range, so the reset has to move every one and still
    // emit a single change, not four.
    panel.setColor(1, 128, 1, 128);
    QStringList order;
    // Both signals append to one list, because separate spies could not show which came first.
    QObject::connect(&panel, &CColorControlWidget::colorChanged, [&](int b, int c, int s, int h) {
        order << QStringLiteral("changed %1 %2 %3 %4").arg(b).arg(c).arg(s).arg(h);
    });
    QObject::connect(&panel, &CColorControlWidget::defaultColor, [&] { order << QStringLiteral("default"); });
    QToolButton* reset = nullptr;
    // The object name alone may match several buttons, so the text picks the one to click.
    for (QToolButton* b : panel.findChildren<QToolButton*>("ColorToolButton")) {
        if (b->text() == QStringLiteral("Reset"))
            reset = b;
    }
    ASSERT_NE(reset, nullptr);
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(order, (QStringList{"changed 64 64 64 64", "default"}));
    EXPECT_EQ(label(panel, "m_hueValue"), "64");

    // These spies start after the reset and so do not count its signals.
    QSignalSpy asDefault(&panel, &CColorControlWidget::colorDefault);
    QSignalSpy changed(&panel, &CColorControlWidget::colorChanged);
    panel.setColor(5, 6, 7, 8);
    // Sends the current slider values through colorDefault and must not report them as a change.
    panel.onSetDefault();
    EXPECT_EQ(colours(asDefault), (QList<QList<int>>{{5, 6, 7, 8}}));
    EXPECT_TRUE(changed.isEmpty());
}
