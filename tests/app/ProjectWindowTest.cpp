/*
 * Checks when closing a project from its window asks about unsaved changes and what each answer
 * leads to. A full set of services is built on a scratch folder and handed to a real project
 * window, so a display is needed. The test calls closeProjectThen with a counting callback, finds
 * the alert through the message loop and answers it by number. The counter shows whether closing
 * went on, and the project file shows whether anything was written.
 */
#include "nq/app/ApplicationServices.h"
#include "nq/engine/EngineContext.h"
#include "nq/te/model/Edit.h"
#include "nq/test/WaitUntil.h"
#include "nq/test/XDisplayAvailable.h"
#include "nq/ui/window/ProjectWindow.h"
#include "nq/ui/window/ThreadKeeper.h"

#include <gtest/gtest.h>

#include "nq/test/ScratchFolder.h"

using namespace nq::services;

namespace
{
// Every service the window is given, made the way the program makes them.
struct AllServices
{
    explicit AllServices (const juce::File& data) : appData (data) {}

    // Stands first because later members build their paths from it. Members are constructed in the
    // order written here, so a service has to follow the ones it takes: the sampler, for example,
    // needs project, tracks and plugins.
    juce::File appData;
    nq::engine::EngineContext context { "Tolvane" };
    ProjectService project { context };
    AutosaveService autosave { project, context };
    TransportService transport { project };
    TimelineService timeline { project };
    TrackService tracks { project };
    ClipService clips { project };
    WaveformService waveforms { project };
    AudioEditService audioEdits { project };
    PluginService plugins { context, project };
    MixerService mixer { project };
    MidiService midi { context };
    MidiClipService midiClips { project };
    MidiControllerService controllers { project };
    NotePreviewService notePreview { project };
    BakeService bakes { project, tracks };
    ExportService exports { project };
    SendService sends { project, tracks };
    AutomationService automation { project };
    SignatureService signatures { project };
    PreviewService preview { context };
    MidiLearnService midiLearn { context, project };
    ProjectSettingsService settings { context, project };
    TemplateService templates { project, appData.getChildFile ("Vorlagen") };
    DiagnosticsService diagnostics { context,
                                     project,
                                     { appData.getChildFile ("Logs"), appData.getChildFile ("Haenger"),
                                       appData.getChildFile ("Absturz") } };
    MarkerService markers { project };
    RackService racks { project, tracks };
    ExternalMidiService externalMidi { project, tracks, transport };
    DrumMapService drumMaps { project, tracks, appData.getChildFile ("DrumMaps") };
    SamplerService sampler { project, tracks, plugins };
    ExpressionMapService expressionMaps { project, tracks, appData.getChildFile ("ExpressionMaps") };
    ContentService content { appData.getChildFile ("Content"), ContentService::defaultCatalog() };
    UpdateService updates { {}, "0.1.0", appData.getChildFile ("Updates.txt"), "linux-x64" };
    LibraryService library { plugins, content, sampler, tracks, appData.getChildFile ("Bibliothek.json") };
    nq::ui::ThreadKeeper threadKeeper;

    // The list is filled by position and its order is not that of the members above: autosave
    // comes after midiLearn, and audioEdits next to last. A new service has to go in at the place
    // UiServices gives it.
    nq::ui::UiServices ui()
    {
        return { context,  project,        transport,   timeline,   tracks,      clips,        waveforms,
                 plugins,  mixer,          midi,        midiClips,  controllers, notePreview,  bakes,
                 exports,  sends,          automation,  signatures, preview,     midiLearn,    autosave,
                 settings, templates,      diagnostics, markers,    racks,       externalMidi, drumMaps,
                 sampler,  expressionMaps, content,     library,    updates,     audioEdits,   threadKeeper };
    }
};

// Polls until an alert is among the top-level windows, since it need not be up when
// closeProjectThen returns. Gives null when the wait ends without one, so callers check before
// they answer.
juce::AlertWindow* waitForAlertWindow()
{
    juce::AlertWindow* found = nullptr;
    nq::test::waitUntil (
        [&found]
        {
            // The cast gives null for other kinds of window, and the loop stops at the first
            // alert.
            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows() && found == nullptr; ++i)
                found = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i));
            return found != nullptr;
        });
    return found;
}

// Ending the modal state only queues the result; the callback gets it from the message loop, which
// therefore runs for 50 ms. The alert may be gone afterwards, so the pointer is not used again.
void answer (juce::AlertWindow& alert, int choice)
{
    alert.exitModalState (choice);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
} // namespace

class ProjectWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (nq::test::xDisplayAvailable());
        services = std::make_unique<AllServices> (folder / "data");
        window = std::make_unique<nq::ui::ProjectWindow> ("Tolvane", services->ui());
    }

    void TearDown() override
    {
        // The window works with the services it was given, so it goes first.
        window.reset();
        services.reset();
    }

    // Leaves a project open with an unsaved change. If none is open it opens editFile, which the
    // test must have set by then.
    void openChangedProject()
    {
        auto& project = services->project;
        if (!project.hasProject())
        {
            ASSERT_TRUE (project.openProject (editFile));
        }
        auto& edit = *project.getEdit();
        // The value counts up, because setting an equal one would change nothing and leave the
        // project unmodified.
        edit.state.setProperty ("nqTestValue", ++value, &edit.getUndoManager());
        ASSERT_TRUE (project.isModified());
    }

    nq::test::ScratchFolder folder;
    std::unique_ptr<AllServices> services;
    std::unique_ptr<nq::ui::ProjectWindow> window;
    juce::File editFile;
    int value = 0;
};

TEST_F (ProjectWindowTest, ClosingAsksOnlyWithUnsavedChangesAndFollowsTheAnswer)
{
    int calls = 0;
    const auto then = [&] { ++calls; };

    // Without a project there is nothing to ask, and the callback has run by the time the call
    // returns.
    window->closeProjectThen (then);
    EXPECT_EQ (calls, 1);

    ASSERT_TRUE (services->project.createProject (folder.get(), "Song"));
    editFile = services->project.getEditFile();
    // A project just created has no unsaved changes, so it closes at once, again without a
    // question.
    window->closeProjectThen (then);
    EXPECT_EQ (calls, 2);
    EXPECT_FALSE (services->project.hasProject());

    const auto saved = editFile.loadFileAsString();
    openChangedProject();
    window->closeProjectThen (then);
    auto* alert = waitForAlertWindow();
    ASSERT_NE (alert, nullptr);
    answer (*alert, 0); // cancel
    // Cancel leaves the counter at 2: the callback is dropped, not kept for later.
    EXPECT_EQ (calls, 2);
    EXPECT_TRUE (services->project.hasProject());

    // The change from before the cancel is still unsaved, so the question comes again without a
    // new one.
    window->closeProjectThen (then);
    alert = waitForAlertWindow();
    ASSERT_NE (alert, nullptr);
    answer (*alert, 2); // don't save
    EXPECT_EQ (calls, 3);
    EXPECT_FALSE (services->project.hasProject());
    // The file is byte for byte what it was before the change, so the answer really discarded it.
    EXPECT_EQ (editFile.loadFileAsString(), saved);

    // The project was closed by the last answer, so this opens it from disk and sets the value to
    // 2.
    openChangedProject();
    window->closeProjectThen (then);
    alert = waitForAlertWindow();
    ASSERT_NE (alert, nullptr);
    answer (*alert, 1); // save
    EXPECT_EQ (calls, 4);
    EXPECT_FALSE (services->project.hasProject());
    EXPECT_TRUE (editFile.loadFileAsString().contains ("nqTestValue"));
}
