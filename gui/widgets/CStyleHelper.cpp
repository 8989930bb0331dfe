/*
 * Derives a family of panel colours from one shared base colour and paints gradients, shadowed
 * icons, arrows, masks and nine-part images with them or with colours passed in. setPanelBaseColor
 * tones down the requested colour and stores it. The highlight, shadow and border colours are
 * computed from it on each call, so a new base needs no further update. The gradient, icon and
 * arrow painters look for a finished pixmap in QPixmapCache, render and insert it on a miss, then
 * draw it. The blur, recolour and mask functions work on image data alone and do not use the base
 * colour.
 */
#include "widgets/CStyleHelper.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPolygon>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The toned-down colour that the derived colours start from. It stays an invalid QColor until
// setPanelBaseColor first stores one. Nothing here locks it, so it belongs to the GUI thread, like
// the pixmaps painted with it.
QColor g_baseColor;
// The colour as the caller passed it, kept because the toning in setPanelBaseColor rounds and
// cannot be reversed exactly.
QColor g_requestedBaseColor;

// Drops the fraction before limiting, so 150.8 gives 150 and 265.0 gives 255. QColor::fromHsv
// needs saturation and value within 0 to 255, which the scaled components can exceed.
int clamp(float value)
{
    return std::clamp(static_cast<int>(value), 0, 255);
}

// One box pass of half-width `half` along rows (step 1) or columns (step = width).
void boxPass(std::vector<int>& alpha, int width, int height, int half, bool horizontal)
{
    // Rows and columns share one loop: a line starts at `start` and its pixels lie `stride` apart.
    // With width 10, column 3 is read at 3, 13, 23 and so on.
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const int stride = horizontal ? 1 : width;
    // The line is copied first because results overwrite `alpha` in place, while the window must
    // still subtract the original values it leaves behind.
    std::vector<int> line(static_cast<size_t>(length));
    const int window = 2 * half + 1;
    for (int l = 0; l < lines; ++l) {
        const int start = horizontal ? l * width : l;
        for (int i = 0; i < length; ++i)
            line[static_cast<size_t>(i)] = alpha[static_cast<size_t>(start + i * stride)];
        // The sum for pixel 0 is built in full, and later ones follow by one subtraction and one
        // addition, so the cost per pixel does not grow with `half`. Pixels outside the line count
        // as 0.
        int sum = 0;
        for (int i = -half; i <= half; ++i)
            sum += (i >= 0 && i < length) ? line[static_cast<size_t>(i)] : 0;
        for (int i = 0; i < length; ++i) {
            alpha[static_cast<size_t>(start + i * stride)] = sum / window;
            const int leaving = i - half;
            const int entering = i + half + 1;
            if (leaving >= 0)
                sum -= line[static_cast<size_t>(leaving)];
            if (entering < length)
                sum += line[static_cast<size_t>(entering)];
        }
    }
}

} // namespace

QColor CStyleHelper::baseColorFor(bool light)
{
    // A factor of 230 multiplies the HSV value by 2.3. Where that passes 255, Qt holds the value
    // at 255 and lowers the saturation instead, so light variants also turn paler.
    return light ? g_baseColor.lighter(230) : g_baseColor;
}

QColor CStyleHelper::highlightColorFor(bool light)
{
    const QColor base = baseColorFor(light);
    // A base value of 130 becomes 150 in the dark variant (130 * 1.16 = 150.8). The light variant
    // has little room left, hence the smaller factor and the limit at 255.
    const int value = clamp(static_cast<float>(base.value() * (light ? 1.06 : 1.16)));
    return QColor::fromHsv(base.hue(), clamp(static_cast<float>(base.saturation())), value);
}

QColor CStyleHelper::shadowColorFor(bool light)
{
    // The shadow is darker and slightly more saturated than the base. The saturation can overflow,
    // as 240 * 1.1 = 264 is limited to 255.
    const QColor base = baseColorFor(light);
    return QColor::fromHsv(base.hue(), clamp(static_cast<float>(base.saturation() * 1.1)),
                           clamp(static_cast<float>(base.value() * 0.7)));
}

QColor CStyleHelper::borderColorFor(bool light)
{
    const QColor base = baseColorFor(light);
    return QColor::fromHsv(base.hue(), base.saturation(), base.value() / 2);
}

// `percent` is the weight of `a`, the rest goes to `b`, and the alpha of `a` is kept. Each product
// is truncated on its own: 100 and 244 at 25 percent give 25 + 183 = 208.
QColor CStyleHelper::blendColors(const QColor& a, const QColor& b, int percent)
{
    QColor result = a;
    result.setRed(b.red() * (100 - percent) / 100 + a.red() * percent / 100);
    result.setGreen(b.green() * (100 - percent) / 100 + a.green() * percent / 100);
    result.setBlue(b.blue() * (100 - percent) / 100 + a.blue() * percent / 100);
    return result;
}

QColor CStyleHelper::panelBaseColor()
{
    return g_baseColor;
}

QColor CStyleHelper::requestedBaseColor()
{
    return g_requestedBaseColor;
}

void CStyleHelper::setPanelBaseColor(const QColor& color)
{
    // Stored before the early return below, so requestedBaseColor reports the latest request even
    // when the derived base does not change.
    g_requestedBaseColor = color;
    // value / 3 + 64 squeezes 0 to 255 into 64 to 149, so black and white requests both end as a
    // medium tone that leaves room for a lighter highlight and a darker shadow.
    const QColor base =
        QColor::fromHsv(color.hue(), static_cast<int>(color.saturation() * 0.7), color.value() / 3 + 64);
    // Setting a colour that leads to the same base ends here and causes no repaint.
    if (!base.isValid() || base == g_baseColor)
        return;
    g_baseColor = base;
    // update() only queues the repaints. The pixmap cache needs no clearing, because the gradient
    // keys contain the colour and older pictures are simply no longer found.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->update();
}

void CStyleHelper::paintVerticalPanelGradient(QPainter* painter, const QRect& spanRect, const QRect& clipRect,
                                              bool light)
{
    const QColor keyColor = baseColorFor(light);
    const QString key = QString::asprintf("mh_vertical %d %d %d %d %d", spanRect.width(), spanRect.height(),
                                          clipRect.width(), clipRect.height(), int(keyColor.rgb()));
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(clipRect.size());
        QPainter p(&pixmap);
        const QRect target(0, 0, clipRect.width(), clipRect.height());
        // The gradient starts at the right edge, so stop 0, the highlight, lies on the right and
        // the shadow on the left.
        QLinearGradient gradient(spanRect.topRight(), spanRect.topLeft());
        gradient.setColorAt(0, highlightColorFor(light).lighter(117));
        gradient.setColorAt(1, shadowColorFor(light).darker(109));
        p.fillRect(target, gradient);
        p.setPen(QColor(255, 255, 255, 80));
        p.drawLine(QPoint(target.right() - 1, target.top()), QPoint(target.right() - 1, target.bottom()));
        p.setPen(QColor(0, 0, 0, 90));
        p.drawLine(target.topLeft(), target.bottomLeft());
        // Painting ends before the pixmap is handed to the cache, since sharing a pixmap that
        // still has an active painter would force a copy.
        p.end();
        QPixmapCache::insert(key, pixmap);
    }
    // Draws the local pixmap instead of looking it up again, so the result appears even if the
    // cache refused or already dropped the entry.
    painter->drawPixmap(clipRect.topLeft(), pixmap);
}

void CStyleHelper::paintHorizontalPanelGradient(QPainter* painter, const QRect& spanRect, const QRect& clipRect,
                                                bool light)
{
    const QColor keyColor = baseColorFor(light);
    // The x position of the span joins the key because the shine further down is laid between the
    // span's left and right corners.
    const QString key = QString::asprintf("mh_horizontal %d %d %d %d %d %d", spanRect.width(), spanRect.height(),
                                          clipRect.width(), clipRect.height(), int(keyColor.rgb()), spanRect.x());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(clipRect.size());
        QPainter p(&pixmap);
        const QRect target(0, 0, clipRect.width(), clipRect.height());
        // The light variant uses fixed greys, so its look does not follow the base colour,
        // although its key does.
        if (light) {
            QLinearGradient gradient(target.topLeft(), target.bottomLeft());
            gradient.setColorAt(0, QColor(0xf0, 0xf0, 0xf0));
            gradient.setColorAt(1, QColor(0xcf, 0xcf, 0xcf));
            p.fillRect(target, gradient);
        } else {
            const QColor highlight = highlightColorFor(false);
            const QColor shadow = shadowColorFor(false);
            QLinearGradient gradient(target.topLeft(), target.bottomLeft());
            gradient.setColorAt(0, highlight.lighter(120));
            // At a height of 24 the two stops 0.401 and 0.4 lie almost together and form a hard
            // edge about 9.6 rows down, which gives a glossy upper part. Other heights run
            // smoothly from highlight to shadow.
            if (target.height() == 24) {
                gradient.setColorAt(0.4, highlight);
                gradient.setColorAt(0.401, baseColorFor(false));
            }
            gradient.setColorAt(1, shadow);
            p.fillRect(target, gradient);

            // A second, translucent layer runs across the first from left to right: darker at both
            // ends, brightest at 70 percent of the span. It must be filled after the opaque
            // gradient, which would cover it.
            QLinearGradient shine(spanRect.topLeft(), spanRect.topRight());
            shine.setColorAt(0, QColor(0, 0, 0, 30));
            QColor middle = highlight.lighter(130);
            middle.setAlpha(100);
            shine.setColorAt(0.7, middle);
            shine.setColorAt(1, QColor(0, 0, 0, 40));
            p.fillRect(target, shine);
        }
        p.end();
        QPixmapCache::insert(key, pixmap);
    }
    painter->drawPixmap(clipRect.topLeft(), pixmap);
}

void CStyleHelper::paintMenuGradient(QPainter* painter, const QRect& spanRect, const QRect& clipRect)
{
    const QString key = QString::asprintf("mh_menu %d %d %d %d %d", spanRect.width(), spanRect.height(),
                                          clipRect.width(), clipRect.height(), int(g_baseColor.rgb()));
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(clipRect.size());
        QPainter p(&pixmap);
        const QRect target(0, 0, clipRect.width(), clipRect.height());
        // A quarter base colour and three quarters near-white, so the menu keeps only a tint of
        // the panel colour.
        const QColor menu = blendColors(g_baseColor, QColor(244, 244, 244), 25);
        QLinearGradient gradient(spanRect.topLeft(), spanRect.bottomLeft());
        gradient.setColorAt(0, menu.lighter(112));
        gradient.setColorAt(1, menu);
        p.fillRect(target, gradient);
        p.end();
        QPixmapCache::insert(key, pixmap);
    }
    painter->drawPixmap(clipRect.topLeft(), pixmap);
}

QBitmap CStyleHelper::roundedMask(const QSize& size, int radius)
{
    QBitmap mask(size);
    // In a QBitmap used as a mask, white pixels are transparent and black ones opaque. The bitmap
    // therefore starts fully masked out and the rounded shape is painted black.
    mask.fill(Qt::white);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    painter.drawPath(outline);
    return mask;
}

// Replaces the image with a black one whose alpha is the blurred alpha of the original; its
// colours are lost. A radius of 0 or less, or a null image, leaves it untouched.
void CStyleHelper::blurAlpha(QImage& image, int radius)
{
    if (radius <= 0 || image.isNull())
        return;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    std::vector<int> alpha(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[static_cast<size_t>(y * width + x)] = qAlpha(line[x]);
    }
    // Half the radius on each side, but at least 1 so that small radii still blur: radius 1 gives
    // a 3 pixel window, radius 10 gives 11.
    const int half = std::max(1, radius / 2);
    // Repeating a box blur three times comes close to a Gaussian, and treating rows and columns
    // separately gives the same kind of result as a square window at far less cost.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(alpha, width, height, half, true);
        boxPass(alpha, width, height, half, false);
    }
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Black with any alpha is a valid premultiplied pixel, so the alpha can be written without
        // scaling the colour channels.
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(0, 0, 0, alpha[static_cast<size_t>(y * width + x)]);
    }
}

void CStyleHelper::paintIconWithShadow(const QIcon& icon, const QRect& rect, QPainter* painter, QIcon::Mode mode,
                                       int radius, const QColor& shadowColor, const QPoint& offset)
{
    const QString key = QStringLiteral("icon %0 %1 %2").arg(icon.cacheKey()).arg(int(mode)).arg(rect.height());
    QPixmap cache;
    if (!QPixmapCache::find(key, &cache)) {
        // An icon may deliver a smaller pixmap than requested, so the sizes below come from `px`
        // and not from `rect`.
        QPixmap px = icon.pixmap(rect.size());
        cache = QPixmap(px.size() + QSize(radius * 2, radius * 2));
        cache.fill(Qt::transparent);
        if (mode == QIcon::Disabled) {
            QImage grey = px.toImage().convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < grey.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
                for (int x = 0; x < grey.width(); ++x) {
                    const QRgb pixel = line[x];
                    // The weights add up to 32 and green counts most: pure green gives 127, pure
                    // red 87 and pure blue 39. The format is not premultiplied, so translucent
                    // pixels are weighted by their true colour.
                    const int value = (qRed(pixel) * 11 + qGreen(pixel) * 16 + qBlue(pixel) * 5) / 32;
                    line[x] = qRgba(value, value, value, qAlpha(pixel));
                }
            }
            px = QPixmap::fromImage(grey);
        }

        // The margin of `radius` around the icon gives the blur room to spread beyond its outline.
        QImage tmp(px.size() + QSize(radius * 2, radius * 2 + 1), QImage::Format_ARGB32_Premultiplied);
        tmp.fill(Qt::transparent);
        QPainter tmpPainter(&tmp);
        tmpPainter.setCompositionMode(QPainter::CompositionMode_Source);
        tmpPainter.drawPixmap(QPoint(radius, radius), px);
        // The painter must be finished here because blurAlpha reassigns the image it paints on; it
        // is started again afterwards.
        tmpPainter.end();

        blurAlpha(tmp, radius);

        tmpPainter.begin(&tmp);
        // SourceIn replaces the colour but multiplies the fill's alpha by the alpha already there,
        // so the fill takes the blurred shape.
        tmpPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tmpPainter.fillRect(tmp.rect(), shadowColor);
        // The second fill multiplies by the shadow's alpha once more. With a shadow at 0.5, a
        // blurred alpha of 0.8 becomes 0.4 and then 0.2; an opaque colour changes nothing.
        tmpPainter.fillRect(tmp.rect(), shadowColor);
        tmpPainter.end();

        QPainter cachePainter(&cache);
        cachePainter.drawImage(QRect(0, 0, cache.width(), cache.height()), tmp);
        // Painted last so that the icon covers its own shadow, from which it is displaced by
        // `offset`.
        cachePainter.drawPixmap(QPoint(radius + offset.x(), radius + offset.y()), px);
        cachePainter.end();
        QPixmapCache::insert(key, cache);
    }
    QRect target(QPoint(0, 0), cache.size());
    target.moveCenter(QPoint((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2));
    // Subtracting the offset puts the icon itself in the centre and moves the shadow the other
    // way. With offset (0, -2) the icon stays centred and the shadow falls 2 pixels below.
    painter->drawPixmap(target.topLeft() - offset, cache);
}

void CStyleHelper::paintCachedArrow(QStyle::PrimitiveElement element, QPainter* painter, const QStyleOption* option)
{
    const QRect r = option->rect;
    // A size of 1 would round down to a side of 0 below and leave no image to paint on.
    if (r.width() <= 1 || r.height() <= 1)
        return;
    const int size = std::min(r.width(), r.height());
    // The state is part of the key because sunken and disabled arrows look different. The
    // palette's cacheKey stands for its identity, not its colours, so an equal palette built
    // separately can miss the cache.
    const QString key = QString::asprintf("arrow-%s-%d-%d-%d-%lld", "$qt_ia", uint(option->state), int(element), size,
                                          static_cast<long long>(option->palette.cacheKey()));
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        // Rounded down to an even number so that `half` is exact: size 13 gives side 12, half 6
        // and border 2.
        const int side = 2 * (size / 2);
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // With antialiasing, half a pixel moves whole coordinates onto pixel centres and keeps
        // straight edges sharp.
        p.translate(0.5, 0.5);
        const int half = side / 2;
        const int border = size / 5;
        QPolygon triangle;
        switch (element) {
        case QStyle::PE_IndicatorArrowDown:
            triangle << QPoint(border, half) << QPoint(half, side - border) << QPoint(side - border, half);
            break;
        case QStyle::PE_IndicatorArrowLeft:
            triangle << QPoint(border, half) << QPoint(half, border) << QPoint(half, side - border);
            break;
        case QStyle::PE_IndicatorArrowRight:
            triangle << QPoint(side - border, half) << QPoint(half, border) << QPoint(half, side - border);
            break;
        default: // up
            triangle << QPoint(border, half) << QPoint(half, border) << QPoint(side - border, half);
            break;
        }
        const QPoint centre = triangle.boundingRect().center();
        // Brings the triangle's centre to half - 1 on both axes. For size 13 the down arrow (2,6),
        // (6,10), (10,6) has its centre at (6,8), so it shifts by (-1,-3) to (1,3), (5,7), (9,3).
        QPoint shift(half - centre.x() - 1, half - centre.y() - 1);
        // A pressed arrow moves by the same distance as the application style moves the contents
        // of a pressed button.
        if (option->state & QStyle::State_Sunken) {
            const QStyle* style = QApplication::style();
            shift += QPoint(style->pixelMetric(QStyle::PM_ButtonShiftHorizontal),
                            style->pixelMetric(QStyle::PM_ButtonShiftVertical));
        }
        triangle.translate(shift);
        if (option->state & QStyle::State_Enabled) {
            const QColor shadow(0, 0, 0, 100);
            p.setPen(shadow);
            p.setBrush(shadow);
            // The shadow lies one pixel lower and has to be drawn before the face, which then
            // leaves only its lower rim visible.
            p.drawPolygon(triangle.translated(0, 1));
            const QColor face(255, 255, 255, 210);
            p.setPen(face);
            p.setBrush(face);
            p.drawPolygon(triangle);
        } else {
            const QColor mid = option->palette.mid().color();
            p.setPen(mid);
            p.setBrush(mid);
            p.drawPolygon(triangle);
        }
        p.end();
        pixmap = QPixmap::fromImage(image);
        QPixmapCache::insert(key, pixmap);
    }
    // Centres the square in the rectangle: in one of 20 by 13 the size is 13 and the arrow starts
    // 3 pixels in.
    painter->drawPixmap(r.x() + (r.width() - size) / 2, r.y() + (r.height() - size) / 2, pixmap);
}

// Takes hue and saturation from `tint` and keeps each pixel's own lightness and alpha, so shading
// survives while black stays black and white stays white. A null pointer is ignored.
void CStyleHelper::recolourImage(QImage* image, const QColor& tint)
{
    if (!image)
        return;
    const int hue = tint.hslHue();
    const int saturation = tint.hslSaturation();
    // The loop reads pixels as plain QRgb with unscaled colours, so other formats, premultiplied
    // ones included, are converted first.
    if (image->format() != QImage::Format_ARGB32)
        *image = image->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image->height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) == 0)
                continue;
            const QColor own = QColor::fromRgba(pixel);
            line[x] = QColor::fromHsl(hue, saturation, own.lightness(), qAlpha(pixel)).rgba();
        }
    }
}

QPalette CStyleHelper::lightTextPalette(const QPalette& palette)
{
    QPalette result = palette;
    const QColor white(Qt::white);
    result.setColor(QPalette::Active, QPalette::Text, white);
    result.setColor(QPalette::Active, QPalette::WindowText, white);
    // darker(200) halves the value, so text in inactive windows turns mid-grey. The Disabled group
    // keeps the colours of the given palette.
    result.setColor(QPalette::Inactive, QPalette::Text, white.darker(200));
    result.setColor(QPalette::Inactive, QPalette::WindowText, white.darker(200));
    return result;
}

// Corners keep their size, edges stretch along one axis and the centre along both. A 30 by 30
// image with margins of 10, drawn into 100 by 40, gets 10 by 10 corners and an 80 by 20 centre.
// left + right must stay below both widths, and top + bottom below both heights, or the middle
// parts have no area.
void CStyleHelper::paintNineSliceImage(const QImage& image, QPainter* painter, const QRect& rect, int left, int top,
                                       int right, int bottom)
{
    const QSize size = image.size();
    const int w = size.width();
    const int h = size.height();
    auto part = [&](const QRect& target, const QRect& source) { painter->drawImage(target, image, source); };
    const QRect& r = rect;
    // A margin of 0 leaves its strip without area, so that edge and its corners are skipped. The
    // parts do not overlap, so their order does not matter.
    if (top > 0) {
        part(QRect(r.left() + left, r.top(), r.width() - left - right, top), QRect(left, 0, w - left - right, top));
        if (left > 0)
            part(QRect(r.left(), r.top(), left, top), QRect(0, 0, left, top));
        if (right > 0)
            part(QRect(r.left() + r.width() - right, r.top(), right, top), QRect(w - right, 0, right, top));
    }
    if (left > 0)
        part(QRect(r.left(), r.top() + top, left, r.height() - top - bottom), QRect(0, top, left, h - top - bottom));
    part(QRect(r.left() + left, r.top() + top, r.width() - left - right, r.height() - top - bottom),
         QRect(left, top, w - left - right, h - top - bottom));
    // The position uses left() + width() because QRect::right() is one less, the last column
    // inside the rectangle.
    if (right > 0)
        part(QRect(r.left() + r.width() - right, r.top() + top, right, r.height() - top - bottom),
             QRect(w - right, top, right, h - top - bottom));
    if (bottom > 0) {
        if (left > 0)
            part(QRect(r.left(), r.top() + r.height() - bottom, left, bottom), QRect(0, h - bottom, left, bottom));
        part(QRect(r.left() + left, r.top() + r.height() - bottom, r.width() - left - right, bottom),
             QRect(left, h - bottom, w - left - right, bottom));
        if (right > 0)
            part(QRect(r.left() + r.width() - right, r.top() + r.height() - bottom, right, bottom),
                 QRect(w - right, h - bottom, right, bottom));
    }
}
