// Prints the main window's costs: building it (time and memory), each of the seven menus for a
// project of 200 tracks with 100 templates, one paint of the transport bar, a snapshot of the whole
// window at 1920 x 1080 with 200 tracks, and how long the message thread stands still for Save as
// with 2 GB of audio, for opening the 200-track project, for importing a MIDI file of 100,000
// notes and for a diagnostic report over 100 MB of logs (the hang watchdog reports at 4 s).
// Runs under a display (xvfb-run); medians and worst of several runs.
#include "WindowServices.h"

#include "nq/bench/StallWatch.h"
#include "nq/engine/EngineContext.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/ui/dialogs/TaskProgressWindow.h"
#include "nq/test/TemporaryHome.h"
#include "nq/test/XDisplaySupport.h"
#include "nq/ui/window/ProjectWindow.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

void measure (const char* what, int runs, const std::function<void()>& step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = Clock::now();
        step();
        times.push_back (millisecondsSince (start));
    }
    std::sort (times.begin(), times.end());
    std::printf ("%s: Median %.3f ms, schlechtester %.3f ms (%d Laeufe)\n", what, times[times.size() / 2], times.back(),
                 runs);
}

long residentKilobytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stol (line.substr (6));
    return 0;
}

void writeSilence (const juce::File& file, double seconds)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 24, {}, 0));
    juce::AudioBuffer<float> block (2, 48000);
    block.clear();
    for (int s = 0; s < (int)seconds; ++s)
        writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
}

void run()
{
    auto& desktop = juce::Desktop::getInstance();
    juce::ignoreUnused (desktop);
    nq::engine::EngineContext context ("Tolvane");
    nq::services::ProjectService project (context);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto work = home.getChildFile ("bench");
    work.createDirectory();
    if (!project.createProject (work, "Bench"))
        return;
    nq::test::WindowServices services (context, project, work.getChildFile ("data"));

    {
        const auto before = residentKilobytes();
        const auto start = Clock::now();
        auto window = std::make_unique<nq::ui::ProjectWindow> ("Tolvane", services.ui());
        std::printf ("Fenster bauen: %.1f ms, %ld kB Speicher\n", millisecondsSince (start),
                     residentKilobytes() - before);
    }

    for (int i = 0; i < 200; ++i)
        (void)services.tracks.createAudioTrack ("Track " + juce::String (i + 1), 2);
    for (int i = 0; i < 100; ++i)
        (void)services.templates.saveAsTemplate ("Template " + juce::String (i + 1));

    nq::ui::ProjectWindow window ("Tolvane", services.ui());
    window.getStartCard().close();
    window.setSize (1920, 1080);
    auto* model = window.getContent().getMenuBar().getModel();
    const auto names = model->getMenuBarNames();
    for (int m = 0; m < names.size(); ++m)
        measure (("Menue " + names[m] + " (200 Spuren, 100 Vorlagen)").toRawUTF8(), 20,
                 [&] { juce::ignoreUnused (model->getMenuForIndex (m, names[m])); });

    auto& transportBar = window.getContent().getTransportBar();
    // The bar's tick is its own; what it costs the screen is one paint of the bar.
    juce::Image barImage (juce::Image::ARGB, transportBar.getWidth(), transportBar.getHeight(), true);
    measure ("Transportleiste zeichnen", 200,
             [&]
             {
                 juce::Graphics g (barImage);
                 transportBar.paintEntireComponent (g, false);
             });

    measure ("Fensterbild 1920 x 1080, 200 Spuren", 10,
             [&] { juce::ignoreUnused (window.createComponentSnapshot (window.getLocalBounds())); });

    // Save as with 2 GB of audio in the project folder (NQ_BENCH_SAVE_AS_MB sets another size),
    // through the progress window the program shows: the message thread's longest stall.
    const auto megabytes =
        juce::jmax (16, juce::SystemStats::getEnvironmentVariable ("NQ_BENCH_SAVE_AS_MB", "2048").getIntValue());
    const auto audio = project.getProjectFolder().getChildFile ("Audio");
    audio.createDirectory();
    for (int i = 0; i < megabytes / 64; ++i)
        writeSilence (audio.getChildFile ("Take " + juce::String (i) + ".wav"), 64 * 1024 * 1024 / (48000.0 * 6));
    {
        nq::ui::TaskProgressWindow presenter;
        context.setProgressPresenter (&presenter);
        nq::bench::StallWatch watch;
        const auto start = Clock::now();
        const auto saved = project.saveProjectAs (work, "Bench copy");
        const auto ms = millisecondsSince (start);
        context.setProgressPresenter (nullptr);
        std::printf (
            "Speichern unter mit %d MB Audio: %.1f s (%s), laengster Stillstand des Nachrichten-Threads %.0f ms, "
            "Haengerwaechter 4 s: %s\n",
            megabytes, ms / 1000.0, saved ? "ok" : "fehlgeschlagen", watch.longestMs(),
            watch.longestMs() < 4000.0 ? "unter" : "darueber");
    }
    // the copy is the open project now; neither needs its audio any more
    audio.deleteRecursively();
    project.getProjectFolder().getChildFile ("Audio").deleteRecursively();

    // Opening the project of 200 tracks, saved.
    (void)project.saveProject();
    {
        const auto file = project.getEditFile();
        project.closeProject();
        nq::bench::StallWatch watch;
        const auto start = Clock::now();
        const auto opened = project.openProject (file);
        std::printf ("Projekt mit 200 Spuren oeffnen: %.0f ms (%s), laengster Stillstand %.0f ms\n",
                     millisecondsSince (start), opened ? "ok" : "fehlgeschlagen", watch.longestMs());
    }

    // Importing a MIDI file of 100,000 notes onto a track.
    {
        juce::MidiMessageSequence notes;
        for (int i = 0; i < 100000; ++i)
        {
            notes.addEvent (juce::MidiMessage::noteOn (1, 36 + i % 60, (juce::uint8)100), i * 60.0);
            notes.addEvent (juce::MidiMessage::noteOff (1, 36 + i % 60), i * 60.0 + 50.0);
        }
        notes.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (notes);
        const auto file = work.getChildFile ("large.mid");
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            midi.writeTo (out);
        }
        auto* track = project.hasProject() ? nq::te::getAudioTracks (*project.getEdit()).getFirst() : nullptr;
        nq::bench::StallWatch watch;
        const auto start = Clock::now();
        const bool imported = track != nullptr && services.clips.importMidiFile (*track, file, 0.0, 0).has_value();
        std::printf ("MIDI-Datei mit 100000 Noten importieren: %.0f ms (%s), laengster Stillstand %.0f ms\n",
                     millisecondsSince (start), imported ? "ok" : "fehlgeschlagen", watch.longestMs());
    }

    // A diagnostic report over 100 MB of logs.
    const auto logs = services.diagnostics.getFolders().logs;
    logs.createDirectory();
    {
        juce::FileOutputStream out (logs.getChildFile ("Tolvane.log"));
        const juce::String line = "Protokollzeile mit etwas Text, damit die Datei waechst.\n";
        while (out.getPosition() < 100 * 1024 * 1024)
            out << line;
    }
    {
        const auto start = Clock::now();
        const auto written = services.diagnostics.exportReport (work.getChildFile ("report.zip"), "0.1.0");
        const auto ms = millisecondsSince (start);
        std::printf ("Diagnosebericht mit 100 MB Logs: %.0f ms (%s), Haengerwaechter 4 s: %s\n", ms,
                     written ? "ok" : "fehlgeschlagen", ms < 4000.0 ? "unter" : "darueber");
    }
    project.closeProject();
}
} // namespace

int main()
{
    nq::test::useTemporaryHome();
    nq::test::prepareXDisplay();
    juce::ScopedJuceInitialiser_GUI juce;
    if (!nq::test::hasXDisplay())
    {
        std::printf ("Braucht eine X-Anzeige (xvfb-run)\n");
        return 1;
    }
    run();
    return 0;
}
