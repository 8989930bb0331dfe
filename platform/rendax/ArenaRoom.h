// Room made in the calling thread's allocator arena before a decoder fills it. A thread's arena
// grows a page or a few at a time, each step a call into the kernel under the process-wide
// lock of its memory map; a decode thread opening its decoder took some fifty such steps, and a
// wall of 64 windows opening together kept that lock so busy that the GUI thread, whose own
// allocations need it now and then, waited tens of milliseconds for it. One large block taken
// and given back grows the arena in one step; its pages are never written, so they cost no
// memory, and later growth within that room needs no call at all.
#ifndef RENDAX_ARENAROOM_H
#define RENDAX_ARENAROOM_H

#include <cstddef>

// About what a small stream's decoder and pictures take from the arena.
constexpr size_t kRendaxArenaRoom = 2 * 1024 * 1024;

// Grows the calling thread's arena to at least `room` bytes where the allocator serves blocks
// of a megabyte from the arena (as the library start sets it); elsewhere it does nothing that
// lasts.
void RendaxMakeArenaRoom(size_t room = kRendaxArenaRoom);

#endif
