/*
 * Owns the single docked panel and pins it to the view's right edge; a resize moves it but leaves
 * its height alone.
 */
#include "nq/drums/ui3d/StudioDock.h"

namespace nq::drums::ui3d
{
namespace
{
constexpr int dockWidth = 300;
constexpr int dockMargin = 10;
constexpr int dockTop = 44;
} // namespace

void StudioDock::show (juce::Component& view, int target, std::unique_ptr<juce::Component> panel, int height)
{
    // The assignment deletes a panel that is still open, and a JUCE component leaves its parent
    // when it is destroyed.
    dock = std::move (panel);
    dockTarget = target;
    view.addAndMakeVisible (*dock);
    dock->setBounds (view.getWidth() - dockWidth - dockMargin, dockTop, dockWidth, height);
}

bool StudioDock::close() noexcept
{
    const bool wasOpen = dock != nullptr;
    dock.reset();
    dockTarget = -1;
    return wasOpen;
}

void StudioDock::layout (int viewWidth)
{
    if (dock != nullptr)
        dock->setBounds (viewWidth - dockWidth - dockMargin, dockTop, dockWidth, dock->getHeight());
}
} // namespace nq::drums::ui3d
