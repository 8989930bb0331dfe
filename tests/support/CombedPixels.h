// How much a picture combs, for tests of interlaced video: the pixels that lie beyond both rows
// around them, the same way, counted over `area`. A woven interlaced picture of something that
// moves combs along every moving edge; a deinterlaced or progressive one hardly at all.
#pragma once

#include <QImage>
#include <QRect>

inline int CombedPixels(const QImage& image, const QRect& area)
{
    const QRect inside = area.intersected(image.rect());
    int combed = 0;
    for (int y = inside.top() + 1; y < inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int above = qGray(image.pixel(x, y - 1));
            const int here = qGray(image.pixel(x, y));
            const int below = qGray(image.pixel(x, y + 1));
            if ((here - above > 40 && here - below > 40) || (above - here > 40 && below - here > 40))
                ++combed;
        }
    return combed;
}

inline int CombedPixels(const QImage& image)
{
    return CombedPixels(image, image.rect());
}
