// Kept apart from everything else: <X11/Xlib.h> defines names that clash with JUCE's.
#include "nq/test/XDisplaySupport.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace nq::test
{
namespace
{
// Xlib's default handler prints the error and ends the process. With this one, a request on a
// window that has just gone merely fails.
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

bool hasXDisplay()
{
    const char* name = std::getenv ("DISPLAY");
    return name != nullptr && *name != '\0';
}

void prepareXDisplay()
{
    if (!hasXDisplay())
        return;
    XSetErrorHandler (ignoreXError);

    // Left open for the life of the process: an X server may reset when its last client leaves,
    // and a reset drops the atoms made below.
    static Display* keptOpen = XOpenDisplay (nullptr);
    if (keptOpen == nullptr)
        return;
    static const char* const atoms[] = { "WM_PROTOCOLS",        "WM_DELETE_WINDOW", "WM_TAKE_FOCUS",
                                         "_NET_WM_PING",        "WM_CHANGE_STATE",  "WM_STATE",
                                         "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",    "_NET_WM_STATE_HIDDEN" };
    // False means the atom is created if it does not exist yet, so later lookups of these names
    // find one.
    for (const char* atom : atoms)
        XInternAtom (keptOpen, atom, False);
    XSync (keptOpen, False);
}
} // namespace nq::test
