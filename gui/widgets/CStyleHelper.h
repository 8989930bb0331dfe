// Colours and cached painting for panels in the look of the fancy action bar, all derived from one
// process-wide base colour. Results that depend only on sizes and colours are kept in
// QPixmapCache under text keys.
#pragma once

#include <QBitmap>
#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QStyle>

class QPainter;
class QStyleOption;

class CStyleHelper
{
public:
    static double fancyButtonFontSize() { return 10.0; }
    static QColor textColorFor(bool light) { return light ? QColor(Qt::black) : QColor(Qt::white); }
    static QColor baseColorFor(bool light);
    static QColor highlightColorFor(bool light);
    static QColor shadowColorFor(bool light);
    static QColor borderColorFor(bool light);
    static QColor blendColors(const QColor& a, const QColor& b, int percent);
    static QColor panelBaseColor();
    static QColor requestedBaseColor();
    static void setPanelBaseColor(const QColor& color);

    static void paintVerticalPanelGradient(QPainter* painter, const QRect& spanRect, const QRect& clipRect, bool light);
    static void paintHorizontalPanelGradient(QPainter* painter, const QRect& spanRect, const QRect& clipRect,
                                             bool light);
    static void paintMenuGradient(QPainter* painter, const QRect& spanRect, const QRect& clipRect);
    static void paintIconWithShadow(const QIcon& icon, const QRect& rect, QPainter* painter, QIcon::Mode mode,
                                    int radius = 3, const QColor& shadowColor = QColor(0, 0, 0, 130),
                                    const QPoint& offset = QPoint(1, -2));
    static void paintCachedArrow(QStyle::PrimitiveElement element, QPainter* painter, const QStyleOption* option);
    static void recolourImage(QImage* image, const QColor& tint);
    static QPalette lightTextPalette(const QPalette& palette);
    static void paintNineSliceImage(const QImage& image, QPainter* painter, const QRect& rect, int left, int top,
                                    int right, int bottom);

    // A window mask of `size` with all four corners rounded to `radius` (frameless panels).
    static QBitmap roundedMask(const QSize& size, int radius);

    // Blurs the alpha channel of a premultiplied ARGB image in place (a box blur run three times,
    // which comes close to a Gaussian of the given radius); colour channels are left as they are.
    static void blurAlpha(QImage& image, int radius);
};
