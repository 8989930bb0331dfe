// The configuration blocks Pelk_Client_GetDeviceConfig and Pelk_Client_SetDeviceConfig carry: the
// configuration library's structures, byte for byte, so a program lays its pages over the same
// structures the library and the device simulator read. A field that moves there moves in every
// page at once; nothing of the layout is written a second time.
//
// A block of one id is one structure of VarnelBlocks.h, or two side by side where the library
// reads them together; those are the records below. Header only: the structures and their
// numbers, none of the configuration library's calls.
#ifndef PELK_CONFIG_BLOCKS_H
#define PELK_CONFIG_BLOCKS_H

#include "VarnelBlocks.h"

#pragma pack(push, 1)

// Id 8: the DDNS services the device offers, then their settings.
struct Pelk_DdnsBlock {
    CONFIG_DDNS_LIST list;
    CONFIG_DDNS services;
};

// Id 66: automatic maintenance, then the firmware facts.
struct Pelk_MaintenanceBlock {
    AUTOMAINTAIN_CONFIG maintain;
    UPGRADE_CONFIG upgrade;
};

#pragma pack(pop)

#endif
