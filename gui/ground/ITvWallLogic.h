// What the TV wall window asks of the client library: the decoders' records, their split and
// their digital-channel block. The devices' connection changes come as the signals of
// `notifier()`. The facade implements it; tests give a fake.
#pragma once

#include "PelkClient.h"

class CLogicSignals;

class ITvWallLogic
{
public:
    virtual ~ITvWallLogic() = default;

    // The object whose connection signals the wall follows.
    virtual CLogicSignals* notifier() = 0;

    virtual int getDeviceInfo(int deviceId, Pelk_DeviceInfo* out) = 0;
    virtual int setDecoderSplit(int device, int windowCount, int value) = 0;
    // The digital-channel block read or written on the calling thread, which waits for the
    // device: the wall calls them from a worker.
    virtual int getDeviceConfig_V2(int device, int channel, int configId, void* block, int size, int extra) = 0;
    virtual int setDeviceConfig_V2(int device, int channel, int configId, void* block, int size) = 0;
};
