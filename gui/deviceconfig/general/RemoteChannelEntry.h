#pragma once

// Byte offsets in a remote channel's entry of the recorder's channel configuration, as both the
// channel list and the entry's own dialog read and write it.
namespace RemoteChannelEntry {
constexpr int kUserName = 1, kPassword = 65, kAddress = 129, kAddressBytes = 131;
constexpr int kProtocol = 260, kPort = 264, kRemoteChannel = 268, kConfigName = 276, kDeviceType = 340,
              kStreamType = 344;
} // namespace RemoteChannelEntry
