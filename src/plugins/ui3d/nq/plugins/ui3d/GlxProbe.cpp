// Kept apart from everything else: <X11/Xlib.h> defines names that clash with JUCE's.
#include "nq/plugins/ui3d/GlxProbe.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace nq::plugins::ui3d
{
namespace
{
bool probe()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    int errorBase = 0, eventBase = 0, count = 0;
    auto offered = glXQueryExtension (display, &errorBase, &eventBase) != False;
    if (offered)
    {
        auto* configs = glXGetFBConfigs (display, DefaultScreen (display), &count);
        offered = configs != nullptr && count > 0;
        if (configs != nullptr)
            XFree (configs);
    }
    XCloseDisplay (display);
    return offered;
}
} // namespace

bool displayOffersGlx()
{
    // The display's extensions do not change while the process runs.
    static const bool offered = probe();
    return offered;
}
} // namespace nq::plugins::ui3d
