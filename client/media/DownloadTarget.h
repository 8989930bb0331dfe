#pragma once
// Where a download lands: a new file inside the download folder, named from texts that come
// from devices and callers (a device's name, a requested file name). Such a text never leaves
// the folder, never replaces or follows what is there, and a clash gets a numbered suffix.

#include <QByteArray>

// `name` as one file name: '/', '\\' and control characters become '_', ".." becomes "_",
// leading dots and blanks are dropped, and the result is cut to `maxBytes` at a UTF-8
// character boundary. Empty when nothing usable is left.
QByteArray SafeFileName(const QByteArray& name, int maxBytes = 180);

// Creates a new empty file for `name` (made safe first) inside `folder`, which is created when
// missing. A name already taken (by a file, folder or link) is tried again as "base_1.ext",
// "base_2.ext" and so on. The full path of the created file, or empty when none could be made.
QByteArray CreateFileInFolder(const QByteArray& folder, const QByteArray& name);

// A download that ended before its end. A cancelled one leaves nothing: its file is removed.
// One that broke off keeps what arrived under a name that says so ("base.partial.ext", with a
// numbered suffix on a clash) in the same folder, so it is never taken for a whole recording;
// an empty one is removed. The partial file's path, or empty when nothing was kept.
void RemoveDownloadFile(const QByteArray& path);
QByteArray KeepAsPartial(const QByteArray& path);

// Whether the disk of the download at `path` has no room left (less than a MiB this user may
// fill): a download that ended there ended for want of room, whatever the device's report said.
bool DiskFullFor(const QByteArray& path);
