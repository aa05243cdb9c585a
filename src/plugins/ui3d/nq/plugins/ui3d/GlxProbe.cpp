// Kept apart from everything else: <X11/Xlib.h> defines names that clash with JUCE's.
#include "nq/plugins/ui3d/GlxProbe.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <atomic>
#include <future>
#include <mutex>

namespace nq::plugins::ui3d
{
namespace
{
bool probe()
{
    // A connection of its own, used by this thread only.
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

struct Probe
{
    std::once_flag started;
    std::shared_future<bool> answer; // from std::async: its last holder waits for the thread at exit
    std::atomic<bool> finished { false };
};

Probe& theProbe()
{
    static Probe state;
    return state;
}
} // namespace

void startGlxProbe()
{
    auto& state = theProbe();
    std::call_once (state.started, [&state]
                    { state.answer = std::async (std::launch::async, [&state]
                                                 {
                                                     const auto offered = probe();
                                                     state.finished = true;
                                                     return offered; })
                                         .share(); });
}

bool glxProbeFinished() { return theProbe().finished.load(); }

bool displayOffersGlx()
{
    // The display's extensions do not change while the process runs.
    startGlxProbe();
    return theProbe().answer.get();
}
} // namespace nq::plugins::ui3d
