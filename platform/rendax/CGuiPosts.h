// The calls the ports' threads make on the GUI thread (a link bound to its widget, a link ended,
// the repaint clock started), gathered: the first one posts a single call that runs every one
// gathered until it runs, in the order they came, and those that come while it runs wait for the
// next turn of the event loop. A wall of 64 ports starting together so hands the GUI thread one
// batch per turn instead of a backlog of posted calls that everything else posted to it waits
// behind, the operator's clicks included.
#ifndef RENDAX_CGUIPOSTS_H
#define RENDAX_CGUIPOSTS_H

#include <functional>

class CGuiPosts
{
public:
    // Any thread: `call` runs on the GUI thread with the next batch. Dropped without an
    // application (none would ever run it).
    static void Post(std::function<void()> call);
    // GUI thread: runs the calls gathered so far, in order. The batch posted runs this.
    static void RunGathered();
};

#endif
