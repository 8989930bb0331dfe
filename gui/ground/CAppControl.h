// The one application control of the run. The roof installs its implementation when the
// program is loaded; until then (and in a program without the roof) every request does
// nothing and asks for nothing, so an area never needs to check. GUI thread only.
#pragma once

class IAppControl;

class CAppControl
{
public:
    // Installs `control` (not owned; it outlives every caller), or the do-nothing control for
    // null.
    static void install(IAppControl* control);
    // The installed control, never null.
    static IAppControl* get();
};
