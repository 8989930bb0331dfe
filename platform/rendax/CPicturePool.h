// The buffers a port's video decoder decodes its pictures into: all planes of a picture in one
// buffer from a pool of the port's own. libavcodec's own pool gives each plane a buffer of its
// own, and every buffer of a picture costs an aligned allocation (the slow path of the C
// library) each time the picture is taken from the pool and each time it is referenced again
// (the decoder's output, the held and the painted picture): three times what one buffer costs.
// Pictures of other formats than 8-bit 4:2:0 are left to libavcodec's pool.
#ifndef RENDAX_CPICTUREPOOL_H
#define RENDAX_CPICTUREPOOL_H

#include <cstddef>

struct AVBufferPool;
struct AVCodecContext;
struct AVFrame;

class CPicturePool
{
public:
    CPicturePool() = default;
    ~CPicturePool();
    CPicturePool(const CPicturePool&) = delete;
    CPicturePool& operator=(const CPicturePool&) = delete;

    // The decoder takes its pictures from this pool; set before it is opened.
    void Serve(AVCodecContext* decoder);
    // Lets the pool go: pictures still referenced keep their buffers until they are let go.
    void Reset();

    // One picture's buffer, or libavcodec's own for formats the pool does not take (the
    // decoder's get_buffer2).
    static int GetBuffer(AVCodecContext* decoder, AVFrame* frame, int flags);

private:
    int Fill(AVCodecContext* decoder, AVFrame* frame);

    AVBufferPool* m_pool = nullptr;
    size_t m_bufferSize = 0;
};

#endif
