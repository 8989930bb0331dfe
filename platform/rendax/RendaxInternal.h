// What the exports of the file ports share with the port table of Rendax.cpp.
#ifndef RENDAX_RENDAXINTERNAL_H
#define RENDAX_RENDAXINTERNAL_H

#include "Rendax.h"

#include <cstdint>
#include <memory>

class CRendaxPort;

// The devices' audio, as the player plays it and the recorder writes it: 8 kHz, mono.
constexpr int kRendaxAudioRate = 8000;

// A port number the player has a slot for.
inline bool RendaxValidPort(int port)
{
    return port >= 0 && port <= RENDAX_MAX_PORT;
}

// Record the port's last error: 0 (failure) or 1 (success).
int RendaxFail(int port, int error);
int RendaxSucceed(int port);
// The open port, or null with RENDAX_ERR_ORDER recorded.
std::shared_ptr<CRendaxPort> RendaxOpenPort(int port);

// The packed date of a key-frame header as local seconds since 1970; 0 for no date.
int64_t RendaxUnpackTime(uint32_t packed);

#endif
