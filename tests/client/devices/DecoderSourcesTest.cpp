// Which cameras a decoder's digital channel may be given: a list of devices of every vendor,
// and a channel written as the TV wall writes it or as a decoder may already hold it. Only the
// cameras the decoder's vendor row names among its sources pass; a channel that pulls nothing,
// or an address that is no device of the list, is the decoder's business.
#include "devices/DecoderSources.h"

#include "api/PelkVendors.h"
#include "base/util/TextUtils.h"

#include "Varnel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

Pelk_DeviceInfo Device(int id, const char* address, int port, Pelk_VendorType vendor)
{
    Pelk_DeviceInfo device;
    device.ID = id;
    CopyTextBounded(address, device.Address);
    device.Port = port;
    device.Vendor = vendor;
    return device;
}

// One of each vendor, each on its own address; the HK camera's address also answers the
// maker's port, as the simulated devices do.
const std::vector<Pelk_DeviceInfo>& List()
{
    static const std::vector<Pelk_DeviceInfo> list = {
        Device(1, "127.0.0.32", 34567, PELK_VENDOR_MAKER),
        Device(2, "127.0.0.35", 8000, PELK_VENDOR_HCNET),
        Device(3, "127.0.0.36", 37777, PELK_VENDOR_DHNET),
        Device(4, "127.0.0.37", 8080, PELK_VENDOR_ONVIF),
    };
    return list;
}

void SetEntry(DIGIT_REMOTE_CONFIG_INFO& entry, const char* address, int port)
{
    entry = DIGIT_REMOTE_CONFIG_INFO{};
    entry.enable = 1;
    CopyTextBounded(address, entry.address);
    entry.port = port;
}

// Channel `channel` in single link with its first entry in use, as a drop on the wall leaves it.
void Assign(DIGIT_CHANNEL_CONFIG_INFO& block, int channel, const char* address, int port)
{
    DIGIT_CHANNEL_INFO& record = block.channels[channel];
    record.enable = 1;
    record.connectMode = 0;
    record.singleConfigNo = 1;
    SetEntry(record.remoteConfigs[0], address, port);
}

} // namespace

TEST(DecoderSources, TheMakersDecoderTakesOnlyTheMakersCameras)
{
    struct Case {
        const char* what;
        const char* address;
        int port;
        int refused; // the device refused, 0 accepted
    } cases[] = {
        {"maker's camera", "127.0.0.32", 34567, 0},
        {"HK camera", "127.0.0.35", 8000, 2},
        {"DH camera", "127.0.0.36", 37777, 3},
        {"ONVIF camera", "127.0.0.37", 8080, 4},
        {"the HK camera's address at the maker's port: no device of the list", "127.0.0.35", 34567, 0},
        {"an address the list does not know", "10.1.2.3", 8000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto block = std::make_unique<DIGIT_CHANNEL_CONFIG_INFO>();
        Assign(*block, 5, c.address, c.port);
        EXPECT_EQ(DecoderSources::RefusedSource(*block, 5, PELK_VENDOR_MAKER, List()), c.refused);
        // The whole block at once finds it as well.
        EXPECT_EQ(DecoderSources::RefusedSource(*block, -1, PELK_VENDOR_MAKER, List()), c.refused);
    }
    // A decoder of a vendor whose row names no sources pulls from none of the list.
    auto block = std::make_unique<DIGIT_CHANNEL_CONFIG_INFO>();
    Assign(*block, 0, "127.0.0.32", 34567);
    EXPECT_EQ(DecoderSources::RefusedSource(*block, 0, PELK_VENDOR_HCNET, List()), 1);
    EXPECT_EQ(DecoderSources::RefusedSource(*block, 0, 99, List()), 1);
}

TEST(DecoderSources, OnlyWhatTheChannelPullsCounts)
{
    struct Case {
        const char* what;
        void (*prepare)(DIGIT_CHANNEL_CONFIG_INFO&);
        int channel;
        int refused;
    } cases[] = {
        {"disabled channel",
         [](DIGIT_CHANNEL_CONFIG_INFO& b) {
             Assign(b, 2, "127.0.0.35", 8000);
             b.channels[2].enable = 0;
         },
         2, 0},
        {"single link: an HK entry not in use",
         [](DIGIT_CHANNEL_CONFIG_INFO& b) {
             Assign(b, 2, "127.0.0.32", 34567);
             SetEntry(b.channels[2].remoteConfigs[1], "127.0.0.35", 8000);
         },
         2, 0},
        {"single link: the HK entry in use",
         [](DIGIT_CHANNEL_CONFIG_INFO& b) {
             Assign(b, 2, "127.0.0.32", 34567);
             SetEntry(b.channels[2].remoteConfigs[1], "127.0.0.35", 8000);
             b.channels[2].singleConfigNo = 2;
         },
         2, 2},
        {"single link: no entry in use",
         [](DIGIT_CHANNEL_CONFIG_INFO& b) {
             Assign(b, 2, "127.0.0.35", 8000);
             b.channels[2].singleConfigNo = 0;
         },
         2, 0},
        {"tour: an enabled DH entry among the maker's",
         [](DIGIT_CHANNEL_CONFIG_INFO& b) {
             Assign(b, 2, "127.0.0.32", 34567);
             b.channels[2].connectMode = 1;
             SetEntry(b.channels[2].remoteConfigs[7], "127.0.0.36", 37777);
         },
         2, 3},
        {"tour: the DH entry disabled",
         [](DIGIT_CHANNEL_CONFIG_INFO& b) {
             Assign(b, 2, "127.0.0.32", 34567);
             b.channels[2].connectMode = 1;
             SetEntry(b.channels[2].remoteConfigs[7], "127.0.0.36", 37777);
             b.channels[2].remoteConfigs[7].enable = 0;
         },
         2, 0},
        {"another channel holds an HK camera: the write of this one goes",
         [](DIGIT_CHANNEL_CONFIG_INFO& b) {
             Assign(b, 2, "127.0.0.32", 34567);
             Assign(b, 9, "127.0.0.35", 8000);
         },
         2, 0},
        {"... but not the write of every channel",
         [](DIGIT_CHANNEL_CONFIG_INFO& b) {
             Assign(b, 2, "127.0.0.32", 34567);
             Assign(b, 9, "127.0.0.35", 8000);
         },
         -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto block = std::make_unique<DIGIT_CHANNEL_CONFIG_INFO>();
        c.prepare(*block);
        EXPECT_EQ(DecoderSources::RefusedSource(*block, c.channel, PELK_VENDOR_MAKER, List()), c.refused);
    }
}
