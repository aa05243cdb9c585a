/*
 * Checks in a child process that the piano editor, opened on an X server without GLX, starts with
 * the studio and then falls back to the drawing. The parent passes a file path through the
 * environment, the child writes what it saw there as four lines, and the parent compares them once
 * the child has ended.
 */
#include "PianoViewSupport.h"

#include "nq/piano/ui3d/GrandViewSettings.h"
#include "nq/piano/ui/PianoEditor.h"

#include "../ui3d/SceneViewTestSupport.h"
#include "nq/test/ChildProcess.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/WaitUntil.h"

#include <sys/wait.h>

using namespace nq::piano;

// Run in a child under an X server without GLX by the test below: reports what the editor shows.
TEST (StudioWithoutGlx, DISABLED_ReportsWhatTheEditorShows)
{
    const auto* resultPath = std::getenv ("NQ_PIANO_TEST_RESULT");
    ASSERT_NE (resultPath, nullptr) << "a child case, started by the test after it";
    test::PreparedPiano piano;
    ui3d::ViewSettings::setEnabled (true);
    std::unique_ptr<PianoEditor> editor (dynamic_cast<PianoEditor*> (piano.processor.createEditor()));
    const bool studioAtStart = editor->isStudioShown();
    // The result is not needed here: if the studio never goes away, the second line says "studio"
    // and the parent's comparison fails.
    nq::test::waitUntil ([&] { return !editor->isStudioShown(); });
    juce::StringArray lines;
    lines.add (studioAtStart ? "studio" : "drawing");
    lines.add (editor->isStudioShown() ? "studio" : "drawing");
    lines.add (editor->getStudioPanel() == nullptr ? "no panel" : "panel");
    lines.add (ui3d::ViewSettings::isEnabled() ? "setting on" : "setting off");
    juce::File (resultPath).replaceWithText (lines.joinIntoString ("\n") + "\n");
}

TEST (StudioWithoutGlx, AnXServerWithoutGlxBringsTheDrawingBackOnce)
{
    nq::test::ScratchFolder folder ("piano-child");
    const auto result = folder / "result.txt";
    nq::plugins::ui3d::test::ScopedUi3dSetting allowed { nullptr };
    // Set before the child starts, since it inherits the environment at that moment, and removed
    // once it has.
    setenv ("NQ_PIANO_TEST_RESULT", result.getFullPathName().toRawUTF8(), 1);
    const auto program =
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    const auto child = nq::test::startChildProcess ({ "xvfb-run", "-a", "-s", "-extension GLX -screen 0 1280x1024x24",
                                                      program, "--gtest_filter=StudioWithoutGlx.DISABLED_*",
                                                      "--gtest_also_run_disabled_tests" },
                                                    true);
    unsetenv ("NQ_PIANO_TEST_RESULT");
    ASSERT_GT (child, 0);
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child runs, so the wait can poll and give up
    // instead of blocking.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return waitpid (child, &status, WNOHANG) == child; }));
    ASSERT_TRUE (result.existsAsFile()) << "the child did not report";
    juce::StringArray lines;
    lines.addLines (result.loadFileAsString().trim());
    // The last entry means that falling back leaves the user's setting on.
    EXPECT_EQ (lines, juce::StringArray ({ "studio", "drawing", "no panel", "setting on" }));
}
