/*
 * Starts the built program as a child process and judges it from outside, by its exit status, its
 * output lines, its log and the files it leaves behind. ProgramHome gives a test a private home
 * and temporary folder, which keeps the user's own settings and plug-ins out of the results; runs
 * that share one ProgramHome also share what the program saved there. Most tests go through its
 * run method, while the last two start the process themselves because they need a signal or a
 * changed environment. The German lines are compared word for word, so rewording a message in the
 * program means changing it here too.
 */
#include "SpawnedProgram.h"
#include "nq/test/ScratchFolder.h"

#include "nq/engine/EngineContext.h"
#include "nq/services/project/ProjectService.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/test/Vst3Host.h"
#include "nq/test/XDisplayAvailable.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>

namespace
{
const juce::File tolvane { NQ_TOLVANE_EXECUTABLE };

// A fresh home for one run of the program, with its own temporary folder.
struct ProgramHome
{
    // Has to stay the first member: the paths below are built from it during construction, and
    // members are initialised in the order of declaration.
    nq::test::ScratchFolder root;
    juce::File home = root / "home";
    juce::File temp = root / "tmp";
    juce::File output = root / "stdout.txt";

    ProgramHome()
    {
        home.createDirectory();
        temp.createDirectory();
    }

    // The XDG variables are set along with HOME because programs that follow the XDG rules prefer
    // them; values taken over from the tester's session would otherwise lead out of the private
    // home.
    juce::StringPairArray environment() const
    {
        juce::StringPairArray env;
        env.set ("HOME", home.getFullPathName());
        env.set ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
        env.set ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName());
        env.set ("TMPDIR", temp.getFullPathName());
        // LV2 plug-ins installed on the machine stay out of the scans.
        env.set ("LV2_PATH", home.getChildFile (".lv2").getFullPathName());
        return env;
    }

    // Runs the program to its end and returns its exit status and output lines.
    std::pair<int, juce::StringArray> run (const juce::StringArray& arguments, int timeoutMs = 120000) const
    {
        juce::StringArray argv { tolvane.getFullPathName() };
        argv.addArray (arguments);
        nq::test::SpawnedProgram program (argv, environment(), output);
        EXPECT_TRUE (program.started());
        const auto status = program.waitForExit (timeoutMs);
        EXPECT_TRUE (status.has_value()) << "did not end in time";
        // -1 stands for a run that did not end in time. Trimming the end keeps the final line
        // break from adding an empty line, while empty lines in between stay visible to the tests.
        // Tests that call run repeatedly count exact lines, so the output file must hold the
        // latest run alone.
        return { status.value_or (-1), juce::StringArray::fromLines (output.loadFileAsString().trimEnd()) };
    }
};

// Creates Bench/Bench.tracktionedit below the parent folder with four tracks that differ in what a
// bake makes of them. It returns void because the ASSERT macros need that; a failed one leaves
// only this function, and the calling test goes on. The project and its engine are gone on return,
// before the program opens the file.
void writeBenchProject (const juce::File& parent)
{
    nq::engine::EngineContext context ("Tolvane");
    nq::services::ProjectService project (context);
    ASSERT_TRUE (project.createProject (parent, "Bench"));
    auto& edit = *project.getEdit();
    edit.ensureNumberOfAudioTracks (4);
    // "Drums" and "Kick Drum" both contain "drum", which gives the bake test's name filter two
    // matches, one of them not at the start of the name.
    const char* names[] { "Drums", "Kick Drum", "Bass", "FX Hall" };
    auto tracks = nq::te::getAudioTracks (edit);
    ASSERT_EQ (tracks.size(), 4);
    for (int i = 0; i < 4; ++i)
        tracks[i]->setName (names[i]);
    // Marks the track as an FX return, which the bake benchmark leaves out when it lists every
    // track.
    tracks[3]->state.setProperty ("nqFx", true, nullptr);
    tracks[0]->state.setProperty ("nqGroup", true, nullptr); // a group bakes even without effects

    // two seconds of sound on the bass make the edit that long
    const auto wavFile = parent.getChildFile ("Bench/bass.wav");
    {
        // The inner block destroys the writer before the clip is inserted. Only then is the WAV
        // header completed and the file closed, so a reader sees the full length.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (wavFile.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // 96000 samples at 48000 Hz are the two seconds that the clip below covers.
        juce::AudioBuffer<float> sound (1, 96000);
        for (int i = 0; i < sound.getNumSamples(); ++i)
            sound.setSample (0, i, 0.25f * (float)std::sin (0.05 * i));
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples()));
    }
    tracks[2]->insertWaveClip ("bass", wavFile, { { 0.0, 2.0 }, 0.0 }, false);
    ASSERT_TRUE (project.saveProject());
}
} // namespace

TEST (ApplicationModes, ScanListsTheShippedPluginsAndGoesOnAfterABundleThatDoesNotLoad)
{
    // Both scans in this test use the same home, so the second starts from the plug-in list the
    // first one saved.
    ProgramHome program;
    const auto vst3 = program.home.getChildFile (".vst3");
    for (const auto* name : { "Brasko", "Ondrel", "Kettavo", "Sostavo" })
        ASSERT_TRUE (
            nq::test::vst3BundleInBuildTree (name).copyDirectoryTo (vst3.getChildFile (juce::String (name) + ".vst3")));
    const auto broken = vst3.getChildFile ("Broken.vst3");
    ASSERT_TRUE (broken.getChildFile ("Contents/x86_64-linux").createDirectory());
    // Looks like a bundle by its folders, but the library inside is a text file, so loading it
    // must fail without ending the scan.
    ASSERT_TRUE (broken.getChildFile ("Contents/x86_64-linux/Broken.so").replaceWithText ("no library"));

    const auto [status, lines] = program.run ({ "--scan-plugins" });
    EXPECT_EQ (status, 0);

    // The 40 are there before any bundle is scanned; the four good bundles make 44 and the broken
    // one adds nothing. Everything before this line is scan progress, and everything after it is
    // results.
    const int counts = lines.indexOf ("Plugins vorher: 40, nachher: 44");
    // indexOf gives -1 for a missing line. Asking for more than 0 also demands at least one scan
    // line ahead of it.
    ASSERT_GT (counts, 0) << lines.joinIntoString ("\n");
    juce::StringArray scanned;
    for (int i = 0; i < counts; ++i)
    {
        EXPECT_TRUE (lines[i].startsWith ("  scan: VST3: ")) << lines[i];
        scanned.add (lines[i].fromFirstOccurrenceOf ("  scan: VST3: ", false, false));
    }
    // every bundle is named before it is scanned, the last one too, and no line is empty
    for (const auto* bundle : { "Brasko", "Ondrel", "Kettavo", "Sostavo", "Broken" })
    {
        // Counts the lines that end with the bundle's file name, so a bundle scanned twice fails
        // just as one that was never named.
        const auto naming =
            std::count_if (scanned.begin(), scanned.end(),
                           [&] (const juce::String& line) { return line.endsWith (juce::String (bundle) + ".vst3"); });
        EXPECT_EQ (naming, 1) << bundle << "\n" << scanned.joinIntoString ("\n");
    }
    EXPECT_FALSE (scanned.contains ({}));

    // The failure is listed directly after the counts. The effect list starts one line later,
    // hence the + 2 below.
    EXPECT_EQ (lines[counts + 1], "  fehlgeschlagen: " + broken.getFullPathName());

    juce::StringArray effects;
    for (int i = counts + 2; i < lines.size(); ++i)
        effects.add (lines[i]);
    ASSERT_FALSE (effects.isEmpty());
    // Of the four bundles only Brasko shows up in this list, as its last line. The loop below
    // demands that each line before it belongs to the built-in effects.
    EXPECT_EQ (effects[effects.size() - 1], "  VST3 | Ulmora | Brasko");
    for (int i = 0; i + 1 < effects.size(); ++i)
        EXPECT_TRUE (effects[i].startsWith ("  NQ | ")) << effects[i];
    EXPECT_FALSE (effects.joinIntoString ("\n").contains ("NQ Trim"));
    EXPECT_FALSE (effects.joinIntoString ("\n").contains ("NQ Subtractive"));

    // a bundle removed since leaves the list on the next scan
    ASSERT_TRUE (vst3.getChildFile ("Brasko.vst3").deleteRecursively());
    const auto [againStatus, again] = program.run ({ "--scan-plugins" });
    EXPECT_EQ (againStatus, 0);
    // Starts from the saved 44 and loses only the deleted bundle: 43.
    EXPECT_TRUE (again.contains ("Plugins vorher: 44, nachher: 43")) << again.joinIntoString ("\n");
    EXPECT_FALSE (again.joinIntoString ("\n").contains ("| Brasko"));
}

TEST (ApplicationModes, SwitchesAreFoundInsideArgumentsAndTheScanComesFirst)
{
    ProgramHome program;
    // The scan is given second and still wins; no usage line of the benchmark appears. This home
    // has no bundles, so the count stays at 40.
    const auto [status, scan] = program.run ({ "--bench-playback", "--scan-plugins" });
    EXPECT_EQ (status, 0);
    EXPECT_TRUE (scan.contains ("Plugins vorher: 40, nachher: 40")) << scan.joinIntoString ("\n");
    EXPECT_FALSE (scan.joinIntoString ("\n").contains ("Aufruf"));

    // The switch is found in the middle of a longer argument. As no project follows, the answer is
    // the usage line and status 1.
    const auto [bakeStatus, bake] = program.run ({ "x--bench-bakeY" });
    EXPECT_EQ (bakeStatus, 1) << "a usage line is a failure";
    EXPECT_EQ (bake, juce::StringArray { "Aufruf: --bench-bake <Projekt.tracktionedit> [Spurname]" });
}

TEST (ApplicationModes, PlaybackBenchmarkNeedsAProjectThenPlaysAndReportsTheLoad)
{
    ProgramHome program;
    const auto [usageStatus, usage] = program.run ({ "--bench-playback" });
    EXPECT_EQ (usageStatus, 1);
    EXPECT_EQ (usage,
               juce::StringArray { "Aufruf: --bench-playback <Projekt.tracktionedit> [Sekunden] [Startsekunde]" });

    const auto missing = program.root / "none.tracktionedit";
    const auto [missingStatus, notOpened] = program.run ({ "--bench-playback", missing.getFullPathName() });
    // A path to nothing gives a single line with the reason and the full path, and no measurement
    // is started.
    EXPECT_EQ (notOpened,
               juce::StringArray { juce::String::fromUTF8 ("Projekt nicht geöffnet: Project file not found: ") +
                                   missing.getFullPathName() });
    EXPECT_EQ (missingStatus, 1);

    writeBenchProject (program.root.get());
    const auto projectFile = program.root / "Bench/Bench.tracktionedit";
    // the shortest measurement: 3 s of warm-up, then 1 s
    const auto [status, lines] = program.run ({ "--bench-playback", projectFile.getFullPathName(), "0.5" });
    EXPECT_EQ (status, 0);
    ASSERT_GE (lines.size(), 5) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], "Projekt: " + projectFile.getFullPathName());
    EXPECT_TRUE (lines[1].startsWith ("Audio: ")) << lines[1];
    EXPECT_TRUE (lines[1].contains (", Kerne im System: " + juce::String (juce::SystemStats::getNumCpus())))
        << lines[1];
    EXPECT_EQ (lines[2], "Gemessen: 1 s Wiedergabe");
    // Load, dropouts and steal depend on the machine, so just the fixed wording around the numbers
    // is checked.
    EXPECT_TRUE (lines[3].startsWith ("DSP-Last (Audio-Callback): Mittel ") && lines[3].endsWith (" %")) << lines[3];
    EXPECT_TRUE (lines[4].startsWith ("Aussetzer (Xruns): ")) << lines[4];
    ASSERT_GE (lines.size(), 6) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[5].startsWith (juce::String::fromUTF8 ("Steal (dem Programm vom Host genommene Kernzeit): ")) &&
                 lines[5].endsWith (" %"))
        << lines[5];
    // The load per thread is not present in every run, so its wording is checked only if the line
    // is there.
    if (lines.size() > 6)
    {
        EXPECT_TRUE (lines[6].startsWith ("Last je Thread (% eines Kerns), gesamt ")) << lines[6];
    }
}

TEST (ApplicationModes, BakeBenchmarkWorksOnACopyAndReportsEveryMatchingTrack)
{
    ProgramHome program;
    writeBenchProject (program.root.get());
    const auto projectFile = program.root / "Bench/Bench.tracktionedit";
    // Kept to show at the end that the benchmark left the project file itself untouched, as it
    // works on a copy.
    const auto before = projectFile.loadFileAsString();

    // The filter ignores case and matches parts of names, so "DRUM" picks Drums and Kick Drum.
    // With the project line and the table head that makes 4 lines.
    const auto [status, lines] = program.run ({ "--bench-bake", projectFile.getFullPathName(), "DRUM" });
    EXPECT_EQ (status, 0);
    ASSERT_EQ (lines.size(), 4) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], "Projekt: " + projectFile.getFullPathName() + " (Kopie in " +
                             program.temp.getChildFile ("nq-bench-bake").getFullPathName() + ")");
    EXPECT_EQ (lines[1], juce::String::fromUTF8 ("Spur | Länge (s) | Bake (s) | Bake/Länge"));
    // a group has no clips of its own, but its bake renders the whole edit: the length is what was rendered
    const auto drums = juce::StringArray::fromTokens (lines[2], "|", {});
    ASSERT_EQ (drums.size(), 4) << lines[2];
    EXPECT_EQ (drums[0].trim(), "Drums");
    EXPECT_GE (drums[1].getDoubleValue(), 2.0) << lines[2];
    // the bake time is printed to 0.1 s, the ratio to 0.01
    EXPECT_NEAR (drums[3].getDoubleValue(), drums[2].getDoubleValue() / drums[1].getDoubleValue(),
                 0.05 / drums[1].getDoubleValue() + 0.01)
        << lines[2];
    // A track with nothing to bake still gets its line, with length 0.0 and the reason, and the
    // exit status checked above stays 0.
    EXPECT_EQ (lines[3],
               "Kick Drum | 0.0 | nicht gebacken: Nothing to bake: the track has neither an instrument nor inserts.");
    EXPECT_EQ (projectFile.loadFileAsString(), before);
    // The working copy in the temporary folder must be gone once the program has ended.
    EXPECT_TRUE (program.temp.findChildFiles (juce::File::findFilesAndDirectories, false, "nq-bench-bake*").isEmpty());

    const auto [allStatus, all] = program.run ({ "--bench-bake", projectFile.getFullPathName() });
    EXPECT_EQ (all.size(), 5) << all.joinIntoString ("\n"); // every track but the FX return

    const auto [usageStatus, usage] = program.run ({ "--bench-bake" });
    EXPECT_EQ (usage, juce::StringArray { "Aufruf: --bench-bake <Projekt.tracktionedit> [Spurname]" });
    EXPECT_EQ (usageStatus, 1);

    // a project that is not there, or is no project: said, and the exit status says so too
    const auto damaged = program.root / "Damaged/Damaged.tracktionedit";
    // A file that exists but breaks off in the middle of a tag, so that opening fails at reading
    // and not at finding it.
    ASSERT_TRUE (damaged.getParentDirectory().createDirectory() && damaged.replaceWithText ("<EDIT><TRACK"));
    for (const auto& project : { program.root / "none.tracktionedit", damaged })
    {
        const auto [failedStatus, failed] = program.run ({ "--bench-bake", project.getFullPathName() });
        EXPECT_EQ (failedStatus, 1) << failed.joinIntoString ("\n");
        ASSERT_EQ (failed.size(), 1);
        // The two failures differ in their reason, so only the common start of the line is
        // compared.
        EXPECT_TRUE (failed[0].startsWith ("Projekt nicht")) << failed[0];
    }
}

TEST (ApplicationModes, NormalStartLogsTheLanguageAndEndsWithBeendetOnQuit)
{
    // This test opens the real user interface and cannot run without an X display.
    ASSERT_TRUE (nq::test::xDisplayAvailable());

    ProgramHome program;
    nq::test::SpawnedProgram running ({ tolvane.getFullPathName() }, program.environment(), program.output);
    ASSERT_TRUE (running.started());

    const auto logs = program.home.getChildFile (".config/Tolvane/Logs");
    juce::File log;
    // Waits up to 300 x 50 ms = 15 s. A log counts only once it contains the language line, so the
    // signal below is not sent while the program is still on its way there.
    for (int i = 0; i < 300 && log == juce::File(); ++i)
    {
        juce::Thread::sleep (50);
        const auto found = logs.findChildFiles (juce::File::findFiles, false, "*.log");
        if (!found.isEmpty() && found[0].loadFileAsString().contains ("Sprache: "))
            log = found[0];
    }
    ASSERT_NE (log, juce::File()) << "no log with the language line";

    // The framework notes SIGINT from before the language line on and quits once the program runs.
    running.signal (SIGINT);
    // waitForExit gives an empty optional on a timeout, which differs from 0 too, so a program
    // that hangs fails here as well.
    EXPECT_EQ (running.waitForExit (20000), std::optional<int> (0));
    const auto text = log.loadFileAsString().trimEnd();
    EXPECT_TRUE (text.endsWith ("Beendet")) << text;
    const auto language =
        text.fromFirstOccurrenceOf ("Sprache: ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    // Either language is accepted, since the choice depends on the system the test runs on.
    EXPECT_TRUE (language.startsWith ("en (System ") || language.startsWith ("de (System ")) << language;
}

TEST (ApplicationModes, HelpPrintsTheUsageAndAStartWithoutDisplayOrHomeSaysSoAndEndsAtOnce)
{
    // DISPLAY: null keeps the test's own, empty unsets it, anything else names a display.
    // HOME: null keeps the private home, anything else is set as it stands (empty too).
    struct Case
    {
        juce::StringArray arguments;
        const char* display;
        const char* home;
        int status;
        juce::StringArray lines;
    };
    const juce::StringArray usage { "Aufruf: Tolvane [--help]", "Aufruf: --scan-plugins",
                                    "Aufruf: --bench-playback <Projekt.tracktionedit> [Sekunden] [Startsekunde]",
                                    "Aufruf: --bench-bake <Projekt.tracktionedit> [Spurname]" };
    const juce::String noDisplay (
        "Kein Display gefunden (DISPLAY ist nicht gesetzt): Tolvane braucht eine grafische Sitzung.");
    // A display number no server of this machine listens at.
    const char* absentDisplay = ":6543";
    const juce::String deadDisplay (
        "Kein Display gefunden (DISPLAY=:6543 antwortet nicht): Tolvane braucht eine grafische Sitzung.");
    // The sentence differs only in the reason in brackets, so the cases below name just that part.
    auto noHome = [] (const juce::String& reason)
    { return "Kein Home-Ordner nutzbar (" + reason + "): Tolvane legt dort seine Einstellungen und Plug-ins ab."; };
    const Case cases[] {
        { { "--help" }, nullptr, nullptr, 0, usage },
        { { "--help" }, "", nullptr, 0, usage },
        { {}, "", nullptr, 1, { noDisplay } },
        { { "Song.tracktionedit" }, "", nullptr, 1, { noDisplay } },
        // a headless mode needs no display: its usage line comes as before
        { { "--bench-bake" }, "", nullptr, 1, { "Aufruf: --bench-bake <Projekt.tracktionedit> [Spurname]" } },
        // a display that is named but not there: the same answer, no crash
        { {}, absentDisplay, nullptr, 1, { deadDisplay } },
        { { "Song.tracktionedit" }, absentDisplay, nullptr, 1, { deadDisplay } },
        // no usable home: nothing is written at the root, whatever the mode
        { {}, nullptr, "", 1, { noHome ("HOME ist leer") } },
        { {}, nullptr, "/", 1, { noHome ("HOME ist das Wurzelverzeichnis") } },
        { { "--scan-plugins" }, nullptr, "", 1, { noHome ("HOME ist leer") } },
        { { "--help" }, nullptr, "", 0, usage },
    };
    // Where the settings and plug-in folders would end up if an empty HOME or "/" were simply
    // joined with their relative paths.
    const juce::File atTheRoot[] { juce::File ("/.config/Tolvane"), juce::File ("/.vst3") };
    for (const auto& c : cases)
    {
        // A new home for each case, so that files left by one cannot be taken for the work of the
        // next.
        ProgramHome program;
        auto env = program.environment();
        juce::StringArray setEmpty;
        if (c.display != nullptr)
            env.set ("DISPLAY", c.display);
        // An empty HOME must be present in the child's environment with an empty value. An empty
        // value in env would unset the variable, as it does for DISPLAY, so the name goes into a
        // separate list.
        if (c.home != nullptr && *c.home == '\0')
            setEmpty.add ("HOME");
        else if (c.home != nullptr)
            env.set ("HOME", c.home);
        bool wasAtTheRoot[std::size (atTheRoot)] {};
        // Noted before the run: a folder that was already on the machine says nothing about this
        // program, and only those missing before are checked afterwards.
        for (size_t i = 0; i < std::size (atTheRoot); ++i)
            wasAtTheRoot[i] = atTheRoot[i].exists();

        juce::StringArray argv { tolvane.getFullPathName() };
        argv.addArray (c.arguments);
        nq::test::SpawnedProgram running (argv, env, program.output, setEmpty);
        ASSERT_TRUE (running.started());
        const auto label = c.arguments.joinIntoString (" ") + " (DISPLAY " +
                           (c.display != nullptr ? "\"" + juce::String (c.display) + "\"" : juce::String ("kept")) +
                           ", HOME " +
                           (c.home != nullptr ? "\"" + juce::String (c.home) + "\"" : juce::String ("kept")) + ")";
        EXPECT_EQ (running.waitForExit (60000), std::optional<int> (c.status)) << label;
        auto lines = juce::StringArray::fromLines (program.output.loadFileAsString().trimEnd());
        // Blank lines are dropped here, unlike in ProgramHome::run, so these cases compare the
        // text alone.
        lines.removeEmptyStrings();
        EXPECT_EQ (lines, c.lines) << label << "\n" << lines.joinIntoString ("\n");
        // The cases change HOME but not XDG_CONFIG_HOME, which still points into the private home,
        // so this is the place to look for traces of a start.
        const auto appData = program.home.getChildFile (".config/Tolvane");
        EXPECT_FALSE (appData.getChildFile ("Absturz").exists()) << label << ": no crash report";
        // The bake mode gets as far as its own usage line and is exempt from the check for logs.
        // In the other cases the program must end before it creates a log folder.
        if (c.arguments.isEmpty() || c.arguments[0] != "--bench-bake")
        {
            EXPECT_FALSE (appData.getChildFile ("Logs").exists()) << label << ": nothing started";
        }
        for (size_t i = 0; i < std::size (atTheRoot); ++i)
            if (!wasAtTheRoot[i])
            {
                EXPECT_FALSE (atTheRoot[i].exists()) << label << ": " << atTheRoot[i].getFullPathName();
            }
    }
}
