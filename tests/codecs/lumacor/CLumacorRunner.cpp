/*
 * Feeds packets to the decoder one at a time, giving it a free buffer from the pool for each call
 * and copying a delivered picture out as packed planes. The decoder sets and clears the flags in
 * the pool, and the next call reads them to find a free buffer.
 */
#include "CLumacorRunner.h"

#include "Lumacor.h"

#include <cstring>

CLumacorRunner::CLumacorRunner(int width, int height, int buffers) : m_buffers(width, height, buffers)
{
    MP4_Dec_OpenParam param = {width, height};
    m_handle = MP4_Dec_Open(&param);
}

CLumacorRunner::~CLumacorRunner()
{
    // Runs before the members are destroyed, so the decoder is closed while its buffers still
    // exist.
    MP4_Dec_Close(m_handle);
}

int CLumacorRunner::Decode(const std::vector<uint8_t>& packet, Picture* out, int flags, uint8_t* quantMap)
{
    // A forced index is used even if the decoder still holds that buffer, and it applies to one
    // call only.
    const int index = m_forced >= 0 ? m_forced : m_buffers.FirstFree();
    m_forced = -1;
    if (index < 0) {
        return -100; // the decoder holds every buffer: a protocol fault
    }
    MP4_Dec_Picture picture = m_buffers.Picture(index);
    // Tags count up from 1000, so LastTag tells which call supplied the picture that came out.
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
        // Rows are copied one by one because the decoder's stride may be wider than the picture,
        // while the target has no gaps.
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
        // The picture is new for each packet, so an empty y plane means that none was delivered.
        // The result can therefore be shorter than the packet list.
        if (Decode(packet, &p) >= 0 && !p.y.empty()) {
            pictures.push_back(std::move(p));
        }
    }
    return pictures;
}
