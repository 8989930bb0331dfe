// Deinterlaces the pictures of a port's stream that say they are interlaced (a recorder's analog
// channels), with FFmpeg's yadif on the decode thread: each field's lines are filled in from
// the lines around them and the pictures before and after, so a moving edge shows no comb.
// The filter starts with the first interlaced picture; a stream that never sends one never
// makes it, and its pictures keep their path and cost.
#ifndef RENDAX_CDEINTERLACER_H
#define RENDAX_CDEINTERLACER_H

struct AVFilterGraph;
struct AVFilterContext;
struct AVFrame;

class CDeinterlacer {
public:
    CDeinterlacer() = default;
    ~CDeinterlacer() { Reset(); }
    CDeinterlacer(const CDeinterlacer&) = delete;
    CDeinterlacer& operator=(const CDeinterlacer&) = delete;

    // True when `picture` goes through the filter: it says it is interlaced, or an earlier
    // picture of the stream did (the filter then passes progressive ones as they are, and
    // still needs them as neighbours).
    bool Wants(const AVFrame* picture) const;
    // Hands the picture to the filter (its reference is taken); false when the filter cannot be
    // made for it, the picture then left as it was.
    bool Send(AVFrame* picture);
    // The next picture out of the filter into `out` (empty); false when none is ready.
    bool Receive(AVFrame* out);
    // Forgets the filter and its pictures, as for a new stream.
    void Reset();

private:
    bool Open(const AVFrame* picture);

    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_format = -1;
};

#endif
