#pragma once
// The decode channels of the playback windows as the playback handle reaches them: one adapter
// per window number over the pool's channel of that window.

#include "base/core/CPartSource.h"

class CDecodeManager;
class IPlaybackChannel;

// The channel of playback window `wndNo` in `pool`, or null when the pool has none for it. The
// adapters are made once per window and kept for the process, over the pool first given.
IPlaybackChannel* PlaybackWindowChannel(const CPartSource<CDecodeManager>& pool, int wndNo);
