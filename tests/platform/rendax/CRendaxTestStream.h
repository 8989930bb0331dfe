// Privately framed streams for the player's tests: a test picture (colour bars under a
// moving square) encoded with libavcodec, as the device simulator sends it, and A-law tone.
// For cost measurements a camera-like scene instead: a textured view that pans, a moving
// square and sensor noise, encoded as cameras do (CABAC, deblocking) at a camera's bit rate.
#ifndef TESTS_RENDAX_CRENDAXTESTSTREAM_H
#define TESTS_RENDAX_CRENDAXTESTSTREAM_H

#include "Rendax.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

using Bytes = std::vector<unsigned char>;

struct TestStream {
    int width = 0;
    int height = 0;
    std::vector<Bytes> frames; // each with its private header; a key frame every `gop`
    std::vector<bool> key;
};

// Camera: at a camera's usual 2 Mbit/s; BusyCamera: the same scene at 4 Mbit/s.
enum class Scene { Bars, Camera, BusyCamera };

// How the pictures of a stream are told: their sample aspect ratio (0/1 none told; the other
// tests' streams say square), and H.264 of interlaced pictures whose two fields show the
// moving square half a picture's move apart, as a camera's fields are taken.
struct StreamShape {
    int sarNum = 1;
    int sarDen = 1;
    bool interlaced = false;
    bool operator<(const StreamShape& other) const
    {
        return std::tie(sarNum, sarDen, interlaced) < std::tie(other.sarNum, other.sarDen, other.interlaced);
    }
};

// Encoded once per program and kept: `frames` pictures, a key frame every `gop`.
const TestStream& EncodedStream(bool h265, int width, int height, int frames = 50, int gop = 25,
                                Scene scene = Scene::Bars, StreamShape shape = {});
// A camera's stream with B-pictures, as libx264 (`profile` "main" or "high") or libx265
// ("main") makes it at `rate` pictures a second: the payloads in decoding order, without
// private headers, each with the picture it shows (counted from the first shown).
struct ReorderedStream {
    int width = 0;
    int height = 0;
    std::vector<Bytes> payloads;
    std::vector<bool> key;
    std::vector<int64_t> shown;
};
const ReorderedStream& EncodedBStream(bool h265, const std::string& profile, int bFrames, int rate, int frames);
// Cameras that send B-pictures, as they come from the field.
struct BCamera {
    const char* what;
    bool h265;
    const char* profile;
    int bFrames;
    int rate;
};
const std::vector<BCamera>& BPictureCameras();

// An older camera's stream: MPEG-4 Part 2 (`mjpeg` false, a key frame every `gop`) or MJPEG
// (every picture a key frame), with the private headers whose codec byte says so.
const TestStream& EncodedOlderStream(bool mjpeg, int frames, int gop);

// One 40 ms A-law frame (320 bytes of payload) with its header.
Bytes AudioFrame();

// Feeds the whole of `data` to the port; false when it was refused.
bool Feed(int port, const Bytes& data);
// Waits up to 30 s for `done`, running `between` (e.g. the event loop) meanwhile.
bool WaitFor(const std::function<bool()>& done, const std::function<void()>& between = {});
RendaxPortStats Stats(int port);
std::string TempPath(const std::string& name);

#endif
