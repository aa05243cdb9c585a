#include "nq/ui/window/WindowStacking.h"

#include "nq/ui/window/XLibrary.h"

namespace nq::ui
{
namespace
{
/** Runs `use` on the windows' own connection, then waits until the server has done it. */
template <typename Use>
bool withDisplay (Use use)
{
    auto* display = xlib().display();
    if (display == nullptr)
        return false;
    use (display);
    xlib().sync (display, 0);
    return true;
}
} // namespace

bool keepAbove (juce::Component& window, juce::Component& owner)
{
    const auto transient = xWindowOf (window), ownerWindow = xWindowOf (owner);
    if (transient == 0 || ownerWindow == 0 || transient == ownerWindow)
        return false;
    return withDisplay ([&] (void* display) { xlib().setTransientForHint (display, transient, ownerWindow); });
}

void bringToFront (juce::Component& window)
{
    window.toFront (true);
    if (const auto raised = xWindowOf (window); raised != 0)
        withDisplay ([&] (void* display) { xlib().raiseWindow (display, raised); });
}
} // namespace nq::ui
