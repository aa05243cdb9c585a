/*
 * Looks up two libX11 functions by name, tries a single connection with them and releases
 * connection and library before answering.
 */
#include "nq/app/DisplayProbe.h"

#include <dlfcn.h>

namespace nq::app
{
bool canReachDisplay (const char* display)
{
    // The types stay opaque, so no X header meets the framework's names.
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*) (void*);
    void* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
    const auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay"));
    bool reached = false;
    // Both are needed before connecting: without the second, an opened connection could not be
    // closed again.
    if (openDisplay != nullptr && closeDisplay != nullptr)
        if (auto* connection = openDisplay (display); connection != nullptr)
        {
            reached = true;
            closeDisplay (connection);
        }
    // Unloaded last, since both pointers lead into the library.
    dlclose (library);
    return reached;
}
} // namespace nq::app
