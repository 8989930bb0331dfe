// The most devices the client keeps; the library refuses one more with PELK_ERR_TOO_MANY_DEVICES,
// and the windows that add devices name this figure in their refusal.
#pragma once

constexpr int kDeviceLimit = 1000;
