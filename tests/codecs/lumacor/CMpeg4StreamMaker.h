// Test-side helpers around libavcodec: MPEG-4 Part 2 streams made at test time from
// generated pictures, the reference decode of such a stream, and a harness that
// runs Lumacor over the same packets with a pool of caller buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EncodeOptions {
    int width = 352;
    int height = 288;
    int frames = 8;
    int gop = 12;
    int qscale = 4;       // fixed quantiser
    bool fourMv = false;
    bool mpegQuant = false;
    int packetBytes = 0;  // > 0: video packets of about this size (resync markers)
    bool interlaced = false;
    bool alternateScan = false;
    bool adaptiveQuant = false; // rate control with quantiser changes per macroblock
    int bFrames = 0;
    bool customMatrices = false; // MPEG quantisation with matrices carried in the VOL
    double pan = 1.0;            // speed of the background, in multiples of the default
    int seed = 1;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y, u, v; // packed planes
};

// One packet per picture; the first holds the stream headers.
std::vector<std::vector<uint8_t>> EncodeMpeg4(const EncodeOptions& options);
// libavcodec's decode with the integer IDCT that equals Lumacor's and bit-exact
// half-sample averaging.
std::vector<Picture> ReferenceDecode(const std::vector<std::vector<uint8_t>>& packets);

// Compares two pictures; fills a human-readable summary of the first difference.
struct Difference {
    int64_t differingSamples = 0;
    int maxAbs = 0;
    double psnr = 99.0;
    std::string where;
};
Difference Compare(const Picture& a, const Picture& b);

// Runs Lumacor over packets with caller-owned buffers sized for the opened picture.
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
    int32_t Flag(int index) const { return m_flags[static_cast<size_t>(index)]; }
    int LastBuffer() const { return m_lastBuffer; }
    int32_t LastTag() const { return m_lastTag; }
    // Use this buffer for the next call instead of the first free one.
    void ForceBuffer(int index) { m_forced = index; }

private:
    struct Buffer {
        std::vector<uint8_t> y, u, v;
    };
    void* m_handle = nullptr;
    std::vector<Buffer> m_buffers;
    std::vector<int32_t> m_flags;
    int m_lastBuffer = -1;
    int32_t m_lastTag = -1;
    int m_forced = -1;
    int m_calls = 0;
};

// Samples of a generated, moving test picture.
Picture MakeTestPicture(int width, int height, int index, int seed, double pan = 1.0);
