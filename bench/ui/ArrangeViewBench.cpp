// Prints how long the arrangement view takes on a project of 200 tracks with 10,000 clips at
// 1920 x 1080: building its rows after a structure change, refreshing them after a content
// change (clip views kept), one full paint at three zooms, the 30 Hz tick with 200 meters, a zoom
// step and a scroll step; then the paints of 100 waveform clips before and after their overviews
// have loaded. Runs under a display (xvfb-run); medians and worst of several runs.

#include "ArrangeViewProbe.h"
#include "nq/engine/EngineContext.h"
#include "nq/services/mixing/AutomationService.h"
#include "nq/services/clips/ClipService.h"
#include "nq/services/timeline/MarkerService.h"
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/mixing/MixerService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/timeline/SignatureService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/services/clips/WaveformService.h"
#include "nq/test/XDisplaySupport.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/ui/arrange/ArrangeView.h"
#include "nq/ui/lanes/TrackLane.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
// 200 tracks of 50 clips give the 10,000 clips of the large project.
constexpr int numTracks = 200;
constexpr int clipsPerTrack = 50;
constexpr int numWaveforms = 100;

using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// Posts a marker message and runs the loop until it arrives, by which time the messages queued
// before it have been handled. The flag may be captured by reference because the function does not
// return before the callback has run.
void deliverPending()
{
    bool delivered = false;
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });
    while (!delivered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

/** Median and worst of `runs` timings of the step, in milliseconds. */
void measure (const char* what, int runs, const std::function<void()>& step)
{
    // Each run is timed on its own, and state that a step changes carries over into the next run.
    // At least one run is required, since the median and the worst are read from the sorted list.
    // With 5 runs the median is the third value; with 20 it is the eleventh, the upper of the two
    // middle ones.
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

// Paints the component with its children into a new, cleared image, independent of the window's
// own repaints. Allocating the image is part of what the callers time.
juce::Image paintWhole (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

// Writes a mono 16-bit file and returns false if no writer could be made or the write failed. The
// index sets the tone: index 0 advances 0.002 radians per sample, about 15 Hz, and index 99 a
// hundred times that, about 1.5 kHz. The slower second sine makes the level swell and fade, so the
// waveform has a visible shape.
bool writeWav (const juce::File& file, double seconds, int index)
{
    constexpr double rate = 48000.0;
    const int length = (int)(seconds * rate);
    juce::AudioBuffer<float> buffer (1, length);
    for (int i = 0; i < length; ++i)
        buffer.setSample (0, i,
                          0.5f * std::sin ((float)i * 0.002f * (float)(index + 1)) * std::sin ((float)i * 0.0001f));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 16, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, length);
}

/** Every service the view takes, over one project. */
struct Services
{
    explicit Services (nq::services::ProjectService& project)
        : tracks (project), clips (project), midiClips (project), transport (project), timeline (project),
          waveforms (project), mixer (project), automation (project), signatures (project), markers (project)
    {
    }

    // The order has to match the members of ArrangeView::Services, since the braces fill them by
    // position.
    nq::ui::ArrangeView::Services forView()
    {
        return { tracks, clips, midiClips, transport, timeline, waveforms, mixer, automation, signatures, markers };
    }

    nq::services::TrackService tracks;
    nq::services::ClipService clips;
    nq::services::MidiClipService midiClips;
    nq::services::TransportService transport;
    nq::services::TimelineService timeline;
    nq::services::WaveformService waveforms;
    nq::services::MixerService mixer;
    nq::services::AutomationService automation;
    nq::services::SignatureService signatures;
    nq::services::MarkerService markers;
};

void largeProject (nq::services::ProjectService& project)
{
    Services services (project);
    auto& edit = *project.getEdit();
    edit.ensureNumberOfAudioTracks (numTracks);
    // Clip i runs from 4i to 4i + 3 seconds, which leaves a gap of one second. The last of the 50
    // ends at 199 s.
    for (auto* track : nq::te::getAudioTracks (edit))
        for (int i = 0; i < clipsPerTrack; ++i)
            track->insertMIDIClip ("C", { i * 4.0, i * 4.0 + 3.0 }, nullptr);
    // Handles the messages caused by the inserts now, so they are not counted in the build time
    // below.
    deliverPending();

    // The build time covers the constructor, the layout, opening the window and the messages these
    // steps post, up to the end of deliverPending().
    auto start = Clock::now();
    nq::ui::ArrangeView view (services.forView());
    view.setBounds (0, 0, 1920, 1080);
    view.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    view.setVisible (true);
    deliverPending();
    std::printf ("Ansicht mit %d Spuren und %d Clips aufgebaut: %.1f ms\n",
                 (int)nq::ui::ArrangeViewProbe (view).getTrackRows().size(), numTracks * clipsPerTrack,
                 millisecondsSince (start));

    auto tracks = services.tracks.getAudioTracks();
    // Shared by the two measurements below and raised in each run, so every colour and every name
    // differs from the one before and each run is a real change. The colours start at 0xff203041
    // and the names at "Spur 6".
    int step = 0;
    // A colour is structure (the rows are rebuilt), a name is content (the rows refresh).
    measure ("rebuildRows nach einer Strukturaenderung", 5,
             [&]
             {
                 tracks[0]->setColour (juce::Colour ((juce::uint32) (0xff203040 + ++step)));
                 // Delivered inside the step, so work that the change triggers through the message
                 // queue counts as well.
                 deliverPending();
             });
    measure ("Inhaltsaktualisierung (Clip-Ansichten bleiben)", 5,
             [&]
             {
                 tracks[0]->setName ("Spur " + juce::String (++step));
                 deliverPending();
             });

    // 1000 s shows all the clips at once, since the last ends at 199 s; 100 s shows half of them,
    // and 10 s shows the first three of each visible track.
    for (double end : { 1000.0, 100.0, 10.0 })
    {
        view.showTimeRange (0.0, end);
        // Read after showTimeRange(), so the label carries the scale that the view has really set.
        const auto label =
            juce::String::formatted ("Ganzes Bild 1920x1080 bei %.1f px/s", view.getTimeMapping().pixelsPerSecond);
        measure (label.toRawUTF8(), 5, [&] { (void)paintWhole (view); });
    }

    // The loop above leaves the view at 10 s, so the range is set again for the measurements that
    // follow.
    view.showTimeRange (0.0, 100.0);
    double position = 0.0;
    measure ("30-Hz-Takt mit 200 Pegelanzeigen", 200,
             [&]
             {
                 // One tick is 1/30 s, so 200 runs move the position to about 6.7 s, well inside
                 // the 100 s shown.
                 position += 1.0 / 30.0;
                 services.transport.setPositionSeconds (position);
                 // Calling the callback directly times the work of a tick without waiting for the
                 // timer.
                 view.timerCallback();
             });

    // Switches after each run, so the 20 steps are ten in and ten out and the zoom does not drift
    // towards one end.
    bool in = true;
    measure ("Zoomschritt", 20,
             [&]
             {
                 view.zoomStep (in);
                 in = !in;
             });

    juce::ScrollBar* bar = nullptr;
    // Looks through the view's direct children only and keeps the last scroll bar among them.
    for (auto* child : view.getChildren())
        if (auto* found = dynamic_cast<juce::ScrollBar*> (child))
            bar = found;
    double scrollStart = 0.0;
    measure ("Scrollschritt", 20,
             [&]
             {
                 scrollStart += 5.0;
                 // The synchronous notification makes the bar's listeners run inside the timed
                 // step; an asynchronous one would leave their work out of the measurement.
                 bar->setCurrentRangeStart (scrollStart, juce::sendNotificationSync);
             });

    view.removeFromDesktop();
}

void waveformProject (nq::services::ProjectService& project, const juce::File& folder)
{
    Services services (project);
    for (int i = 0; i < numWaveforms; ++i)
    {
        const auto file = folder.getChildFile ("wave" + juce::String (i) + ".wav");
        auto track = services.tracks.appendAudioTrack ("W" + juce::String (i), 1);
        // The order matters: the file has to be written before it is imported, and the track
        // result is checked before it is dereferenced. The first failure ends this function, and
        // run() then still closes the project and deletes the folder.
        if (!writeWav (file, 8.0, i) || !track || !services.clips.importAudioFile (**track, file, 0.0))
        {
            std::printf ("Wellenform-Projekt konnte nicht angelegt werden\n");
            return;
        }
    }
    deliverPending();

    nq::ui::ArrangeView view (services.forView());
    view.setBounds (0, 0, 1920, 1080);
    // Ten seconds show the 8 s clips in full, as they start at 0.
    view.showTimeRange (0.0, 10.0);
    const auto& rows = nq::ui::ArrangeViewProbe (view).getTrackRows();

    // Paints each row's lane as a whole. Painting the view would reach only the rows that fit into
    // its 1080 pixels, while this covers all of them.
    auto paintLanes = [&rows]
    {
        for (const auto& row : rows)
            (void)paintWhole (*row.lane);
    };

    auto start = Clock::now();
    paintLanes();
    std::printf ("Erster Paint von %d Wellenform-Clips (Uebersichten entstehen): %.1f ms\n", (int)rows.size(),
                 millisecondsSince (start));

    // Overviews of the same files, to know when the engine has loaded them.
    juce::Component probe;
    // Declared after the component passed to them, so the thumbnails are destroyed before it.
    std::vector<std::unique_ptr<nq::te::SmartThumbnail>> probes;
    for (int i = 0; i < numWaveforms; ++i)
        probes.push_back (
            services.waveforms.createThumbnail (folder.getChildFile ("wave" + juce::String (i) + ".wav"), probe));
    // Restarted after the thumbnails are made, so the loading time does not contain their
    // construction or the first paint.
    start = Clock::now();
    auto allLoaded = [&probes]
    {
        // A thumbnail that could not be created counts as not loaded, so the wait below then runs
        // to its limit.
        return std::all_of (probes.begin(), probes.end(),
                            [] (const auto& t) { return t != nullptr && t->isFullyLoaded(); });
    };
    // The message loop runs during the wait so that messages posted to this thread are handled.
    // After 120 s the wait ends anyway, and the line below then reports "nicht alle".
    while (!allLoaded() && millisecondsSince (start) < 120000.0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    std::printf ("Uebersichten geladen: %s nach %.0f ms\n", allLoaded() ? "alle" : "nicht alle",
                 millisecondsSince (start));

    // This first paint after loading is timed alone, because work done only once would vanish in
    // the median of the repeated paints that follow.
    start = Clock::now();
    paintLanes();
    std::printf ("Erster Paint nach dem Laden: %.1f ms\n", millisecondsSince (start));
    measure ("Spaetere Paints von 100 Wellenform-Clips", 10, paintLanes);
}

void run()
{
    nq::engine::EngineContext context ("Tolvane");
    nq::services::ProjectService project (context);
    // Picks a name that is not taken yet, so deleting the folder at the end removes only what this
    // run created.
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("nq-arrange-bench", "");
    folder.createDirectory();

    if (!project.createProject (folder, "Bench"))
    {
        std::printf ("Projekt konnte nicht angelegt werden\n");
        return;
    }

    largeProject (project);
    // The large project is closed before the next is created, so its tracks and clips do not weigh
    // on the waveform timings.
    project.closeProject();

    if (!project.createProject (folder, "Waves"))
    {
        std::printf ("Projekt konnte nicht angelegt werden\n");
        return;
    }

    waveformProject (project, folder);
    // Closed before the folder goes, since the project and its audio files lie inside it.
    project.closeProject();
    folder.deleteRecursively();
}
} // namespace

int main()
{
    // Comes before the initialiser below, so the display is prepared by the time JUCE starts its
    // GUI side.
    nq::test::prepareXDisplay();
    juce::ScopedJuceInitialiser_GUI juce;
    // The engine context and the project are locals of run(), so they are gone before the
    // initialiser shuts JUCE down at the end of main().
    run();
    return 0;
}
