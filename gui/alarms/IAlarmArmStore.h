// Where the arm settings panel reads and stores the arm record of a channel: its alarm slice
// (and through it the client library) unless a test puts its own store in place.
#pragma once

#include "PelkClient.h"

class IAlarmArmStore
{
public:
    virtual ~IAlarmArmStore() = default;
    // Above 0 when `config` was filled.
    virtual int getAlarmArmConfig(int device, int channel, int kind, Pelk_AlarmArmConfig* config) = 0;
    // Above 0 when the record was kept.
    virtual int setAlarmArmConfig(int device, int channel, int kind, Pelk_AlarmArmConfig* config) = 0;

    // The store a test set, or null: the panel then uses its alarm slice.
    static IAlarmArmStore* current();
    // Replaces the store (not owned); null returns to the slice.
    static void setCurrent(IAlarmArmStore* store);
};
