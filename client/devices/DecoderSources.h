#pragma once
// What a decoder is asked to pull once its digital-channel block is written: each enabled
// channel logs in to the device its remote entries name, in the decoder's own protocol. A
// camera of the device list whose vendor the decoder's vendor row does not name among its
// sources would never give a picture, so such a write is refused before it reaches the device.

#include "api/PelkClient.h"

#include <vector>

struct DIGIT_CHANNEL_CONFIG_INFO;

namespace DecoderSources {

// The id of the first device of `devices` that digital channel `channel` of `block` (every
// channel for a channel outside 0 to 63) would pull from and that a decoder of vendor
// `decoderVendor` cannot pull from; 0 when there is none. A channel pulls when it is enabled:
// in single link the entry in use, in a tour every enabled entry. An entry is a device of the
// list when address and port are that device's; entries naming no device of the list are
// the decoder's business.
int RefusedSource(const DIGIT_CHANNEL_CONFIG_INFO& block, int channel, int decoderVendor,
                  const std::vector<Pelk_DeviceInfo>& devices);

} // namespace DecoderSources
