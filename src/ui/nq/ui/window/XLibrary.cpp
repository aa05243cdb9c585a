/*
 * Loads the Xlib entry points by name at run time and keeps them in one object for the whole
 * process, reached through xlib(). Construction connects to nothing: display() opens the
 * connection on its first call, and only if usable() finds every entry point present. readList
 * goes through display(), so its callers get an empty list, not an error, when there is no X
 * server to ask.
 */
#include "nq/ui/window/XLibrary.h"

#include <dlfcn.h>

namespace nq::ui
{
namespace
{
template <typename Function>
void find (void* handle, Function& function, const char* name)
{
    function = reinterpret_cast<Function> (dlsym (handle, name));
}
} // namespace

XLibrary::XLibrary()
{
    handle = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    // Every pointer keeps its null initialiser, so usable() answers false and display() null.
    if (handle == nullptr)
        return;
    find (handle, openDisplay, "XOpenDisplay");
    find (handle, closeDisplay, "XCloseDisplay");
    find (handle, setTransientForHint, "XSetTransientForHint");
    find (handle, raiseWindow, "XRaiseWindow");
    find (handle, sync, "XSync");
    find (handle, internAtom, "XInternAtom");
    find (handle, getWindowProperty, "XGetWindowProperty");
    find (handle, changeProperty, "XChangeProperty");
    find (handle, free, "XFree");
    find (handle, defaultRootWindow, "XDefaultRootWindow");
}

bool XLibrary::usable() const noexcept
{
    return openDisplay != nullptr && closeDisplay != nullptr && setTransientForHint != nullptr &&
           raiseWindow != nullptr && sync != nullptr && internAtom != nullptr && getWindowProperty != nullptr &&
           changeProperty != nullptr && free != nullptr && defaultRootWindow != nullptr;
}

void* XLibrary::display() const
{
    // Opened once: the window manager's state is asked for at every move of the main window.
    static void* const connection = usable() ? openDisplay (nullptr) : nullptr;
    return connection;
}

std::vector<unsigned long> XLibrary::readList (unsigned long window, const char* property, unsigned long type) const
{
    std::vector<unsigned long> items;
    auto* connection = display();
    if (connection == nullptr || window == 0)
        return items;
    // The 1 asks for an existing atom only, so a name no client has used gives 0 instead of being
    // created.
    const auto name = internAtom (connection, property, 1);
    if (name == 0)
        return items;
    unsigned long actualType = 0, count = 0, remaining = 0;
    int format = 0;
    unsigned char* data = nullptr;
    constexpr long mostItems = 64;
    // Offset and length count 32-bit units, so a longer list is cut to its first 64 items; a
    // result of 0 means success.
    if (getWindowProperty (connection, window, name, 0, mostItems, 0, type, &actualType, &format, &count, &remaining,
                           &data) == 0 &&
        data != nullptr)
    {
        // Xlib hands 32-bit items over as longs.
        if (actualType == type && format == 32)
            items.assign (reinterpret_cast<const unsigned long*> (data),
                          reinterpret_cast<const unsigned long*> (data) + count);
        // This is the member loaded from XFree, not the C library's free; the buffer goes back
        // even when its type did not match.
        free (data);
    }
    return items;
}

const XLibrary& xlib()
{
    static const XLibrary library;
    return library;
}

unsigned long xWindowOf (juce::Component& component)
{
    auto* peer = component.isOnDesktop() ? component.getPeer() : nullptr;
    return peer != nullptr ? (unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle() : 0ul;
}
} // namespace nq::ui
