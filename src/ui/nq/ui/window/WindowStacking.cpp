#include "nq/ui/window/WindowStacking.h"

#include <dlfcn.h>

namespace nq::ui
{
namespace
{
// libX11 is loaded at run time, as the framework loads it: the program starts without it for
// its modes that need no display. Its types are opaque here, so no X header meets JUCE's names.
struct XLibrary
{
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*) (void*);
    using SetTransientForHint = int (*) (void*, unsigned long, unsigned long);
    using RaiseWindow = int (*) (void*, unsigned long);
    using Sync = int (*) (void*, int);

    XLibrary()
    {
        handle = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        openDisplay = reinterpret_cast<OpenDisplay> (dlsym (handle, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (handle, "XCloseDisplay"));
        setTransientForHint = reinterpret_cast<SetTransientForHint> (dlsym (handle, "XSetTransientForHint"));
        raiseWindow = reinterpret_cast<RaiseWindow> (dlsym (handle, "XRaiseWindow"));
        sync = reinterpret_cast<Sync> (dlsym (handle, "XSync"));
    }

    bool usable() const noexcept
    {
        return openDisplay != nullptr && closeDisplay != nullptr && setTransientForHint != nullptr &&
               raiseWindow != nullptr && sync != nullptr;
    }

    /** Runs `use` on a connection of its own, then waits until the server has done it. */
    template <typename Use>
    bool withDisplay (Use use) const
    {
        if (!usable())
            return false;
        auto* display = openDisplay (nullptr);
        if (display == nullptr)
            return false;
        use (display);
        sync (display, 0);
        closeDisplay (display);
        return true;
    }

    void* handle = nullptr;
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    SetTransientForHint setTransientForHint = nullptr;
    RaiseWindow raiseWindow = nullptr;
    Sync sync = nullptr;
};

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
} // namespace

bool keepAbove (juce::Component& window, juce::Component& owner)
{
    const auto transient = xWindowOf (window), ownerWindow = xWindowOf (owner);
    if (transient == 0 || ownerWindow == 0 || transient == ownerWindow)
        return false;
    return xlib().withDisplay ([&] (void* display) { xlib().setTransientForHint (display, transient, ownerWindow); });
}

void bringToFront (juce::Component& window)
{
    window.toFront (true);
    if (const auto raised = xWindowOf (window); raised != 0)
        xlib().withDisplay ([&] (void* display) { xlib().raiseWindow (display, raised); });
}
} // namespace nq::ui
