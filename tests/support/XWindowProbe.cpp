// Kept apart from everything else: <X11/Xlib.h> defines names that clash with JUCE's.
#include "nq/test/XWindowProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <memory>

namespace nq::test::xwindow
{
namespace
{
// Lets a unique_ptr own the connection, so every early return in the functions below closes it.
struct CloseDisplay
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};
using Connection = std::unique_ptr<Display, CloseDisplay>;

Connection connect() { return Connection (XOpenDisplay (nullptr)); }

// Fills in the fields that key and button events share. The x and y given are relative to the
// window, and the root position is worked out from them. The caller adds the button or key code
// and the modifier state.
XEvent eventFor (Display* display, Window window, int type, int x, int y)
{
    XEvent event {};
    Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
    auto& any = event.xbutton; // key and button events lay these fields out alike
    any.type = type;
    any.display = display;
    any.window = window;
    any.root = DefaultRootWindow (display);
    any.subwindow = None;
    any.time = CurrentTime;
    any.x = x;
    any.y = y;
    any.x_root = rootX;
    any.y_root = rootY;
    any.same_screen = True;
    return event;
}
} // namespace

namespace
{
// Walks the tree depth first, listing a window before its children. x and y are the position of
// `window` relative to the starting window: a child at (10, 20) holding a grandchild at (5, 5)
// gives areas at (10, 20) and (15, 25).
void collectDescendants (Display* display, Window window, int x, int y, std::vector<WindowArea>& found)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};
        // A child that is not viewable is skipped along with everything beneath it. One destroyed
        // since the query fails here and is skipped too.
        if (!XGetWindowAttributes (display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        const WindowArea area { (std::uintptr_t)children[i], x + attributes.x, y + attributes.y, attributes.width,
                                attributes.height };
        found.push_back (area);
        collectDescendants (display, children[i], area.x, area.y, found);
    }
    if (children != nullptr)
        XFree (children);
}
} // namespace

// Positions are relative to the given window, which is not itself in the list. The list is empty
// if there is no display.
std::vector<WindowArea> descendantsOf (std::uintptr_t window)
{
    std::vector<WindowArea> found;
    if (auto display = connect())
        collectDescendants (display.get(), (Window)window, 0, 0, found);
    return found;
}

// The connection is passed as void* so that callers need no Xlib types. It stays open and remains
// the caller's.
void sendProtocol (void* connection, std::uintptr_t window, const char* protocol)
{
    auto* display = static_cast<Display*> (connection);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window)window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom (display, protocol, False);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent (display, (Window)window, False, NoEventMask, &event);
    XSync (display, False);
}

// True means the request was sent, not that the window closed: its owner may take its time or
// refuse.
bool askToClose (std::uintptr_t window)
{
    auto display = connect();
    if (display == nullptr)
        return false;
    sendProtocol (display.get(), window, "WM_DELETE_WINDOW");
    return true;
}

void raise (std::uintptr_t window)
{
    if (auto display = connect())
    {
        XRaiseWindow (display.get(), (Window)window);
        XSync (display.get(), False);
    }
}

// Compares places among the root's direct children only. A window that a window manager has put
// inside a frame is not found there, and the answer is then false. So it is for a window compared
// with itself.
bool isAbove (std::uintptr_t upper, std::uintptr_t lower)
{
    auto display = connect();
    if (display == nullptr)
        return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree (display.get(), DefaultRootWindow (display.get()), &root, &parent, &children, &count) == 0)
        return false;
    // bottom first
    int upperAt = -1, lowerAt = -1;
    for (unsigned i = 0; i < count; ++i)
    {
        if (children[i] == (Window)upper)
            upperAt = (int)i;
        if (children[i] == (Window)lower)
            lowerAt = (int)i;
    }
    if (children != nullptr)
        XFree (children);
    // The children come in stacking order from the bottom, so the higher index is nearer the
    // viewer. -1 marks a window that was not found.
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}

// Returns 0 when the window has no transient hint, and also when there is no display.
std::uintptr_t transientFor (std::uintptr_t window)
{
    auto display = connect();
    Window owner = 0;
    if (display == nullptr || XGetTransientForHint (display.get(), (Window)window, &owner) == 0)
        return 0;
    return owner;
}

// Goes down from the given window to the innermost mapped child under the point, and returns it
// with the point in its own coordinates. If no child holds the point, the input comes back
// unchanged.
WindowPoint deepestWindowAt (WindowPoint point)
{
    auto display = connect();
    if (display == nullptr)
        return {};
    auto found = (Window)point.window;
    int x = point.x, y = point.y;
    // The bound stops the walk even if the tree changes while it is being read.
    for (int depth = 0; depth < 32; ++depth)
    {
        // the child of `found` that holds the point, if any, and the point in its coordinates
        Window child = None, ignored = None;
        int unused = 0;
        // Source and destination are the same window, so the coordinates do not change and the
        // call serves only to find the child.
        if (XTranslateCoordinates (display.get(), found, found, x, y, &unused, &unused, &child) == 0 || child == None)
            break;
        // Moves the point into the child's coordinates before going on: (30, 40) in a child placed
        // at (10, 15) becomes (20, 25).
        XTranslateCoordinates (display.get(), found, child, x, y, &x, &y, &ignored);
        found = child;
    }
    return { found, x, y };
}

// Sends the events straight to the window, so the real pointer does not move and windows on top do
// not intercept them. True means they were sent, not that the window acted on them.
bool click (std::uintptr_t window, int x, int y)
{
    auto display = connect();
    if (display == nullptr)
        return false;
    auto press = eventFor (display.get(), (Window)window, ButtonPress, x, y);
    press.xbutton.button = Button1;
    XSendEvent (display.get(), (Window)window, False, ButtonPressMask, &press);
    auto release = eventFor (display.get(), (Window)window, ButtonRelease, x, y);
    release.xbutton.button = Button1;
    // X reports the state just before an event, so the button counts as held in the release but
    // not in the press.
    release.xbutton.state = Button1Mask;
    XSendEvent (display.get(), (Window)window, False, ButtonReleaseMask, &release);
    XSync (display.get(), False);
    return true;
}

// Sends a key press and release straight to the window, whichever window has the focus. Control is
// the only modifier it can set, so a symbol that needs Shift arrives as its plain key.
bool typeKey (std::uintptr_t window, unsigned long keySymbol, bool withControl)
{
    auto display = connect();
    if (display == nullptr)
        return false;
    const auto key = XKeysymToKeycode (display.get(), (KeySym)keySymbol);
    const auto control = XKeysymToKeycode (display.get(), XK_Control_L);
    // Zero means the keyboard has no key for the symbol. Checking before anything is sent avoids
    // leaving a Control press without its release.
    if (key == 0 || control == 0)
        return false;
    auto send = [&] (int type, unsigned code, unsigned state)
    {
        auto event = eventFor (display.get(), (Window)window, type, 1, 1);
        event.xkey.keycode = code;
        event.xkey.state = state;
        XSendEvent (display.get(), (Window)window, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    };
    // As with buttons, the state excludes the key's own change: Control goes down with state 0,
    // while the key's events and Control's release carry ControlMask.
    const unsigned held = withControl ? ControlMask : 0;
    if (withControl)
        send (KeyPress, control, 0);
    send (KeyPress, key, held);
    send (KeyRelease, key, held);
    if (withControl)
        send (KeyRelease, control, held);
    // Waits until the server has handled the events before the connection closes.
    XSync (display.get(), False);
    return true;
}
} // namespace nq::test::xwindow
