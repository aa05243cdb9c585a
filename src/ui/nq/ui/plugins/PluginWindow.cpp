#include "nq/ui/plugins/PluginWindow.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/ui/window/WindowPlacement.h"

namespace nq::ui
{
namespace
{
// A window manager reports the frame only once the window is mapped.
const juce::BorderSize<int> usualFrame { 40, 4, 4, 4 };

std::optional<juce::BorderSize<int>> reportedFrame (const juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return std::nullopt;
    const auto frame = peer->getFrameSizeIfPresent();
    if (frame && (*frame).getTopAndBottom() + (*frame).getLeftAndRight() > 0)
        return *frame;
    return std::nullopt;
}
} // namespace

PluginWindow::PluginWindow (const juce::String& title, services::EditorHandle editorToShow)
    : juce::DocumentWindow (title, plugins::ui::theme::backgroundBase, juce::DocumentWindow::closeButton, true),
      editor (std::move (editorToShow))
{
    setUsingNativeTitleBar (true);
    // the window shows the editor but does not own it: the deleter must tell the processor first
    setContentNonOwned (editor.get(), true);
    setResizable (editor->isResizable(), false);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    keepInsideDisplay();
}

PluginWindow::~PluginWindow()
{
    clearContentComponent();
    editor.reset();
}

juce::BorderSize<int> PluginWindow::getFrameSize() const
{
    if (const auto frame = reportedFrame (*this))
        return *frame;
    return isUsingNativeTitleBar() ? usualFrame : juce::BorderSize<int>();
}

void PluginWindow::resized()
{
    juce::DocumentWindow::resized();
    keepInsideDisplay(); // an editor that resizes itself resizes its window
}

void PluginWindow::moved()
{
    juce::DocumentWindow::moved();
    // The user may move the window anywhere; only the first real frame can ask for a new place.
    if (!frameReported && reportedFrame (*this))
    {
        frameReported = true;
        keepInsideDisplay();
    }
}

void PluginWindow::keepInsideDisplay()
{
    if (placing || !isOnDesktop())
        return;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (getScreenBounds());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    if (display == nullptr)
        return;
    const auto placed = placeInsideUserArea (display->userArea, getFrameSize(), getBounds());
    if (placed == getBounds())
        return;
    const juce::ScopedValueSetter<bool> guard (placing, true);
    setBounds (placed);
}

void PluginWindow::closeButtonPressed()
{
    // the owner may destroy this window and with it onClose: the call runs on a copy
    if (auto callback = onClose)
        callback();
}
} // namespace nq::ui
