// The local recordings being written now: the recorder notes a file when it opens it and
// forgets it once its close has been handled (indexed, dropped as too small, or gone). The
// index lists them in its channel searches with their end so far (their last write), so a
// recording can be found and played while it goes on; the record module does not delete them
// and counts them as recordings that need room on their disk.
//
// One table for the process, whatever user is logged in; every function may be called from
// any thread.
#pragma once

#include "storage/RecordFileItem.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace open_record_files {

// Notes a file being written: device, channel, window, type, start and provider of `item`, and
// its path. A file noted again under the same name stem (an H.265 recording renames its file
// at the close, the stem stays) replaces the older note.
void Opened(const RecordFileItem& item);
// Forgets the file at `path` (any extension of its stem).
void Closed(const QString& path);
// The paths of the files being written, as they are named on disk now (a recording the channel
// moved to the ".h265" spelling of its stem under that name).
QStringList Paths();
// The files being written of a device channel that overlap [begin, end] (touching ends count),
// type 0 = any, each with EndTime its last write so far (never before its start) and FilePath
// its name on disk now. Files that are not there under either spelling are left out.
QList<RecordFileItem> Overlapping(uint32_t devId, int channel, int64_t begin, int64_t end, int type);
// Forgets every file (tests).
void Clear();

// The files a player has open now (a playback window, playing or paused): the record module
// does not delete them to make room either. Their room would not come back while they are
// open, and the operator's window would go on showing a recording that is gone. A file
// opened by two players is noted twice.
void Played(const QString& path);
void Unplayed(const QString& path);
QStringList PlayedPaths();

} // namespace open_record_files
