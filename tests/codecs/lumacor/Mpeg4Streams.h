// Test-side helpers around libavcodec: MPEG-4 Part 2 streams made at test time from
// generated pictures, the reference decode of such a stream and picture comparison.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EncodeOptions {
    int width = 352;
    int height = 288;
    int frames = 8;
    int gop = 12;
    int qscale = 4; // fixed quantiser
    bool fourMv = false;
    bool mpegQuant = false;
    int packetBytes = 0; // > 0: video packets of about this size (resync markers)
    bool interlaced = false;
    bool alternateScan = false;
    bool adaptiveQuant = false; // rate control with quantiser changes per macroblock
    int bFrames = 0;
    bool customMatrices = false; // MPEG quantisation with matrices carried in the VOL
    double pan = 1.0;            // speed of the background, in multiples of the default
    int grain = 4;               // noise of each luma sample, up to this much either way (a sensor's grain)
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

// Samples of a generated, moving test picture.
Picture MakeTestPicture(int width, int height, int index, int seed, double pan = 1.0, int grain = 4);
