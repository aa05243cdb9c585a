/*
 * Shows the main window and closes its project, asking first when there are unsaved changes. The
 * window passes closeProjectThen on to its content, which runs the given continuation only after
 * the project has closed; cancelling or a failed save drops it. The close button closes nothing
 * itself but asks the application to quit.
 */
#include "nq/ui/ProjectWindow.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/services/ProjectService.h"

namespace nq::ui
{
// The window's content. The views of the arrangement, mixer and editors come here.
class ProjectWindow::MainComponent : public juce::Component
{
public:
    explicit MainComponent (UiServices s) : services (s) { setSize (1280, 720); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }

    void closeProjectThen (std::function<void()> then)
    {
        auto& project = services.projectService;
        // Without changes, everything happens before this call returns. With changes, the call
        // returns while the question is still open, so callers must put later work in `then`.
        if (!project.isModified())
        {
            project.closeProject();
            if (then)
                then();
            return;
        }

        const auto question = plugins::i18n::format (TRANS ("Save the changes to \"{name}\" before closing?"),
                                                     { { "name", project.getProjectName() } });
        juce::AlertWindow::showYesNoCancelBox (
            juce::MessageBoxIconType::QuestionIcon, TRANS ("Unsaved changes"), question, TRANS ("Save"),
            TRANS ("Don't save"), TRANS ("Cancel"), this,
            juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<MainComponent> (this),
                                                  then = std::move (then)] (int choice)
                                                 {
                                                     // JUCE reports 0 for cancel, 1 for yes and 2 for no.
                                                     // The pointer is null if the window went while the
                                                     // box was open.
                                                     if (safe == nullptr || choice == 0)
                                                         return;
                                                     safe->finishClosing (choice == 1, then); }));
    }

private:
    void finishClosing (bool save, const std::function<void()>& then)
    {
        auto& project = services.projectService;
        if (save)
        {
            if (auto saved = project.saveProject(); !saved)
            {
                const auto message = juce::String::fromUTF8 (saved.error().message.c_str());
                juce::Logger::writeToLog (juce::String::fromUTF8 ("Speichern vor dem Schließen fehlgeschlagen: ") + message);
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS ("Error"), message);
                // Leaving here keeps the project open with its changes, and `then` is not run.
                return;
            }
        }
        project.closeProject();
        if (then)
            then();
    }

    UiServices services;
};

ProjectWindow::ProjectWindow (const juce::String& title, UiServices services)
    : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    auto content = std::make_unique<MainComponent> (services);
    // The pointer is taken before release() empties `content`. The window owns the component from
    // the next line on; this pointer only refers to it.
    mainComponent = content.get();
    setContentOwned (content.release(), true);
    setResizable (true, true);
    centreWithSize (1280, 720);
    setVisible (true);
}

ProjectWindow::~ProjectWindow() = default;

void ProjectWindow::closeProjectThen (std::function<void()> then)
{
    mainComponent->closeProjectThen (std::move (then));
}

void ProjectWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
} // namespace nq::ui
