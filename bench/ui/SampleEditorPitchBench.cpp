// Prints what the sample editor's Pitch mode costs on a sung line of three minutes: the analysis
// when the clip is shown, and a paint of the whole 1008 x 400 px editor with every note, the curve
// and the grid (median and worst of 20 paints), also zoomed 18 times in at the start.
#include "SampleEditorProbe.h"
#include "nq/engine/EngineContext.h"
#include "nq/services/clips/AudioEditService.h"
#include "nq/services/clips/ClipService.h"
#include "nq/services/clips/PreviewService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/services/clips/WaveformService.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/ui/editors/SampleEditor.h"

#include "nq/test/TemporaryHome.h"
#include "nq/test/XDisplaySupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
// Shared by the WAV header and the time arithmetic in writeLine, so the two cannot drift apart.
constexpr double rate = 48000.0;
// Keep this a whole number: writeLine produces one-second blocks and cuts off a fraction.
constexpr double seconds = 180.0;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

/** A line of notes 0.4 s long with 0.1 s gaps, wandering over an octave, with a little vibrato. */
void writeLine (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0));
    // 48,000 samples are one second at this rate, which is why the block number s can serve as the
    // start time in seconds below. A change of rate needs a change of this size.
    juce::AudioBuffer<float> block (1, 48000);
    // The phase is carried across notes, gaps and blocks. Restarting it or deriving it from the
    // time would make the wave jump whenever the frequency changes.
    double phase = 0.0;
    for (int s = 0; s < static_cast<int> (seconds); ++s)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const double t = s + i / rate;
            // Each note slot lasts 0.5 s. At t = 1.2 the index is 2 and inNote is 0.2, so the note
            // sounds; at t = 1.45 inNote is 0.45, which lies in the gap.
            const int index = static_cast<int> (t / 0.5);
            const double inNote = t - index * 0.5;
            // Steps of 5 modulo 12 reach all twelve semitones before they repeat: 55, 60, 65, 58
            // and so on, between 55 and 66. The sine adds a vibrato of 0.2 semitones either way,
            // 5.5 times a second.
            const double note =
                55.0 + (index * 5) % 12 + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 5.5 * t);
            // Converts a MIDI note number to hertz: 69 gives 440 and 57, an octave lower, gives
            // 220.
            const double hz = 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
            phase += 2.0 * juce::MathConstants<double>::pi * hz / rate;
            // Four harmonics with amplitudes 1, 1/2, 1/3 and 1/4 add up to at most about 2.08. The
            // factor 0.3 below brings that to 0.63, so the signal cannot clip.
            double sum = 0.0;
            for (int k = 1; k <= 4; ++k)
                sum += std::sin (k * phase) / k;
            block.setSample (0, i, inNote < 0.4 ? static_cast<float> (0.3 * sum) : 0.0f);
        }
        writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
    }
}

// Paints the editor 21 times into one reused image and keeps the last 20 times. Each call discards
// its own first paint, so the caches rebuilt after a zoom stay out of the figures too.
void measurePaints (const char* what, juce::Component& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    std::vector<double> times;
    for (int i = 0; i < 21; ++i)
    {
        const auto start = Clock::now();
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
        if (i > 0) // the first paint builds the caches
            times.push_back (millisecondsSince (start));
    }
    // Sorting puts the worst time at the back and makes the middle element the median; with 20
    // values that is index 10, the upper of the two middle ones.
    std::sort (times.begin(), times.end());
    std::printf ("%s: Median %.3f ms, schlechtester %.3f ms (20 Bilder)\n", what, times[times.size() / 2],
                 times.back());
}

void run()
{
    nq::engine::EngineContext context ("Tolvane");
    nq::services::ProjectService project (context);
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("nq-pitch-bench", "");
    folder.createDirectory();
    if (!project.createProject (folder, "Bench"))
    {
        std::printf ("Projekt konnte nicht angelegt werden\n");
        return;
    }
    {
        // The block destroys the editor and the services before the project is closed further
        // down.
        nq::services::ClipService clips (project);
        nq::services::TrackService tracks (project);
        nq::services::WaveformService waveforms (project);
        nq::services::AudioEditService audioEdit (project);
        nq::services::TimelineService timeline (project);
        nq::services::TransportService transport (project);
        nq::services::PreviewService preview (context);

        auto& edit = *project.getEdit();
        // Guarantees at least one audio track, so getFirst has one to return.
        edit.ensureNumberOfAudioTracks (1);
        auto* track = nq::te::getAudioTracks (edit).getFirst();
        const auto file = folder.getChildFile ("Line.wav");
        // writeLine's writer is destroyed when the function returns, so the file is complete
        // before it is imported.
        writeLine (file);
        const auto clipId = clips.importAudioFile (*track, file, 0.0);
        if (!clipId)
        {
            std::printf ("Aufnahme nicht importiert\n");
            return;
        }

        nq::ui::SampleEditor editor ({ clips, tracks, waveforms, audioEdit, timeline, transport, preview });
        editor.setSize (1008, 400);
        // The mode is set before the clip, so the pitch analysis falls inside the timed setClip
        // call.
        editor.setMode (nq::ui::SampleEditor::Mode::Pitch);
        const auto start = Clock::now();
        editor.setClip (track->itemID.toString(), *clipId);
        // The line has 180 / 0.5 = 360 notes, a number to hold the printed count against.
        std::printf ("Tonhoehenanalyse von 3 Minuten beim Zeigen: %.0f ms, %d Noten\n", millisecondsSince (start),
                     nq::ui::SampleEditorProbe (editor).pitch().getNumNotes());
        // The waveform behind the notes comes from a thumbnail made in the background.
        for (int i = 0; i < 100; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        // The message loop has run for about half a second by now (100 times 5 ms), so thumbnail
        // updates delivered in that time do not disturb the paints.
        measurePaints ("Tonhoehenansicht malen, 1008 x 400 px, 3 Minuten", editor);
        editor.zoom (18.0, 0.0);
        measurePaints ("Tonhoehenansicht malen, 1008 x 400 px, 18fach vergroessert", editor);
    }
    project.closeProject();
    folder.deleteRecursively();
}
} // namespace

int main()
{
    // Home folder and display are prepared before JUCE starts, because what it sets up from then
    // on relies on them.
    nq::test::useTemporaryHome();
    nq::test::prepareXDisplay();
    juce::ScopedJuceInitialiser_GUI juce;
    run();
    return 0;
}
