#include "nq/ui/PluginWindow.h"

#include "nq/plugins/ui/Theme.h"

namespace nq::ui
{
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
}

PluginWindow::~PluginWindow()
{
    clearContentComponent();
    editor.reset();
}

void PluginWindow::closeButtonPressed()
{
    // the owner may destroy this window and with it onClose: the call runs on a copy
    if (auto callback = onClose)
        callback();
}
} // namespace nq::ui
