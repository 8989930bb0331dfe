// What a local recording belongs to, kept beside the file while it is recorded: device,
// channel, record type and the device's vendor (the index's provider, which tells the player
// how to read the file). The index learns them from the file's close; a recording cut off by
// a kill never closes, and the next run's recovery reads them here instead. The tag is a hidden
// file in the recording's folder: "." and the name stem with ".tag" (an H.265 recording changes
// its extension while it records, the stem stays), so that a listing of the recordings does
// not show it.
#pragma once

#include <QString>

#include <cstdint>

namespace record_file_tag {

// Record types of the index: plan recordings are regular, the others manual.
constexpr uint8_t kPlanRecordType = 3;
constexpr uint8_t kManualRecordType = 4;

struct Tag {
    int device = 0;
    int channel = 0;
    int type = kManualRecordType;
    // Pelk_DeviceInfo::Vendor; -1 when the tag does not tell (a tag of an older run, which has
    // no "provider" line).
    int provider = -1;
};

// The tag file of a recording (any extension) at `recordingPath`.
QString PathOf(const QString& recordingPath);
// Writes the tag beside the recording; false when the file cannot be written.
bool Write(const QString& recordingPath, const Tag& tag);
// Reads the tag of the recording; false when there is none or it is not one of ours. Device,
// channel and type must be there; the provider may be missing (older tags).
bool Read(const QString& recordingPath, Tag& tag);
// Removes the tag of the recording, if any.
void Remove(const QString& recordingPath);
// The recording's name stem of a tag file name; empty for a name that is no tag's.
QString StemOf(const QString& tagName);

} // namespace record_file_tag
