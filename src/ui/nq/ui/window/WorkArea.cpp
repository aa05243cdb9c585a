#include "nq/ui/window/WorkArea.h"

#include "nq/ui/window/WindowPlacement.h"
#include "nq/ui/window/XLibrary.h"

#include <algorithm>

namespace nq::ui
{
namespace
{
// A window manager reports the frame only once the window is mapped.
const juce::BorderSize<int> usualFrame { 40, 4, 4, 4 };

// The framework takes a display's whole screen for its user area when the X server has RandR
// (any current one): the panels are only known from the window manager's work area.
juce::Rectangle<int> windowManagerWorkArea()
{
    const auto& x = xlib();
    auto* connection = x.display();
    if (connection == nullptr)
        return {};
    constexpr unsigned long cardinalType = 6; // XA_CARDINAL
    const auto area = x.readList (x.defaultRootWindow (connection), "_NET_WORKAREA", cardinalType);
    if (area.size() < 4 || area[2] == 0 || area[3] == 0 || area[2] > 1u << 20 || area[3] > 1u << 20)
        return {};
    return { (int)(long)area[0], (int)(long)area[1], (int)area[2], (int)area[3] };
}

juce::Rectangle<int> desktopWorkArea (juce::Rectangle<int> bounds)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (bounds);
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    if (display == nullptr)
        return {};
    const auto shared = display->userArea.getIntersection (windowManagerWorkArea() / display->scale);
    return shared.isEmpty() ? display->userArea : shared;
}

WorkAreaFinder& currentFinder()
{
    static WorkAreaFinder finder = desktopWorkArea;
    return finder;
}
} // namespace

juce::Rectangle<int> workAreaFor (juce::Rectangle<int> bounds)
{
    const auto finder = currentFinder();
    return finder ? finder (bounds) : juce::Rectangle<int>();
}

std::optional<juce::BorderSize<int>> reportedFrameOf (const juce::Component& window)
{
    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent();
            frame && (*frame).getTopAndBottom() + (*frame).getLeftAndRight() > 0)
            return *frame;
    return std::nullopt;
}

juce::BorderSize<int> frameOf (const juce::ResizableWindow& window)
{
    if (const auto frame = reportedFrameOf (window))
        return *frame;
    return window.isUsingNativeTitleBar() ? usualFrame : juce::BorderSize<int>();
}

bool fitIntoWorkArea (juce::ResizableWindow& window, std::optional<juce::BorderSize<int>> expectedFrame)
{
    if (!window.isOnDesktop() || window.isFullScreen() || window.isMinimised())
        return false;
    const auto bounds = window.getBounds();
    const auto area = workAreaFor (window.getScreenBounds());
    if (area.isEmpty())
        return false;
    juce::Rectangle<int> placed;
    if (const auto reported = reportedFrameOf (window))
        placed = placeInsideUserArea (area, *reported, bounds);
    else
    {
        // Until it reports its frame, a window manager puts the frame where the window is asked
        // for and the client area inside it: the frame is counted once, below and to the right.
        const auto frame = expectedFrame.value_or (frameOf (window));
        const auto outer = placeInsideUserArea (area, {},
                                                bounds.withSize (bounds.getWidth() + frame.getLeftAndRight(),
                                                                 bounds.getHeight() + frame.getTopAndBottom()));
        placed = outer.withSize (std::max (1, outer.getWidth() - frame.getLeftAndRight()),
                                 std::max (1, outer.getHeight() - frame.getTopAndBottom()));
    }
    if (placed == bounds)
        return false;
    window.setBounds (placed);
    return true;
}

ScopedWorkArea::ScopedWorkArea (WorkAreaFinder finder) : ScopedReplacement (currentFinder(), std::move (finder)) {}
} // namespace nq::ui
