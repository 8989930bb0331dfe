// Runs Lumacor over a stream's packets with a pool of caller-owned buffers laid
// out as the decoder documents them, following the reference-flag protocol.
#pragma once

#include "CLumacorBuffers.h"
#include "Mpeg4Streams.h"

#include <cstdint>
#include <vector>

class CLumacorRunner
{
public:
    CLumacorRunner(int width, int height, int buffers = 3);
    ~CLumacorRunner();
    CLumacorRunner(const CLumacorRunner&) = delete;
    CLumacorRunner& operator=(const CLumacorRunner&) = delete;

    // Result of MP4_Dec_Decode; on a delivered picture `out` receives its samples.
    int Decode(const std::vector<uint8_t>& packet, Picture* out, int flags = 0, uint8_t* quantMap = nullptr);
    std::vector<Picture> DecodeAll(const std::vector<std::vector<uint8_t>>& packets);
    void* Handle() const { return m_handle; }
    int32_t Flag(int index) const { return m_buffers.Flag(index); }
    int LastBuffer() const { return m_lastBuffer; }
    int32_t LastTag() const { return m_lastTag; }
    // Use this buffer for the next call instead of the first free one.
    void ForceBuffer(int index) { m_forced = index; }

private:
    void* m_handle = nullptr;
    CLumacorBuffers m_buffers;
    int m_lastBuffer = -1;
    int32_t m_lastTag = -1;
    int m_forced = -1;
    int m_calls = 0;
};
