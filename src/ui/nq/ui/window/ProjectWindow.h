#pragma once

#include "nq/plugins/ui/StartCard.h"
#include "nq/ui/window/ProjectComponent.h"
#include "nq/ui/window/UiServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace nq::te
{
class PropertyStorage;
}

namespace nq::ui
{
/** The program's one document window: the content component, with the start card over the
    whole window at start-up. Closing it asks the application to quit, which first lets the
    window close the project; the window never closes itself. */
class ProjectWindow : public juce::DocumentWindow
{
public:
    ProjectWindow (const juce::String& title, UiServices services);
    ~ProjectWindow() override;

    /** Asks about unsaved changes (save, discard or cancel), closes the project, then calls
        `then`; a cancelled question or a failing save calls nothing. */
    void closeProjectThen (std::function<void()> then);

    /** Gives the start card fresh content and opens it: with `autoClose` it counts down and
        closes itself, else it stays until the user closes it. */
    void showStartCard (bool autoClose);
    plugins::ui::StartCard& getStartCard() noexcept { return startCard; }
    ProjectComponent& getContent() noexcept { return content; }

    void closeButtonPressed() override;
    void resized() override;
    void moved() override;
    /** Keys that reach the window itself (it holds the focus after the desktop activated it)
        are the content's commands too. */
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;

    /** The settings item that keeps the window's size, place and maximised state between runs. */
    static constexpr const char* windowStateItem = "nqMainWindowState";
    /** The settings item that keeps the lower zone's height between runs, in pixels: what earlier
        versions kept and still read when the share below is missing. */
    static constexpr const char* lowerZoneHeightItem = "nqLowerZoneHeight";
    /** The lower zone's height as a share of the window's middle, so it fits a smaller display. */
    static constexpr const char* lowerZoneShareItem = "nqLowerZoneShare";

private:
    te::PropertyStorage& storage();
    /** Maximised as the window manager shows it, or as the framework was asked to. */
    bool isMaximisedNow();
    /** Keeps the place the window comes back to when it is not maximised. */
    void rememberNormalPlace();

    ProjectComponent content;
    plugins::ui::StartCard startCard;
    juce::Rectangle<int> normalClient; // the client area when not maximised, as last framed
    std::optional<juce::BorderSize<int>> normalFrame;
    bool frameReported = false;
    juce::Rectangle<int> clientAsked; // where the client area was meant to go at the start

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectWindow)
};
} // namespace nq::ui
