#pragma once

// How long a shot waits for what it needs before the window is taken (the simulator's answers,
// a window coming up); generous, as a loaded machine is slow.
constexpr int kShotWaitMs = 20000;
