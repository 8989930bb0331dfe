// Streams of the player's tests decoded straight with libavcodec, as a port decodes them, for
// tests of what the decoder's memory does to the pictures.
#ifndef TESTS_RENDAX_DECODEDPICTURES_H
#define TESTS_RENDAX_DECODEDPICTURES_H

#include "CRendaxTestStream.h"

#include <cstddef>
#include <cstdint>
#include <functional>

struct AVCodecContext;
struct AVFrame;

// FNV-1a over the visible rows of every plane of a 4:2:0 picture.
uint64_t PictureHash(const AVFrame& picture);

// Splits each frame of `stream` from its private framing and decodes it with `decoder`:
// `picture` sees every picture decoded (unreferenced after it returns), `decoded` is called
// after each frame of the stream with its index. False when a packet could not be made.
bool DecodeStream(AVCodecContext* decoder, const TestStream& stream, const std::function<void(AVFrame*)>& picture,
                  const std::function<void(size_t)>& decoded = {});

#endif
