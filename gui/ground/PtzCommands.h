// The commands of Pelk_Client_SendPTZCommand, which a PTZ event reports back: what the live
// page sends and the facade's texts name.
#pragma once

struct PtzCommands {
    enum : int {
        // The head turns while the command lasts (last value 0), and stops at the same command
        // with a last value of 1.
        Up = 0,
        Down = 1,
        Left = 2,
        Right = 3,
        LeftUp = 4,
        LeftDown = 5,
        RightUp = 6,
        RightDown = 7,
        // The lens, in pairs of one direction and the other, moved and stopped the same way.
        ZoomFirst = 8,
        ZoomLast = 9,
        FocusFirst = 10,
        FocusLast = 11,
        IrisFirst = 12,
        IrisLast = 13,
        // The preset number is the last value.
        SetPreset = 17,
        ClearPreset = 18,
        GotoPreset = 19,
        // The auxiliary switch, on and off, which the library passes to no device.
        AuxiliaryOn = 24,
        AuxiliaryOff = 25,
        // The last value is cruise | preset << 8 | dwell time << 16.
        AddCruisePoint = 26,
        DeleteCruisePoint = 27,
        // The cruise number is the last value.
        StartCruise = 28,
        StopCruise = 29,
        ClearCruise = 30,
    };
};
