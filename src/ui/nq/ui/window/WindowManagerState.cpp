/*
 * Reads and writes a window's `_NET_WM_STATE` property directly through Xlib, past the framework.
 * Both functions first turn the component into an X window handle, where 0 means there is none,
 * and give up without a handle or a display.
 */
#include "nq/ui/window/WindowManagerState.h"

#include "nq/ui/window/XLibrary.h"

#include <algorithm>

namespace nq::ui
{
namespace
{
constexpr unsigned long atomType = 4, windowType = 33; // XA_ATOM, XA_WINDOW

bool windowManagerRuns (const XLibrary& x)
{
    auto* display = x.display();
    // A window manager that follows the EWMH standard sets this property on the root window.
    // Without the check, a missing state would read as "not maximised" instead of "unknown".
    return display != nullptr &&
           !x.readList (x.defaultRootWindow (display), "_NET_SUPPORTING_WM_CHECK", windowType).empty();
}
} // namespace

std::optional<bool> windowManagerShowsMaximised (juce::Component& window)
{
    const auto& x = xlib();
    const auto handle = xWindowOf (window);
    if (handle == 0 || !windowManagerRuns (x))
        return std::nullopt;
    const auto state = x.readList (handle, "_NET_WM_STATE", atomType);
    const auto has = [&] (const char* name)
    {
        // The 1 asks for existing atoms only: a name the server does not know gives 0 and cannot
        // be in the list.
        const auto atom = x.internAtom (x.display(), name, 1);
        return atom != 0 && std::find (state.begin(), state.end(), atom) != state.end();
    };
    return has ("_NET_WM_STATE_MAXIMIZED_VERT") && has ("_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool askToMapMaximised (juce::Component& window)
{
    const auto& x = xlib();
    const auto handle = xWindowOf (window);
    auto* display = x.display();
    if (handle == 0 || display == nullptr)
        return false;
    // Format 32 makes Xlib read an array of longs, also where a long has 64 bits, hence the
    // element type.
    const unsigned long states[] { x.internAtom (display, "_NET_WM_STATE_MAXIMIZED_VERT", 0),
                                   x.internAtom (display, "_NET_WM_STATE_MAXIMIZED_HORZ", 0) };
    constexpr int replace = 0; // PropModeReplace
    x.changeProperty (display, handle, x.internAtom (display, "_NET_WM_STATE", 0), atomType, 32, replace,
                      reinterpret_cast<const unsigned char*> (states), 2);
    x.sync (display, 0);
    return true;
}
} // namespace nq::ui
