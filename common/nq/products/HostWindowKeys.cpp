// Kept apart from everything else: <X11/Xlib.h> defines names that clash with JUCE's.
#include "nq/products/HostWindowKeys.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <memory>

namespace nq::products
{
namespace
{
// Lets the unique_ptr close the connection on each return path of sendKeyToHostWindow().
struct CloseDisplay
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};

/** The nearest ancestor of the window that some client hears keys on, or 0 up to the root. */
Window keyListenerAbove (Display* display, Window window)
{
    // Climbs one parent per pass, for at most 64 levels. The starting window itself is never
    // tested.
    for (int depth = 0; depth < 64; ++depth)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;
        // Xlib allocates the child list even though just the parent is wanted here, so it must be
        // freed on each pass.
        if (children != nullptr)
            XFree (children);
        if (parent == 0 || parent == root)
            return 0;
        XWindowAttributes attributes {};
        // all_event_masks joins the selections of all clients, so it shows interest in keys from
        // another process too. If the attributes can't be read, the climb goes on from that
        // parent.
        if (XGetWindowAttributes (display, parent, &attributes) != 0 &&
            (attributes.all_event_masks & KeyPressMask) != 0)
            return parent;
        window = parent;
    }
    return 0;
}
} // namespace

bool sendKeyToHostWindow (unsigned long window, unsigned long keySymbol, unsigned held)
{
    std::unique_ptr<Display, CloseDisplay> display (XOpenDisplay (nullptr));
    if (display == nullptr || window == 0)
        return false;
    // Key code and target are both settled before anything is sent, so a false result means that
    // no event went out.
    const auto keyCode = XKeysymToKeycode (display.get(), (KeySym)keySymbol);
    const auto target = keyListenerAbove (display.get(), (Window)window);
    if (keyCode == 0 || target == 0)
        return false;

    const struct
    {
        unsigned flag;
        KeySym symbol;
        unsigned mask;
    } modifiers[] = { { heldShift, XK_Shift_L, ShiftMask },
                      { heldControl, XK_Control_L, ControlMask },
                      { heldAlt, XK_Alt_L, Mod1Mask } };

    unsigned state = 0;
    // Captures state by reference: each event carries the modifiers in force before it, as X
    // defines the field.
    auto send = [&] (int type, unsigned code)
    {
        XEvent event {};
        auto& key = event.xkey;
        key.type = type;
        key.display = display.get();
        key.window = target;
        key.root = DefaultRootWindow (display.get());
        key.subwindow = None;
        key.time = CurrentTime;
        key.x = key.y = key.x_root = key.y_root = 1;
        key.state = state;
        key.keycode = code;
        key.same_screen = True;
        // Without propagation the event goes to clients that selected this mask on the target, not
        // to its ancestors.
        XSendEvent (display.get(), target, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    };

    // The host reads its modifiers from the modifier keys it sees go down and up.
    for (const auto& modifier : modifiers)
        if ((held & modifier.flag) != 0)
            if (const auto code = XKeysymToKeycode (display.get(), modifier.symbol); code != 0)
            {
                // Ctrl+S gives Control down with state 0, S down and up with ControlMask, then
                // Control up still with ControlMask, after which state is 0 again.
                send (KeyPress, code);
                state |= modifier.mask;
            }
    send (KeyPress, keyCode);
    send (KeyRelease, keyCode);
    // Tests state instead of held, so a modifier that has no key code, and was never pressed,
    // isn't released either.
    for (const auto& modifier : modifiers)
        if ((state & modifier.mask) != 0)
            if (const auto code = XKeysymToKeycode (display.get(), modifier.symbol); code != 0)
            {
                send (KeyRelease, code);
                state &= ~modifier.mask;
            }
    // Waits until the server has processed the events, before the connection closes on return.
    // True means sent, not that the host acted on the key.
    XSync (display.get(), False);
    return true;
}
} // namespace nq::products
