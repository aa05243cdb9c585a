/*
 * Starts the whole application once on a real X display, compares the order in which its parts
 * were created with a fixed list, and then looks at what the start left in place: the current
 * logger, the default look and feel, and the main window. After that it shuts the application down
 * and reads the log again for its closing line.
 */
#include "nq/app/Application.h"
#include "nq/engine/EngineContext.h"
#include "nq/services/project/ProjectService.h"
#include "nq/test/XDisplayAvailable.h"
#include "nq/ui/look/NqLookAndFeel.h"

#include <gtest/gtest.h>

TEST (ApplicationStart, NormalStartCreatesEverythingInOrderAndShutsDownCleanly)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable());

    auto app = std::make_unique<nq::app::Application>();
    app->initialise ({});
    // Runs the message loop for 200 ms so that messages posted during the start are handled before
    // the checks below.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    const juce::StringArray expected {
        "Log",
        "LookAndFeel",
        "EngineContext",
        "HangWatchdog",
        "ProjectService",
        "AutosaveService",
        "TransportService",
        "TimelineService",
        "TrackService",
        "ClipService",
        "WaveformService",
        "AudioEditService",
        "PluginService",
        "BundledPlugins",
        "MixerService",
        "MidiService",
        "MidiClipService",
        "MidiControllerService",
        "NotePreviewService",
        "BakeService",
        "ExportService",
        "SendService",
        "AutomationService",
        "SignatureService",
        "PreviewService",
        "MidiLearnService",
        "ProjectSettingsService",
        "TemplateService",
        "DiagnosticsService",
        "MarkerService",
        "RackService",
        "ExternalMidiService",
        "DrumMapService",
        "SamplerService",
        "ExpressionMapService",
        "ContentService",
        "UpdateService",
        "LibraryService",
        "ProjectWindow",
    };
    // The whole list is compared, so an added, missing or moved entry fails here.
    EXPECT_EQ (app->getCreationOrder(), expected);

    auto* logger = dynamic_cast<juce::FileLogger*> (juce::Logger::getCurrentLogger());
    ASSERT_NE (logger, nullptr);
    // A copy of the File, not a reference into the logger, because it is read again after
    // shutdown, when no logger is current.
    const auto logFile = logger->getLogFile();
    EXPECT_TRUE (logFile.loadFileAsString().contains ("Sprache: "));
    EXPECT_NE (dynamic_cast<nq::ui::NqLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    // The program's look is the plug-ins' look.
    EXPECT_NE (dynamic_cast<nq::plugins::ui::PluginLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()),
               nullptr);

    juce::ResizableWindow* window = nullptr;
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<juce::ResizableWindow*> (juce::TopLevelWindow::getTopLevelWindow (i));
            w != nullptr && w->getName() == "Tolvane")
            window = w;
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isResizable());
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getWidth(), 1280);
    EXPECT_EQ (window->getHeight(), 720);

    // Called before the object is destroyed, so the two checks below show the work of shutdown()
    // and not of the destructor.
    app->shutdown();
    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);
    EXPECT_TRUE (logFile.loadFileAsString().trimEnd().endsWith ("Beendet"));
    app.reset();
}
