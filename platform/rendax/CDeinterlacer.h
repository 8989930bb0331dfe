// Deinterlaces the pictures of a port's stream that say they are interlaced (a recorder's analog
// channels) on the decode thread: the lines of the field taken first stay, and the lines of the
// other field, taken a field's time later, are filled in from the lines around them, so a moving
// edge shows no comb. A small filter of our own over 8-bit planar pictures, the formats the
// decoders give: FFmpeg's filter library would bring some forty packages into an installation
// for this one step. The filter starts with the first interlaced picture; a stream that never
// sends one never makes it, and its pictures keep their path and cost.
#ifndef RENDAX_CDEINTERLACER_H
#define RENDAX_CDEINTERLACER_H

struct AVFrame;

class CDeinterlacer
{
public:
    CDeinterlacer() = default;
    ~CDeinterlacer();
    CDeinterlacer(const CDeinterlacer&) = delete;
    CDeinterlacer& operator=(const CDeinterlacer&) = delete;

    // True when `picture` goes through the filter: it says it is interlaced, or an earlier
    // picture of the stream did (the filter then passes progressive ones as they are).
    bool Wants(const AVFrame* picture) const;
    // Takes the picture into the filter (it is read, not kept); false when its format is not
    // one the filter knows, the picture then left as it was.
    bool Send(const AVFrame* picture);
    // The picture out of the filter into `out` (empty); false when none is ready.
    bool Receive(AVFrame* out);
    // Forgets the filter and its picture, as for a new stream.
    void Reset();

private:
    AVFrame* m_ready = nullptr;
    bool m_active = false;
};

#endif
