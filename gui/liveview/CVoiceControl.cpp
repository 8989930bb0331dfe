/*
 * Creates the menu without a parent and pins its size.
 */
#include "liveview/CVoiceControl.h"

CVoiceControl::CVoiceControl() : QMenu(nullptr)
{
    setFixedSize(30, 70);
}
