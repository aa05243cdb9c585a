// Cases that need a process of their own: the benchmark switch is read once per process, and the
// display without OpenGL is a server of its own.
#include "EditorFixtures.h"

#include "nq/drums/kit/NoteZones.h"
#include "nq/drums/ui/DrumsEditor.h"
#include "nq/test/BareProcessor.h"
#include "nq/test/ChildProcess.h"
#include "nq/test/LogCapture.h"
#include "nq/test/WaitUntil.h"
#include "nq/test/XDisplayAvailable.h"

#include <sys/wait.h>

namespace
{
using namespace nq::drums;
using nq::drums::test::ScopedEnvironment;
using nq::drums::test::ScratchFolder;

class OneParameter : public nq::test::BareProcessor<>
{
public:
    // The tree adds its parameter to the processor passed as *this. That works in a member
    // initialiser because the BareProcessor base is already constructed by then.
    juce::AudioProcessorValueTreeState state { *this,
                                               nullptr,
                                               "state",
                                               { std::make_unique<juce::AudioParameterFloat> (
                                                   juce::ParameterID { "room.size", 1 }, "Size",
                                                   juce::NormalisableRange<float> (0.5f, 2.0f), 1.0f) } };
    const juce::String getName() const override { return "one"; }
};

/** Runs this program's disabled test `filter` as a child (under `prefix`, e.g. an X server) and
    returns the lines it wrote to the result file. */
juce::StringArray runChild (const ScratchFolder& folder, const std::string& filter,
                            std::vector<std::string> prefix = {})
{
    const auto result = folder / "result.txt";
    // The child inherits this variable, so it has to be set before the start below, and it stays
    // set until the wait is over.
    ScopedEnvironment resultPath { "KETTAVO_CHILD_RESULT", result.getFullPathName().toStdString() };
    // The prefix goes first, so with a wrapper such as xvfb-run the wrapper is the program
    // started, and this executable and its flags become the wrapper's arguments. With an empty
    // prefix the executable itself is args[0].
    auto args = std::move (prefix);
    args.push_back (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString());
    args.push_back ("--gtest_filter=" + filter);
    // GoogleTest skips names that begin with DISABLED_ even when the filter matches them; without
    // this flag the child would run nothing and write no result.
    args.push_back ("--gtest_also_run_disabled_tests");
    const auto child = nq::test::startChildProcess (args, true);
    EXPECT_GT (child, 0);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has ended, which
    // also reaps it. The test of child comes first so that a failed start neither waits nor passes
    // -1 to waitpid, where it would mean whichever child ends first.
    EXPECT_TRUE (nq::test::waitUntil ([&] { return child <= 0 || waitpid (child, &status, WNOHANG) == child; }));
    juce::StringArray lines;
    // A missing file loads as an empty string. A child that stopped at an ASSERT before writing
    // thus gives no lines, and the caller's comparison fails.
    lines.addLines (result.loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

// Writes one entry per line for runChild to read back. Entries must not be empty, since runChild
// drops empty lines and later ones would move up: seven entries with one empty come back as six.
void writeResult (const juce::StringArray& lines)
{
    const auto* path = std::getenv ("KETTAVO_CHILD_RESULT");
    ASSERT_NE (path, nullptr);
    ASSERT_TRUE (juce::File (path).replaceWithText (lines.joinIntoString ("\n") + "\n"));
}

TEST (Kit3DProcessChild, DISABLED_BenchmarkTicks)
{
    ASSERT_NE (std::getenv ("KETTAVO_CHILD_RESULT"), nullptr) << "a child case, started by the test after it";
    ScopedEnvironment noGl { "NQ_UI3D", std::string ("0") };
    OneParameter owner;
    ui3d::Kit3DView view (owner.state, {});
    juce::StringArray played;
    // Two decimals turn 0.9f into "0.90", the exact text the parent builds for its comparison.
    view.onAudition = [&played] (int note, float velocity)
    { played.add (juce::String (note) + " " + juce::String (velocity, 2)); };
    // The ticks are called by hand, so their number does not depend on a running timer: 16 ticks
    // make two rounds of eight.
    for (int tick = 0; tick < 16; ++tick)
        view.timerCallback();
    writeResult (played);
}

TEST (Kit3DProcess, BenchmarkModeAuditionsTheKitEveryEighthTick)
{
    ScratchFolder folder ("kettavo-bench");
    // Set here but meant for the child, which starts fresh and so reads the switch with this
    // value, whatever earlier tests in this process did.
    ScopedEnvironment bench { "KETTAVO_3D_BENCH", std::string ("1") };
    const auto lines = runChild (folder, "Kit3DProcessChild.DISABLED_BenchmarkTicks");
    // Two rounds of five pieces give ten lines in playing order. Comparing whole arrays also
    // catches an extra, missing or swapped note.
    juce::StringArray expected;
    for (int round = 0; round < 2; ++round)
        for (const Piece piece : { Piece::crash1, Piece::ride, Piece::kick, Piece::hihat, Piece::snare })
            expected.add (juce::String (auditionNote (piece)) + " 0.90");
    EXPECT_EQ (lines, expected);
}

TEST (Kit3DProcessChild, DISABLED_EditorWithoutOpenGl)
{
    ASSERT_NE (std::getenv ("KETTAVO_CHILD_RESULT"), nullptr) << "a child case, started by the test after it";
    ::unsetenv ("NQ_UI3D");
    nq::test::LogCapture log;
    DrumsProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    {
        std::unique_ptr<DrumsEditor> editor (dynamic_cast<DrumsEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        // Read before the editor has a window, so it records the view chosen at the start and not
        // the fallback.
        const bool shownAtStart = editor->isShowing3D();
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (nq::test::waitUntil ([&] { return !editor->isShowing3D(); }));
        // More ticks of the failed view report nothing more.
        for (int tick = 0; tick < 5; ++tick)
            editor->getKit3DView().timerCallback();
        // Taken after the extra ticks, so that a repeated report would be counted as well.
        const auto logged = juce::StringArray::fromLines (log.take());
        int reports = 0;
        juce::String report;
        for (const auto& line : logged)
            if (line.startsWith ("Kettavo 3D: "))
            {
                ++reports;
                report = line;
            }
        // The order is a contract with the parent test, which reads these seven entries by index.
        writeResult ({ shownAtStart ? "3d at start" : "2d at start", juce::String (reports), report,
                       editor->isAvailable3D() ? "available" : "unavailable",
                       editor->getToggle3D().isVisible() ? "button shown" : "button hidden",
                       editor->getKitView().isVisible() ? "drawing shown" : "drawing hidden",
                       DrumsEditor::viewSettingsFile().exists() ? "settings written" : "no settings" });
        // JUCE expects the processor to be told before its editor is destroyed, which happens at
        // the end of this block and so ahead of the processor.
        processor.editorBeingDeleted (editor.get());
    }
    processor.releaseResources();
}

TEST (Kit3DProcess, WithoutOpenGlTheEditorFallsBackToTheDrawingOnce)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable());
    ScratchFolder folder ("kettavo-no-glx");
    ScopedEnvironment settings { "KETTAVO_VIEW_SETTINGS", (folder / "view.json").getFullPathName().toStdString() };
    // xvfb-run starts a virtual X server for the child: -a picks a free server number, and -s
    // hands over the server's own options, here one that turns the GLX extension off.
    const auto lines = runChild (folder, "Kit3DProcessChild.DISABLED_EditorWithoutOpenGl",
                                 { "xvfb-run", "-a", "-s", "-extension GLX -screen 0 1600x900x24" });
    ASSERT_EQ (lines.size(), 7) << lines.joinIntoString ("|");
    EXPECT_EQ (lines[0], "3d at start");
    EXPECT_EQ (lines[1], "1") << "logged exactly once";
    // The prefix the child looks for is 12 characters long, so more than 14 means that at least
    // three characters of reason follow it.
    EXPECT_GT (lines[2].length(), 14) << "names the reason";
    std::cout << "without GLX: " << lines[2] << std::endl;
    EXPECT_EQ (lines[3], "unavailable");
    EXPECT_EQ (lines[4], "button hidden");
    EXPECT_EQ (lines[5], "drawing shown");
    EXPECT_EQ (lines[6], "no settings");
}
} // namespace
