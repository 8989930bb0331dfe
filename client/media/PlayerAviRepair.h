// Finishes the player's own recordings (libavformat's AVI muxer) that a kill or a full disk cut
// off before their trailer. Such a file keeps the sizes its lists were opened with (0xFFFFFFFF)
// in its last RIFF part, counts no frame in its stream headers and has no index, so players
// that trust the header find no duration and cannot seek. The repair works in place (the disk
// may be full): the whole chunks stay, a chunk cut short goes, and the file gets the sizes, the
// frame counts and, for a file of one RIFF part, the idx1 index its trailer would have written.
// A file of several parts (the muxer starts an AVIX part every GiB, with the index of the parts
// before it already written) gets its last part's sizes and standard indexes, their entries in
// the streams' indexes of indexes, the streams' lengths and the OpenDML frame total; when a
// stream's index of indexes has no room left, the sizes and counts alone.
#pragma once

#include <cstdint>

enum class PlayerAviRepair {
    NotCut,   // no cut-off file of the player's: a finished one, or another writer's
    Left,     // cut off, but laid out in a way the repair does not know: left as it is
    Repaired, // finished in place
    Failed,   // unreadable or not truncatable: left as it is
};

// The regular file open (read and write) on `fd`, `size` bytes long.
PlayerAviRepair RepairPlayerAvi(int fd, int64_t size);
