// Sound output and microphone capture through Qt Multimedia. Both live on the player's
// one audio thread, whose event loop the audio devices need; the decode threads only
// append samples to a bounded buffer that the output pulls from. The environment may
// choose other ends instead (CRendaxAudioEnds.h): none, a WAV file, a tone.
#ifndef RENDAX_CRENDAXSOUND_H
#define RENDAX_CRENDAXSOUND_H

#include "Rendax.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CSoundOutputDevice;
class CWavWriter;
class QObject;

class CRendaxSound
{
public:
    // Null when there is no sound device (or no application to run Qt Multimedia).
    static std::unique_ptr<CRendaxSound> Open(int rate);
    ~CRendaxSound();

    // 16-bit mono samples at the rate of Open, scaled by volume (0-65535); false when the
    // device is not taking them (its buffer of one second is full).
    bool Write(const int16_t* samples, size_t count, uint16_t volume);
    void Clear();

private:
    CRendaxSound();
    CSoundOutputDevice* m_device = nullptr; // lives on the audio thread
    std::unique_ptr<CWavWriter> m_wav;      // or the samples go to a file
    bool m_discard = false;                 // or nowhere
};

class CRendaxCapture
{
public:
    // Null with *error set when no microphone can be opened.
    static std::unique_ptr<CRendaxCapture> Open(RendaxCaptureCallback callback, int bits, int rate, int frameLength,
                                                void* user, int* error);
    // Once it returns the callback is not called any more.
    ~CRendaxCapture();

private:
    CRendaxCapture() = default;
    QObject* m_source = nullptr; // the microphone or a tone; lives on the audio thread
};

#endif
