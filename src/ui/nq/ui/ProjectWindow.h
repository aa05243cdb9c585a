#pragma once

#include "nq/ui/UiServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace nq::ui
{
/** The program's main window: resizable, centred at 1280 x 720 and shown at once. Closing
    it asks the application to quit, which first lets the window close the project. */
class ProjectWindow : public juce::DocumentWindow
{
public:
    ProjectWindow (const juce::String& title, UiServices services);
    ~ProjectWindow() override;

    /** Asks about unsaved changes (save, discard or cancel), closes the project, then calls
        `then`; a cancelled question calls nothing. */
    void closeProjectThen (std::function<void()> then);

    void closeButtonPressed() override;

private:
    class MainComponent;
    MainComponent* mainComponent = nullptr; // owned by the window as its content
};
} // namespace nq::ui
