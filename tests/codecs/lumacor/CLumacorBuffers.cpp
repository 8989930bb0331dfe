/*
 * Allocates the planes of each picture buffer and keeps one flag per buffer, where 0 means free.
 * Picture hands out raw pointers to both, so the pool must outlive the decoder's use of them.
 */
#include "CLumacorBuffers.h"

CLumacorBuffers::CLumacorBuffers(int width, int height, int count)
    : m_planes(static_cast<size_t>(count)), m_flags(static_cast<size_t>(count), 0)
{
    const int w = width == 0 ? 1920 : width;
    const int h = height == 0 ? 1088 : height;
    const size_t stride = static_cast<size_t>(w) + 64;
    // The height is rounded up to whole macroblocks and four more are added. For 352x288 this
    // gives 16 * (18 + 4) = 352 rows at a stride of 416, so y takes 15 + 146432 bytes.
    const size_t edgedHeight = 16 * (static_cast<size_t>(h + 15) / 16 + 4);
    for (Planes& planes : m_planes) {
        planes.y.assign(15 + stride * edgedHeight, 0);
        planes.u.assign(15 + stride / 2 * edgedHeight / 2, 0);
        planes.v.assign(planes.u.size(), 0);
    }
}

int CLumacorBuffers::FirstFree() const
{
    for (size_t i = 0; i < m_flags.size(); ++i) {
        if (m_flags[i] == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

MP4_Dec_Picture CLumacorBuffers::Picture(int index)
{
    Planes& planes = m_planes[static_cast<size_t>(index)];
    MP4_Dec_Picture picture{};
    picture.yBase = planes.y.data();
    picture.uBase = planes.u.data();
    picture.vBase = planes.v.data();
    picture.referenceFlag = &m_flags[static_cast<size_t>(index)];
    return picture;
}

void CLumacorBuffers::ReleaseAll()
{
    for (int32_t& flag : m_flags) {
        flag = 0;
    }
}
