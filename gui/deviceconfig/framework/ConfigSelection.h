// The device and channel the Device Config window works on: the last item clicked in its tree.
// The window owns the one selection; its pages read it through CConfigPageBase::selection().
#pragma once

struct ConfigSelection {
    long device = 0; // 0: no device
    int channel = 0; // -1: the device itself
};
