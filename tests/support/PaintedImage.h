// Measures of what a widget painted (a grab), for tests that check what the operator sees
// rather than the palette or style that should have produced it.
#pragma once

#include <QColor>
#include <QImage>
#include <QSet>

#include <algorithm>

// How far apart the lightest and the darkest pixel of `image` are in value (0-255): text that
// stands out from its ground spreads wide, unreadable text hardly at all.
inline int valueSpread(const QImage& image)
{
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int value = QColor(image.pixel(x, y)).value();
            darkest = std::min(darkest, value);
            lightest = std::max(lightest, value);
        }
    }
    return lightest - darkest;
}

// How many colours a sample of every fourth pixel of every fourth row of `image` holds: a
// picture shows many, a plain fill one.
inline int sampledColours(const QImage& image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            seen.insert(image.pixel(x, y));
    return seen.size();
}
