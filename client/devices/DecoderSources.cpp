/*
 * Looks for the first listed device that a decoder could not pull from. The search narrows from
 * block to channel to remote entry. At each level 0 means nothing to refuse, so the first non-zero
 * id ends the walk. The block and the device list are only read.
 */
#include "devices/DecoderSources.h"

#include "api/PelkVendors.h"
#include "base/util/TextUtils.h"

#include "Varnel.h"

#include <cstring>
#include <string>

namespace DecoderSources {

namespace {

constexpr int kChannels = static_cast<int>(sizeof(DIGIT_CHANNEL_CONFIG_INFO::channels) / sizeof(DIGIT_CHANNEL_INFO));
constexpr int kEntries = static_cast<int>(sizeof(DIGIT_CHANNEL_INFO::remoteConfigs) / sizeof(DIGIT_REMOTE_CONFIG_INFO));

int RefusedByEntry(const DIGIT_REMOTE_CONFIG_INFO& entry, int decoderVendor,
                   const std::vector<Pelk_DeviceInfo>& devices)
{
    if (!entry.enable)
        return 0;
    // The length is bounded by the field, since an address may fill it without a terminator.
    const std::string address(entry.address, strnlen(entry.address, sizeof entry.address));
    if (address.empty())
        return 0;
    for (const Pelk_DeviceInfo& device : devices) {
        if (device.Port != entry.port || FieldString(device.Address) != address)
            continue;
        // A device that can be pulled does not end the loop: a later record with the same address
        // and port may still refuse.
        if (!Pelk_DecoderPulls(decoderVendor, device.Vendor))
            return device.ID;
    }
    return 0;
}

int RefusedByChannel(const DIGIT_CHANNEL_INFO& channel, int decoderVendor, const std::vector<Pelk_DeviceInfo>& devices)
{
    if (!channel.enable)
        return 0;
    if (channel.connectMode == 0) {
        // Counted from 1: 1 selects remoteConfigs[0], while 0 or a number above kEntries refuses
        // nothing.
        const int inUse = channel.singleConfigNo;
        return inUse >= 1 && inUse <= kEntries
            ? RefusedByEntry(channel.remoteConfigs[inUse - 1], decoderVendor, devices)
            : 0;
    }
    for (const DIGIT_REMOTE_CONFIG_INFO& entry : channel.remoteConfigs)
        if (const int refused = RefusedByEntry(entry, decoderVendor, devices))
            return refused;
    return 0;
}

} // namespace

int RefusedSource(const DIGIT_CHANNEL_CONFIG_INFO& block, int channel, int decoderVendor,
                  const std::vector<Pelk_DeviceInfo>& devices)
{
    // Any other channel, such as -1, checks the whole block.
    if (channel >= 0 && channel < kChannels)
        return RefusedByChannel(block.channels[channel], decoderVendor, devices);
    for (const DIGIT_CHANNEL_INFO& each : block.channels)
        if (const int refused = RefusedByChannel(each, decoderVendor, devices))
            return refused;
    return 0;
}

} // namespace DecoderSources
