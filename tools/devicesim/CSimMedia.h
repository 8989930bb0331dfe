// The simulated cameras' pictures and sound: a moving test picture encoded once at start
// for the main and the sub stream, looped, and a G.711 A-law tone.
#ifndef DEVICESIM_CSIMMEDIA_H
#define DEVICESIM_CSIMMEDIA_H

#include "QuorilWire.h"

#include <QDateTime>
#include <QString>
#include <vector>

class CSimMedia
{
public:
    struct EncodedFrame {
        quoril::wire::Bytes payload;
        bool key = false;
    };
    struct Loop {
        int width = 0;
        int height = 0;
        std::vector<EncodedFrame> frames; // starts with a key frame
    };

    // Encodes both loops. False with a reason when no encoder works.
    bool Prepare(bool h265, int frameRate, QString& error);

    const Loop& Stream(int stream) const { return stream == 0 ? m_main : m_sub; }
    int FrameRate() const { return m_frameRate; }
    // Frame `index` of the loop of `stream` with its private header, key frames stamped
    // with `when`.
    quoril::wire::Bytes FramedVideo(int stream, size_t index, const QDateTime& when) const;
    // One 40 ms A-law frame with its private header.
    const quoril::wire::Bytes& FramedAudio() const { return m_audio; }
    // Index of the next key frame at or after `index` (modulo the loop length).
    size_t NextKeyFrame(int stream, size_t index) const;

private:
    bool EncodeLoop(bool h265, int width, int height, int frames, Loop& loop, QString& error) const;

    int m_frameRate = 25;
    Loop m_main;
    Loop m_sub;
    quoril::wire::Bytes m_audio;
};

#endif
