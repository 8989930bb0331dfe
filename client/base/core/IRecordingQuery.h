#pragma once
// The live-view module's answer to "does this channel record locally?"; the router
// forwards the question to it.

class IRecordingQuery
{
public:
    virtual ~IRecordingQuery() = default;
    // 1 when the live session of that channel records, 0 when it does not or none exists.
    virtual int IsRecording(int deviceId, int channel) = 0;
    // 1 when a record plan records that channel, whether or not the operator records it too.
    virtual int IsPlanRecording(int deviceId, int channel) = 0;
};
