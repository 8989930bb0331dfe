#pragma once
// The decode channels of the playback windows as the playback handle reaches them: one adapter
// per window number over the pool's channel of that window.

class IPlaybackChannel;

// The channel of playback window `wndNo`, or null when the pool has none for it.
IPlaybackChannel* PlaybackWindowChannel(int wndNo);
