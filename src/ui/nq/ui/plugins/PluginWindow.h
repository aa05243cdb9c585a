#pragma once

#include "nq/services/plugins/PluginService.h"
#include "nq/ui/plugins/PluginWindowPlaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace nq::ui
{
/** A desktop window that shows one plug-in's editor. It owns the editor and destroys it
    through the plug-in service's deleter, so the plug-in outlives its editor. Its close button
    only calls onClose; the owner decides when the window goes. Message thread only. */
class PluginWindow : public juce::DocumentWindow
{
public:
    /** Shown at once, centred or with its client area's top-left corner where `place` had it
        (kept inside the display, the frame counted once); with an owner (the main window) it
        stays above the owner as its transient. */
    PluginWindow (const juce::String& title, services::EditorHandle editor, juce::Component* owner = nullptr,
                  std::optional<PluginWindowPlaces::Place> place = std::nullopt);
    ~PluginWindow() override;

    /** The close button was pressed; the owner may destroy the window from here. */
    std::function<void()> onClose;

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    /** A key that reached the window itself, nothing in it having the focus (the desktop took it
        away, then the plug-in handed the key on); answers whether it was used. */
    std::function<bool (const juce::KeyPress&)> onUnusedKey;

    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress&) override;

    /** The frame around the client area: as the window manager reports it, or, until it has,
        room for a usual title bar and borders. */
    juce::BorderSize<int> getFrameSize() const;

private:
    void resized() override;
    void moved() override;
    /** Moves and, if need be, shrinks the window into its display's user area, frame included
        (until the window manager reports the frame, `expectedFrame` or the usual one). */
    void keepInsideDisplay (std::optional<juce::BorderSize<int>> expectedFrame = std::nullopt);

    services::EditorHandle editor;
    std::optional<juce::Point<int>> clientAsked; // where the client area goes once the frame is known
    bool placing = false, frameReported = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};
} // namespace nq::ui
