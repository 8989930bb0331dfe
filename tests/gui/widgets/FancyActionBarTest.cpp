// The fancy action bar's buttons, and the style helper they paint with.
#include "widgets/CStyleHelper.h"
#include "widgets/FancyActionBar.h"
#include "widgets/FancyToolButton.h"

#include "WaitUntil.h"

#include <QAbstractAnimation>
#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmapCache>
#include <QTest>

#include <gtest/gtest.h>

// Enter and leave events are sent straight to the button, so the fade does not depend on where the
// real pointer is. The fade itself needs the event loop, hence the polling waits between the
// sends.
TEST(FancyToolButton, HoverFadesInAndOutAndALeaveBeforeTheEndStillEndsAtZero)
{
    FancyActionBar bar;
    QAction play(QStringLiteral("Play"));
    bar.addButtonForAction(&play);
    ASSERT_EQ(bar.buttonLayout()->count(), 1);
    auto* button = qobject_cast<FancyToolButton*>(bar.buttonLayout()->itemAt(0)->widget());
    ASSERT_NE(button, nullptr);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(waitUntil([button] { return button->fader() == 1.0f; }));
    QApplication::sendEvent(button, &enter);
    // No event loop turn lies between the enter above and this leave, so the second fade-in has
    // had no time to finish.
    QApplication::sendEvent(button, &leave); // before the second fade-in ended
    // A fader at zero is not enough: it could also be a fade-in that has barely begun. That no
    // animation child remains shows nothing is left running that could move the value again.
    EXPECT_TRUE(waitUntil([button] { return button->fader() == 0.0f && !button->findChild<QAbstractAnimation*>(); }));
    EXPECT_EQ(button->fader(), 0.0f);
}

TEST(FancyToolButton, FollowsItsActionsVisibilityUnlessForced)
{
    FancyActionBar bar;
    QAction first(QStringLiteral("First"));
    QAction second(QStringLiteral("Second"));
    bar.addButtonForAction(&first);
    // Inserting at index 0 pushes the first action's button to index 1, so the layout order is the
    // reverse of the order of adding.
    bar.insertButtonForAction(0, &second);
    auto* secondButton = qobject_cast<FancyToolButton*>(bar.buttonLayout()->itemAt(0)->widget());
    auto* firstButton = qobject_cast<FancyToolButton*>(bar.buttonLayout()->itemAt(1)->widget());
    ASSERT_EQ(secondButton->defaultAction(), &second);
    bar.show();
    // isVisible() also depends on the parent, so the bar must be on screen before a button's own
    // visibility can be told from it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    first.setVisible(false);
    EXPECT_FALSE(firstButton->isVisible());
    first.setVisible(true);
    EXPECT_TRUE(firstButton->isVisible());
    // Forcing comes before the action is hidden, so the hide is what gets overridden; the first
    // button above shows the unforced behaviour.
    secondButton->setForcedVisible(true);
    second.setVisible(false);
    EXPECT_TRUE(secondButton->isVisible());
}

TEST(FancyToolButton, TitledActionGrowsByItsLinesAndElidesALongHeading)
{
    FancyToolButton button;
    QAction action(QStringLiteral("Record"));
    button.setDefaultAction(&action);
    EXPECT_EQ(button.sizeHint(), QSize(64, 38));
    // The title texts travel as dynamic properties of the action, set here after the button
    // already holds it; the next sizeHint() must pick them up.
    action.setProperty("titledAction", true);
    action.setProperty("heading", QStringLiteral("A heading far wider than any button could ever be"));
    action.setProperty("subtitle", QStringLiteral("Sub"));
    // The expected size is computed from the same bold font the button is to use, because line
    // heights differ between platforms and installed fonts.
    QFont bold = button.font();
    bold.setPointSizeF(CStyleHelper::fancyButtonFontSize());
    bold.setWeight(QFont::Bold);
    const int line = QFontMetrics(bold).height();
    const QSize hint = button.sizeHint();
    // Two text lines are added to the plain height of 38: with a line height of 16 this gives 38 +
    // 10 + 2 * 18 = 84.
    EXPECT_EQ(hint.height(), 38 + 10 + 2 * (line + 2));
    // The heading is absent from the expected width, which is why it has to be elided. The
    // subtitle counts with a floor of 70, so a "Sub" 25 pixels wide gives 70 + 20 = 90.
    EXPECT_EQ(hint.width(), std::max(QFontMetrics(bold).horizontalAdvance(QStringLiteral("Sub")), 70) + 20);
    button.resize(hint);
    EXPECT_FALSE(button.grab().isNull()); // paints without reading past anything
}

TEST(StyleHelper, PanelsShareCachedPicturesUntilTheBaseColourChanges)
{
    // The pixmap cache is shared by the whole program; clearing it makes sure that a picture found
    // below was painted by this test.
    QPixmapCache::clear();
    CStyleHelper::setPanelBaseColor(QColor(0x66, 0x66, 0x66));
    const QColor base = CStyleHelper::panelBaseColor();
    // 0x66 is 102, so the value becomes 102 / 3 + 64 = 98. The hue of a grey is -1, which
    // fromHsv() accepts.
    EXPECT_EQ(base, QColor::fromHsv(QColor(0x66, 0x66, 0x66).hue(), 0, 0x66 / 3 + 64));

    QImage target(100, 24, QImage::Format_ARGB32);
    QPainter painter(&target);
    const QRect span(0, 0, 100, 24);
    CStyleHelper::paintHorizontalPanelGradient(&painter, span, span, false);
    // The key is rebuilt by hand and must match the helper's format exactly: sizes, base colour,
    // then the light flag as 0. A change to the key there has to be repeated in this test.
    const QString key = QString::asprintf("mh_horizontal %d %d %d %d %d %d", 100, 24, 100, 24,
                                          int(CStyleHelper::baseColorFor(false).rgb()), 0);
    QPixmap cached;
    ASSERT_TRUE(QPixmapCache::find(key, &cached));
    const qint64 first = cached.cacheKey();
    CStyleHelper::paintHorizontalPanelGradient(&painter, span, span, false);
    ASSERT_TRUE(QPixmapCache::find(key, &cached));
    // A pixmap's cacheKey() changes when its contents are painted anew, so an equal key means the
    // second call drew from the cached picture.
    EXPECT_EQ(cached.cacheKey(), first);

    // At 24 pixels the gradient steps hard near 40 % of the height; at 25 it is smooth.
    auto largestStep = [&painter](int height, int* where) {
        const QRect rect(0, 0, 100, height);
        CStyleHelper::paintHorizontalPanelGradient(&painter, rect, rect, false);
        QPixmap picture;
        QPixmapCache::find(QString::asprintf("mh_horizontal %d %d %d %d %d %d", 100, height, 100, height,
                                             int(CStyleHelper::baseColorFor(false).rgb()), 0),
                           &picture);
        // Measuring the cached picture instead of the target lets the 25-pixel panel be examined
        // although the target has just 24 rows.
        const QImage panel = picture.toImage();
        int largest = 0;
        for (int row = 1; row < height; ++row) {
            // Neighbouring rows are compared in one column, as the gradient runs downwards; the
            // row reported is the lower one of the pair.
            const int step = std::abs(qGray(panel.pixel(50, row)) - qGray(panel.pixel(50, row - 1)));
            if (step > largest) {
                largest = step;
                *where = row;
            }
        }
        return largest;
    };
    int stepRow = 0;
    int smoothRow = 0;
    EXPECT_GE(largestStep(24, &stepRow), 10);
    // 40 % of 24 is 9.6, so the step is expected at row 10, give or take one.
    EXPECT_NEAR(stepRow, 10, 1);
    EXPECT_LE(largestStep(25, &smoothRow), 3);

    // The same base colour again: nothing changes; a new one makes new keys.
    CStyleHelper::setPanelBaseColor(QColor(0x66, 0x66, 0x66));
    EXPECT_EQ(CStyleHelper::panelBaseColor(), base);
    CStyleHelper::setPanelBaseColor(QColor(0x20, 0x40, 0xA0));
    EXPECT_NE(CStyleHelper::panelBaseColor(), base);
    const QString newKey = QString::asprintf("mh_horizontal %d %d %d %d %d %d", 100, 24, 100, 24,
                                             int(CStyleHelper::baseColorFor(false).rgb()), 0);
    EXPECT_NE(newKey, key);
    CStyleHelper::paintHorizontalPanelGradient(&painter, span, span, false);
    EXPECT_TRUE(QPixmapCache::find(newKey, &cached));
}

TEST(StyleHelper, ShadowedIconIsCachedBlurredAndGreyWhenDisabled)
{
    QPixmapCache::clear();
    QPixmap red(20, 20);
    red.fill(Qt::red);
    const QIcon icon(red);
    QImage target(60, 60, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    CStyleHelper::paintIconWithShadow(icon, QRect(20, 20, 20, 20), &painter, QIcon::Normal, 3, QColor(0, 0, 255, 200),
                                      QPoint(0, 0));
    // Another shadow colour reuses the first picture.
    CStyleHelper::paintIconWithShadow(icon, QRect(20, 20, 20, 20), &painter, QIcon::Normal, 3, QColor(0, 255, 0, 200),
                                      QPoint(0, 0));
    painter.end();
    QPixmap cached;
    // The key holds the icon, its mode (0 is QIcon::Normal) and the size, but no shadow colour;
    // that is why the green call above finds the blue picture.
    ASSERT_TRUE(QPixmapCache::find(QStringLiteral("icon %0 %1 %2").arg(icon.cacheKey()).arg(0).arg(20), &cached));
    // The picture has room for the blur on both sides: 20 + 2 * 3 = 26.
    EXPECT_EQ(cached.size(), QSize(26, 26));
    const QImage picture = cached.toImage();
    EXPECT_EQ(picture.pixelColor(13, 13), QColor(Qt::red));
    // The blurred rim is the shadow colour, partly transparent, and never green.
    const QColor rim = picture.pixelColor(1, 13);
    // Column 1 lies in the 3-pixel margin left of the icon, where nothing but the blurred shadow
    // can reach; blurring must leave it below the shadow's own alpha of 200.
    EXPECT_GT(rim.alpha(), 0);
    EXPECT_LT(rim.alpha(), 200);
    EXPECT_GT(rim.blue(), rim.green());

    // A disabled icon is grey with its transparency kept.
    QPixmap half(20, 20);
    half.fill(QColor(255, 0, 0, 128));
    const QIcon translucent(half);
    QImage other(60, 60, QImage::Format_ARGB32_Premultiplied);
    QPainter otherPainter(&other);
    // The shadow is fully transparent here, since a visible one would show through the
    // half-transparent icon and raise the alpha checked at the centre.
    CStyleHelper::paintIconWithShadow(translucent, QRect(20, 20, 20, 20), &otherPainter, QIcon::Disabled, 3,
                                      QColor(0, 0, 0, 0), QPoint(0, 0));
    otherPainter.end();
    ASSERT_TRUE(QPixmapCache::find(
        QStringLiteral("icon %0 %1 %2").arg(translucent.cacheKey()).arg(int(QIcon::Disabled)).arg(20), &cached));
    const QColor centre = cached.toImage().pixelColor(13, 13);
    EXPECT_EQ(centre.red(), centre.green());
    EXPECT_EQ(centre.green(), centre.blue());
    EXPECT_NEAR(centre.alpha(), 128, 2);
}

TEST(StyleHelper, BlurSpreadsOnlyTheAlpha)
{
    QImage image(21, 21, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setPixelColor(10, 10, QColor(255, 255, 255, 255));
    CStyleHelper::blurAlpha(image, 4);
    EXPECT_GT(qAlpha(image.pixel(12, 10)), 0);
    EXPECT_LT(qAlpha(image.pixel(10, 10)), 255);
    // The corner is ten pixels away from the dot in both directions, out of reach of a blur of
    // radius 4.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qRed(image.pixel(10, 10)), 0); // colour is not carried
}

TEST(StyleHelper, RecolourKeepsLightnessAndAlphaAndNineSliceKeepsTheCorners)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor::fromHsl(0, 0, 100, 180));
    image.setPixelColor(1, 0, QColor(10, 20, 30, 0));
    const QColor tint = QColor::fromHsl(200, 150, 50);
    CStyleHelper::recolourImage(&image, tint);
    const QColor recoloured = image.pixelColor(0, 0);
    // Hue comes from the tint but lightness from the pixel: 100, not the tint's 50. The tolerance
    // of 2 absorbs rounding through 8-bit RGB.
    EXPECT_NEAR(recoloured.hslHue(), 200, 2);
    EXPECT_NEAR(recoloured.lightness(), 100, 2);
    EXPECT_EQ(recoloured.alpha(), 180);
    // The raw value can be compared because this image format is not premultiplied and keeps the
    // colour of a pixel whose alpha is 0.
    EXPECT_EQ(image.pixel(1, 0), qRgba(10, 20, 30, 0)); // fully transparent: untouched

    const QPalette light = CStyleHelper::lightTextPalette(QPalette(Qt::black));
    EXPECT_EQ(light.color(QPalette::Active, QPalette::WindowText), QColor(Qt::white));
    // darker(200) halves the brightness, so inactive text is a mid grey, about 127 per channel.
    EXPECT_EQ(light.color(QPalette::Inactive, QPalette::Text), QColor(Qt::white).darker(200));

    // A 6 x 6 frame: red 2-pixel corners, green edges, blue centre, stretched to 40 x 30.
    QImage frame(6, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Columns 0, 1, 4 and 5 are border. A pixel in both a border column and a border row
            // is a corner; (1, 3) is in a border column alone and becomes green.
            const bool edgeX = x < 2 || x >= 4;
            const bool edgeY = y < 2 || y >= 4;
            frame.setPixelColor(x, y, edgeX && edgeY ? Qt::red : (edgeX || edgeY ? Qt::green : Qt::blue));
        }
    }
    QImage target(40, 30, QImage::Format_RGB32);
    target.fill(Qt::black);
    QPainter painter(&target);
    CStyleHelper::paintNineSliceImage(frame, &painter, target.rect(), 2, 2, 2, 2);
    painter.end();
    EXPECT_EQ(target.pixelColor(1, 1), QColor(Qt::red));
    // The bottom right corner begins at 40 - 2 = 38 and 30 - 2 = 28, so this is its innermost
    // pixel.
    EXPECT_EQ(target.pixelColor(38, 28), QColor(Qt::red));
    // Scaling the whole frame evenly would map column 2 back to 2 * 6 / 40 = 0.3, still inside the
    // red corner.
    EXPECT_EQ(target.pixelColor(2, 1), QColor(Qt::green)); // the corner did not stretch
    EXPECT_EQ(target.pixelColor(20, 1), QColor(Qt::green));
    EXPECT_EQ(target.pixelColor(20, 15), QColor(Qt::blue));
}
