#include "nq/ui/window/WorkArea.h"

#include "nq/ui/window/WindowPlacement.h"

namespace nq::ui
{
namespace
{
// A window manager reports the frame only once the window is mapped.
const juce::BorderSize<int> usualFrame { 40, 4, 4, 4 };

juce::Rectangle<int> desktopWorkArea (juce::Rectangle<int> bounds)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (bounds);
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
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

bool fitIntoWorkArea (juce::ResizableWindow& window)
{
    if (!window.isOnDesktop() || window.isFullScreen() || window.isMinimised())
        return false;
    const auto area = workAreaFor (window.getScreenBounds());
    if (area.isEmpty())
        return false;
    const auto placed = placeInsideUserArea (area, frameOf (window), window.getBounds());
    if (placed == window.getBounds())
        return false;
    window.setBounds (placed);
    return true;
}

ScopedWorkArea::ScopedWorkArea (WorkAreaFinder finder) : ScopedReplacement (currentFinder(), std::move (finder)) {}
} // namespace nq::ui
