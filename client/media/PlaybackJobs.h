#pragma once
// The jobs of the playback module: a playback or download of a list of recorded files, and a
// playback or download of a time span of one device channel. The playback handle builds them,
// the session store keeps them under their session id, and the playback module reads them
// when it starts or continues a job.

#include "storage/RecordFileItem.h"

#include <QList>

#include <cstdint>

// The caller's progress callback: (window number, thousandths or -1, time of the frame shown,
// user pointer); the same type as the public header's Pelk_ProgressCallback.
using PlaybackProgressFn = void (*)(int wndNo, int progress, int64_t time, void* user);

// Kinds of job, as requests 403 and 404 carry them.
enum PlaybackJobKind : int32_t {
    JOB_PLAY_FILE = 0,
    JOB_PLAY_TIME = 1,
    JOB_DOWNLOAD_FILE = 2,
    JOB_DOWNLOAD_TIME = 3,
};

// Why a download ended before its end: the d of its end report (-2) in the download events
// (3, 12) and (3, 13). A download cancelled by its caller leaves no file; one that broke off
// keeps the part received under a name that says so, given as p2 of the report.
enum DownloadEndReason : int32_t {
    DOWNLOAD_STOPPED = 0, // stopped by the caller, or after its end was reported
    DOWNLOAD_REFUSED = 1, // it could not start: the device refused it
    DOWNLOAD_CUT = 2,     // the transfer broke off (connection lost, the device gave up or fell silent)
    // It could not start: no file could be made in the download folder (missing and not
    // creatable, not writable); p2 of the report names that folder. The device was never asked.
    DOWNLOAD_NO_FILE = 3,
    // It broke off where the download folder's disk had no room left: told apart from a cut
    // transfer, since the operator frees the disk rather than blames the device. p2 as for
    // DOWNLOAD_CUT: the part received, or null when nothing was kept.
    DOWNLOAD_NO_ROOM = 4,
};

struct PlaybackFileJob {
    int32_t session = 0; // the window number of a playback, a fresh id for a download
    int32_t deviceId = 0;
    int32_t channel = 0;
    int32_t wndNo = -1;    // -1 for a download
    uint64_t wnd = 0;      // native window handle; 0 for a download
    int64_t startTime = 0; // where the first file starts playing; 0 = its beginning
    int32_t fileIndex = 0;
    int32_t fileKind = 0; // handed to the player when a local file is opened
    QList<RecordFileItem> files;
    uint8_t flag1 = 0;
    uint8_t flag2 = 0;
    PlaybackProgressFn progress = nullptr;
    void* user = nullptr;
};

struct PlaybackTimeJob {
    int32_t session = 0;
    int32_t reserved1 = 0;
    int32_t beginTime = 0;
    int32_t endTime = 0;
    int32_t reserved2 = 0;
    int32_t deviceId = 0;
    int32_t channel = 0;
    int32_t wndNo = -1;
    uint64_t wnd = 0;
    PlaybackProgressFn progress = nullptr;
    void* user = nullptr;
};
