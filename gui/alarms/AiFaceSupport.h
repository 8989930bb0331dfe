// What the face widgets share: the stock portrait of a face's attributes and the cut-out of a
// face from a detection frame (rows of blue, green, red bytes).
#pragma once

#include "PelkClient.h"

#include <QImage>
#include <QString>

namespace AiFace {

// A detection result holds at most this many faces; the lists show results of 1 to 29.
constexpr int kMaxFaces = 30;
constexpr int kMaxWidth = 4096;
constexpr int kMaxHeight = 2048;

inline bool showableCount(int count)
{
    return count >= 1 && count <= kMaxFaces - 1;
}

// The portrait file: <program>/face/<male><glasses><smiling><hat>.png, each digit 1 when the
// attribute is above 0.
QString portraitFile(int glasses, int male, int smiling, int hat);

// The face's rectangle cut out of a `width` x `height` frame as an RGB picture. The rectangle
// is clipped to the frame first and its width rounded down to a multiple of 4; an empty result
// (nothing of the face inside the frame) is a null image.
QImage cutOut(const Pelk_AIFaceInfo_CV_Face& face, const unsigned char* picture, int width, int height);

} // namespace AiFace
