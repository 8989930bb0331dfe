// Codes a video tile reports and receives: the buttons of its tool bar and the kinds of message
// its owner sends it. The values are fixed: the playback tile and the display areas share them.
#pragma once

#include "ground/TileBinding.h"

#include <QMetaType>

enum Btn_Type_EX {
    Btn_Stop = 0,
    Btn_Record = 1,
    Btn_Capture = 2,
    Btn_Audio = 3,
    Btn_Open = 4,
    Btn_Play = 5,
    Btn_Fast = 6,
    Btn_Slow = 7,
    Btn_Config = 8,
};

enum WndMessage_type {
    Msg_Position = 0,
    Msg_Speed = 1,
    Msg_Title = 3,
    Msg_Text = 4,
};

Q_DECLARE_METATYPE(Btn_Type_EX)
Q_DECLARE_METATYPE(WndMessage_type)
