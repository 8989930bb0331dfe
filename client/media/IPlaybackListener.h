#pragma once
// What a playback or download job reports to its owner (the playback module): progress of a
// playback (3) or a download (4) in thousandths, and a download that stalled or failed (9).
// Called on device-SDK threads and on the job's monitor thread.

class CPlaybackJob;

class IPlaybackListener
{
public:
    enum EventType { kPlaybackProgress = 3, kDownloadProgress = 4, kByteCounts = 6, kDownloadStalled = 9 };

    virtual ~IPlaybackListener() = default;
    virtual void OnJobEvent(int type, CPlaybackJob* job, int value) = 0;
};
