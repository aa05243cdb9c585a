#pragma once

#include <cstdint>
#include <vector>

namespace nq::test
{
/** Looks at windows on the X server as a window manager does, and sends them the clicks and
    keys the server would deliver to them, on a connection of its own. Window ids are the X ids
    JUCE peers give as their native handles; points are relative to the window named. Events go
    straight to the window, so other programs' windows on a shared display neither cover the
    point nor take the keys. */
namespace xwindow
{
/** The window WM_TRANSIENT_FOR names for this one (0 without the hint). */
std::uintptr_t transientFor (std::uintptr_t window);

/** What a window manager tells a window through WM_PROTOCOLS ("WM_DELETE_WINDOW" for the close
    button, "WM_TAKE_FOCUS"), sent on the connection given (an Xlib display) and synchronised. */
void sendProtocol (void* display, std::uintptr_t window, const char* protocol);
/** What a window manager's close button does, sent on a connection of its own. */
bool askToClose (std::uintptr_t window);
/** Raises a top-level window over the others, as a window manager does at a click into it. */
void raise (std::uintptr_t window);

/** Whether the first top-level window lies above the second in the screen's stacking order. */
bool isAbove (std::uintptr_t upper, std::uintptr_t lower);

/** A point in a window's own coordinates. */
struct WindowPoint
{
    std::uintptr_t window = 0;
    int x = 0, y = 0;
};

/** The deepest mapped window under the point and the point in it: the window itself or a
    descendant, such as the window a plug-in shows its editor in. */
WindowPoint deepestWindowAt (WindowPoint);

/** A window's area: its corner in another window's coordinates, and its size. */
struct WindowArea
{
    std::uintptr_t window = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

/** Every mapped window below this one (its children, theirs, and so on), such as those a
    plug-in shows its editor in, with their areas in this window's own coordinates. */
std::vector<WindowArea> descendantsOf (std::uintptr_t window);

/** A left click at the point, press and release. */
bool click (std::uintptr_t window, int x, int y);

/** A key symbol pressed and released, with Control pressed before and released after when
    asked, as a keyboard delivers them to the focused window. */
bool typeKey (std::uintptr_t window, unsigned long keySymbol, bool withControl);
} // namespace xwindow
} // namespace nq::test
