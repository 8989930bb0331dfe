// The digital-zoom arithmetic of a live tile: a rectangle dragged on the video surface becomes a
// region of the picture in units of 1/8192 of its width and height, refining the region already
// shown. (0, 0, -1, -1) is the whole picture.
#pragma once

#include <QPoint>

struct ZoomRegion {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool operator==(const ZoomRegion& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

namespace DigitalZoom {

constexpr int kUnits = 8192;

// The region shown after dragging from `start` to `end` on a surface of `width` x `height`
// pixels while `current` is shown. An empty or inverted result, and a surface without size,
// give the whole picture as (0, 0, 8192, 8192).
ZoomRegion select(const ZoomRegion& current, QPoint start, QPoint end, int width, int height);

} // namespace DigitalZoom
