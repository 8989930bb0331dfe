#include "CLumacorRunner.h"

#include "Lumacor.h"

#include <cstring>

CLumacorRunner::CLumacorRunner(int width, int height, int buffers)
{
    MP4_Dec_OpenParam param = {width, height};
    m_handle = MP4_Dec_Open(&param);
    const int w = width == 0 ? 1920 : width;
    const int h = height == 0 ? 1088 : height;
    const size_t stride = static_cast<size_t>(w) + 64;
    const size_t edgedHeight = 16 * (static_cast<size_t>(h + 15) / 16 + 4);
    m_buffers.resize(static_cast<size_t>(buffers));
    m_flags.assign(static_cast<size_t>(buffers), 0);
    for (Buffer& b : m_buffers) {
        b.y.assign(15 + stride * edgedHeight, 0);
        b.u.assign(15 + stride / 2 * edgedHeight / 2, 0);
        b.v.assign(15 + stride / 2 * edgedHeight / 2, 0);
    }
}

CLumacorRunner::~CLumacorRunner() { MP4_Dec_Close(m_handle); }

int CLumacorRunner::Decode(const std::vector<uint8_t>& packet, Picture* out, int flags, uint8_t* quantMap)
{
    int index = m_forced;
    m_forced = -1;
    for (size_t i = 0; index < 0 && i < m_buffers.size(); ++i) {
        if (m_flags[i] == 0) {
            index = static_cast<int>(i);
        }
    }
    if (index < 0) {
        return -100; // the decoder holds every buffer: a protocol fault
    }
    Buffer& b = m_buffers[static_cast<size_t>(index)];
    MP4_Dec_Picture picture{};
    picture.yBase = b.y.data();
    picture.uBase = b.u.data();
    picture.vBase = b.v.data();
    picture.referenceFlag = &m_flags[static_cast<size_t>(index)];
    picture.tag = 1000 + m_calls++;
    picture.quantMap = quantMap;
    MP4_Dec_Input input{};
    input.picture = &picture;
    input.bitstream = packet.data();
    input.length = static_cast<int32_t>(packet.size());
    input.flags = flags;
    MP4_Dec_Output output{};
    const int result = MP4_Dec_Decode(m_handle, &input, &output);
    m_lastBuffer = index;
    m_lastTag = output.tag;
    if (result >= 0 && output.ready == 1 && out != nullptr) {
        out->width = output.yWidth;
        out->height = output.yHeight;
        out->y.resize(static_cast<size_t>(output.yWidth) * output.yHeight);
        out->u.resize(static_cast<size_t>(output.uWidth) * output.uHeight);
        out->v.resize(out->u.size());
        for (int y = 0; y < output.yHeight; ++y) {
            std::memcpy(&out->y[static_cast<size_t>(y) * output.yWidth], output.y + y * output.yStride,
                        static_cast<size_t>(output.yWidth));
        }
        for (int y = 0; y < output.uHeight; ++y) {
            std::memcpy(&out->u[static_cast<size_t>(y) * output.uWidth], output.u + y * output.uStride,
                        static_cast<size_t>(output.uWidth));
            std::memcpy(&out->v[static_cast<size_t>(y) * output.vWidth], output.v + y * output.vStride,
                        static_cast<size_t>(output.vWidth));
        }
    }
    return result;
}

std::vector<Picture> CLumacorRunner::DecodeAll(const std::vector<std::vector<uint8_t>>& packets)
{
    std::vector<Picture> pictures;
    for (const auto& packet : packets) {
        Picture p;
        if (Decode(packet, &p) >= 0 && !p.y.empty()) {
            pictures.push_back(std::move(p));
        }
    }
    return pictures;
}
