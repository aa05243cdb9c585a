#include "nq/ui/plugins/PluginWindow.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/ui/window/WindowStacking.h"
#include "nq/ui/window/WorkArea.h"

namespace nq::ui
{
PluginWindow::PluginWindow (const juce::String& title, services::EditorHandle editorToShow, juce::Component* owner,
                            std::optional<PluginWindowPlaces::Place> place)
    : juce::DocumentWindow (title, plugins::ui::theme::backgroundBase, juce::DocumentWindow::closeButton, true),
      editor (std::move (editorToShow))
{
    setUsingNativeTitleBar (true);
    // the window shows the editor but does not own it: the deleter must tell the processor first
    setContentNonOwned (editor.get(), true);
    setResizable (editor->isResizable(), false);
    std::optional<juce::BorderSize<int>> expectedFrame;
    if (place)
    {
        // Until the window is mapped, a place asked for is where the window manager puts the
        // frame's corner: the frame it had is taken off here, once.
        clientAsked = place->client;
        expectedFrame = place->frame;
        const auto frame = place->frame.value_or (juce::BorderSize<int>());
        setTopLeftPosition (reportedFrameOf (*this) ? place->client
                                                    : place->client.translated (-frame.getLeft(), -frame.getTop()));
    }
    else
        centreWithSize (getWidth(), getHeight());
    // before it is shown: a window manager reads the hint when it first maps the window
    if (owner != nullptr)
        keepAbove (*this, *owner);
    setVisible (true);
    keepInsideDisplay (expectedFrame);
}

PluginWindow::~PluginWindow()
{
    clearContentComponent();
    editor.reset();
}

juce::BorderSize<int> PluginWindow::getFrameSize() const { return frameOf (*this); }

void PluginWindow::resized()
{
    juce::DocumentWindow::resized();
    keepInsideDisplay(); // an editor that resizes itself resizes its window
}

void PluginWindow::moved()
{
    juce::DocumentWindow::moved();
    // The user may move the window anywhere; only the first real frame can ask for a new place.
    if (!frameReported && reportedFrameOf (*this))
    {
        frameReported = true;
        // The frame may differ from the one it had: with the frame known, the framework puts the
        // client area exactly where it is asked to.
        if (clientAsked && getPosition() != *clientAsked)
        {
            const juce::ScopedValueSetter<bool> guard (placing, true);
            setTopLeftPosition (*clientAsked);
        }
        keepInsideDisplay();
    }
}

void PluginWindow::keepInsideDisplay (std::optional<juce::BorderSize<int>> expectedFrame)
{
    if (placing)
        return;
    const juce::ScopedValueSetter<bool> guard (placing, true);
    fitIntoWorkArea (*this, expectedFrame);
}

bool PluginWindow::keyPressed (const juce::KeyPress& key)
{
    return (onUnusedKey && onUnusedKey (key)) || juce::DocumentWindow::keyPressed (key);
}

void PluginWindow::closeButtonPressed()
{
    // the owner may destroy this window and with it onClose: the call runs on a copy
    if (auto callback = onClose)
        callback();
}
} // namespace nq::ui
