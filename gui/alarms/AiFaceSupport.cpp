/*
 * Turns a face record into pictures: the path of a stock portrait chosen by attribute flags, or a
 * crop of the video frame converted to RGB. Both are stateless.
 */
#include "alarms/AiFaceSupport.h"

#include "ground/CAppPaths.h"

#include <algorithm>
#include <cstring>

namespace AiFace {

// The digit order differs from the parameter order: glasses 1, male 0, smiling 1, hat 0 gives
// 0110.png. The folder is joined after the substitution, so a percent sign in it stays untouched.
QString portraitFile(int glasses, int male, int smiling, int hat)
{
    return CAppPaths::programFolder()
        + QStringLiteral("/face/%1%2%3%4.png").arg(male > 0).arg(glasses > 0).arg(smiling > 0).arg(hat > 0);
}

QImage cutOut(const Pelk_AIFaceInfo_CV_Face& face, const unsigned char* picture, int width, int height)
{
    if (!picture || width <= 0 || height <= 0)
        return {};
    // Clamping keeps the reads below inside the frame. In a frame 100 wide, left -10 and right 55
    // become 0 and 55, and w becomes 52.
    const int left = std::clamp(face.CV_Rect_left, 0, width);
    const int right = std::clamp(face.CV_Rect_right, 0, width);
    const int top = std::clamp(face.CV_Rect_top, 0, height);
    const int bottom = std::clamp(face.CV_Rect_bottom, 0, height);
    // Whole 32-bit words per row of the result.
    const int w = (right - left) / 4 * 4;
    const int h = bottom - top;
    // A rectangle with swapped edges ends here too, as its size comes out negative.
    if (w <= 0 || h <= 0)
        return {};
    QImage image(w, h, QImage::Format_RGB888);
    if (image.isNull())
        return {};
    const size_t stride = size_t(width) * 3;
    for (int y = 0; y < h; ++y) {
        const unsigned char* from = picture + size_t(top + y) * stride + size_t(left) * 3;
        unsigned char* to = image.scanLine(y);
        for (int x = 0; x < w; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return image;
}

} // namespace AiFace
