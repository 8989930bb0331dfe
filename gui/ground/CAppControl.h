// The one application control of the run. The roof installs its implementation where it starts
// the program and takes it away at the end; until then (and in a program without the roof)
// every request does nothing and asks for nothing, so an area never needs to check. A program
// or test that builds the roof's windows without its start-up installs the control itself.
// GUI thread only.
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

    // Installs a control for the scope's life and then puts back the one installed before, so
    // a run started inside a test leaves the test's control as it found it.
    class CScope
    {
    public:
        explicit CScope(IAppControl* control);
        ~CScope();
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;

    private:
        IAppControl* m_previous;
    };
};
