// The maker's private frame header, which its devices put in front of every frame of a stream:
// key frame 00 00 01 FC, codec 2, rate, width / 8, height / 8, packed date, 32-bit length;
// P frame 00 00 01 FD, 32-bit length; audio 00 00 01 FA 0E 02, 16-bit length (little-endian).
#ifndef PELK_PRIVATE_FRAME_HEAD_H
#define PELK_PRIVATE_FRAME_HEAD_H

#include "api/PelkClient.h"

#include <cstdint>

constexpr int kKeyFrameHeadSize = 16;
constexpr int kShortFrameHeadSize = 8;
constexpr unsigned char kKeyFrameMark = 0xFC;
constexpr unsigned char kPFrameMark = 0xFD;
constexpr unsigned char kAudioFrameMark = 0xFA;

// Stores a 32-bit value little-endian, as the header and the AVI files that hold its frames do.
inline void PutU32(unsigned char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The key-frame header's date: bits 0-5 second, 6-11 minute, 12-16 hour, 17-21 day, 22-25
// month, 26-31 the year field minus 16; each field is cut to its bits so that none spills into
// the next.
uint32_t PackFrameDate(const Pelk_FrameDescription& frame);

// Writes the header of frameType into `head` (room for kKeyFrameHeadSize bytes). Returns its
// size, 0 for a type that has none, or -2 when the header cannot tell the frame (see
// AddPrivateHead).
int BuildPrivateHead(const Pelk_FrameDescription& frame, int frameType, int length, unsigned char* head);

#endif // PELK_PRIVATE_FRAME_HEAD_H
