// CQuorilFrameLog: collects the frames a Quoril live stream hands to its data callback,
// checking each one's header, and counts calls that arrive after the test stopped the stream.
//
// Header only (it needs the Quoril wire headers, which the test target links):
//     CQuorilFrameLog log;
//     Quoril_SetRealDataCallback(play, &CQuorilFrameLog::OnData, &log);
//     ASSERT_TRUE(log.recorder.WaitFor([&] { return log.frames.size() >= 10; }));
#pragma once

#include "CCallbackRecorder.h"
#include "Quoril.h"
#include "QuorilWire.h"

#include <atomic>
#include <vector>

class CQuorilFrameLog
{
public:
    CCallbackRecorder recorder{40000};
    std::vector<quoril::wire::FrameInfo> frames; // well-formed frames, in arrival order
    int malformed = 0;
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};

    static void OnData(int, int dataType, const unsigned char* data, int length, void* user)
    {
        auto* log = static_cast<CQuorilFrameLog*>(user);
        if (log->stopped)
            ++log->afterStop;
        quoril::wire::FrameInfo info;
        const bool valid = dataType == QUORIL_DATA_FRAME && length > 0
            && quoril::wire::ParseFrameHeader(data, static_cast<size_t>(length), info)
            && info.headerSize + info.payloadLength == static_cast<size_t>(length);
        log->recorder.Note([&] {
            if (valid)
                log->frames.push_back(info);
            else
                ++log->malformed;
        });
    }

    // Frames other than audio; call under recorder.Mutex() or inside WaitFor.
    size_t VideoCount() const
    {
        size_t count = 0;
        for (const quoril::wire::FrameInfo& frame : frames)
            count += frame.kind != quoril::wire::kAudioFrameKind;
        return count;
    }
};
