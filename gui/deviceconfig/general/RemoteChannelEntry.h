#pragma once

#include "PelkConfigBlocks.h"

#include <cstddef>

// A remote channel's entry of the recorder's channel configuration, as both the channel list and
// the entry's own dialog read and write it: the configuration library's DIGIT_REMOTE_CONFIG_INFO,
// each place an offsetof of it, so the pages read the fields where the device does.
namespace RemoteChannelEntry {
using Entry = ::DIGIT_REMOTE_CONFIG_INFO;
#define RCE_AT(field) static_cast<int>(offsetof(Entry, field))
#define RCE_SIZE(field) static_cast<int>(sizeof(Entry::field))
constexpr int kEntryBytes = static_cast<int>(sizeof(Entry));
constexpr int kUserName = RCE_AT(userName), kUserNameBytes = RCE_SIZE(userName);
constexpr int kPassword = RCE_AT(password), kPasswordBytes = RCE_SIZE(password);
constexpr int kAddress = RCE_AT(address), kAddressBytes = RCE_SIZE(address);
constexpr int kProtocol = RCE_AT(protocol), kPort = RCE_AT(port), kRemoteChannel = RCE_AT(remoteChannel);
constexpr int kConfigName = RCE_AT(configName), kConfigNameBytes = RCE_SIZE(configName);
constexpr int kDeviceType = RCE_AT(deviceType), kStreamType = RCE_AT(streamType);
#undef RCE_AT
#undef RCE_SIZE
} // namespace RemoteChannelEntry
