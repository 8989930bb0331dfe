/*
 * Orders the two drag points into a rectangle, then scales it against either the whole picture or
 * the part already shown. The result can be passed back as `current`, so repeated drags zoom
 * deeper.
 */
#include "liveview/DigitalZoom.h"

#include <algorithm>

namespace DigitalZoom {

ZoomRegion select(const ZoomRegion& current, QPoint start, QPoint end, int width, int height)
{
    const ZoomRegion whole{0, 0, kUnits, kUnits};
    // A surface squeezed to nothing has no pixels to scale from.
    if (width <= 0 || height <= 0)
        return whole;
    const long long l = std::min(start.x(), end.x());
    const long long r = std::max(start.x(), end.x());
    const long long t = std::min(start.y(), end.y());
    const long long b = std::max(start.y(), end.y());
    // Edges count as inclusive, so (0, 0, -1, -1) gives a size of 0 and takes the unzoomed branch
    // below.
    const long long regionWidth = static_cast<long long>(current.right) - current.left + 1;
    const long long regionHeight = static_cast<long long>(current.bottom) - current.top + 1;
    long long left = 0, right = 0, top = 0, bottom = 0;
    if (regionWidth != 0 && regionHeight != 0) {
        // Zoomed already: the drag picks a part of the part shown.
        left = current.left + l * regionWidth / width;
        // On a surface 800 wide, dragging 200 to 600 first gives 2048 to 6144. Repeating it starts
        // from a region 4097 wide and gives 3072 to 5125.
        right = left + (r - l + 1) * regionWidth / width;
        top = current.top + t * regionHeight / height;
        bottom = top + (b - t + 1) * regionHeight / height;
    } else {
        left = l * kUnits / width;
        right = r * kUnits / width;
        top = t * kUnits / height;
        bottom = b * kUnits / height;
    }
    if (left >= right || top >= bottom)
        return whole;
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
}

} // namespace DigitalZoom
