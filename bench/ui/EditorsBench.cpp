// Prints how long the clip editors take on large clips: the note grid's paint of 1000 x 800 px of a
// 10,000-note clip at 8, 64 and 400 px a beat, a select-all transpose of those notes through the
// service, the reload and the reselection, the list editor's reload of those notes, the drum grid's
// and a controller lane's paints with 10,000 hits and events, and one 30 Hz key-editor tick with and
// without a clip.

#include "KeyEditorProbe.h"
#include "nq/engine/EngineContext.h"
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/midi/MidiControllerService.h"
#include "nq/services/midi/NotePreviewService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/timeline/SignatureService.h"
#include "nq/services/timeline/TimelineService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/ui/editors/ControllerLane.h"
#include "nq/ui/editors/DrumGrid.h"
#include "nq/ui/editors/KeyEditor.h"
#include "nq/ui/editors/ListEditor.h"

#include "nq/test/TemporaryHome.h"
#include "nq/test/XDisplaySupport.h"

#include <chrono>
#include <cstdio>

namespace
{
using Clock = std::chrono::steady_clock;

// The result keeps its fraction, since one editor tick can cost far less than a whole millisecond.
double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// Notes and controller events share this count. At a quarter beat each they fill 10,000 * 0.25 =
// 2,500 beats, the length the clip and the paint positions below rely on.
constexpr int noteCount = 10'000;

/** The services a key editor takes, over one project. */
struct Services
{
    // Every service works on the same project, so what one of them writes is what the others read.
    explicit Services (nq::services::ProjectService& p)
        : project (p), clips (p), controllers (p), preview (p), transport (p), timeline (p), signatures (p)
    {
    }

    nq::ui::KeyEditor::Services forEditor()
    {
        // The order follows the members of the editor's own Services struct. The last two entries
        // stay null here.
        return { clips, controllers, preview, transport, timeline, signatures, nullptr, nullptr };
    }

    // A reference, so the project has to outlive this struct. run() ends the struct's scope before
    // it closes the project.
    nq::services::ProjectService& project;
    nq::services::MidiClipService clips;
    nq::services::MidiControllerService controllers;
    nq::services::NotePreviewService preview;
    nq::services::TransportService transport;
    nq::services::TimelineService timeline;
    nq::services::SignatureService signatures;
};

/** 10,000 notes a sixteenth apart over four octaves, and 10,000 sustain events: 2,500 beats. */
juce::String makeLargeClip (Services& s)
{
    // Needs an open project, since the edit is dereferenced at once. run() gets here only after
    // createProject has succeeded.
    auto& edit = *s.project.getEdit();
    edit.ensureNumberOfAudioTracks (1);
    auto* track = nq::te::getAudioTracks (edit).getFirst();
    // At 120 BPM a second holds two beats, so the 1,250 seconds of the clip below are the 2,500
    // beats that the notes and events need. Another tempo would need another clip length.
    s.timeline.setTempoBpm (120.0);
    const auto clipId = *s.clips.createEmptyClip (*track, 0.0, 1250.0);

    std::vector<nq::services::EditableNote> notes;
    std::vector<std::pair<double, int>> events;
    for (int i = 0; i < noteCount; ++i)
    {
        // 7 and 48 share no factor, so the pitches visit all 48 values from 36 to 83 before they
        // repeat: 36, 43, 50 and so on, with i = 7 giving 37. A length of 0.2 beats ends before
        // the next start at 0.25, so notes never overlap.
        notes.push_back ({ 0, 36 + (i * 7) % 48, i * 0.25, 0.2, 40 + i % 80, {} });
        // Steps of 13 modulo 128 run through all values from 0 to 127 and make neighbours differ:
        // i = 9 gives 117, i = 10 gives 2.
        events.emplace_back (i * 0.25, (i * 13) % 128);
    }
    s.clips.addNotes (clipId, notes, "Bench");
    // The last event lies at beat 2,499.75, inside the range that is replaced.
    s.controllers.replaceControllerEvents (clipId, 64, 0.0, 2500.0, events);
    return clipId;
}

/** Pumps the message loop until the condition holds (or a minute has passed). */
template <typename Condition>
bool pumpUntil (Condition condition)
{
    // The limit keeps the bench from hanging when the awaited state never comes. The caller then
    // gets false and still prints its figure.
    const auto deadline = Clock::now() + std::chrono::minutes (1);
    while (!condition())
    {
        if (Clock::now() > deadline)
            return false;
        // Updates that arrive as messages are only delivered while the loop runs. The
        // one-millisecond slices also set how finely the caller can time the end.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return true;
}

/** Average milliseconds of painting the component's area at (x, y) into an image of the size. */
double averagePaint (juce::Component& component, juce::Rectangle<int> area, int repeats)
{
    // The image is allocated before the clock starts and reused, so the average holds painting
    // alone.
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i)
    {
        // A new context for each repeat, because the origin and clip set below would otherwise add
        // up from one paint to the next.
        juce::Graphics g (image);
        // Moves the area's corner to the image's corner: at 8 px a beat the note grid's pixel
        // (10000, 252) lands on (0, 0). This has to come before the clip, which is given in the
        // component's coordinates and would miss the image without the shift.
        g.setOrigin (-area.getPosition());
        g.reduceClipRegion (area);
        component.paintEntireComponent (g, false);
    }
    return millisecondsSince (start) / repeats;
}

void benchGrid (Services& s, const juce::String& clipId)
{
    nq::ui::KeyEditor editor (s.forEditor());
    editor.setSize (1400, 900);
    editor.setClip (clipId);
    auto& grid = nq::ui::KeyEditorProbe (editor).getGrid();

    for (const double ppb : { 8.0, 64.0, 400.0 })
    {
        grid.setPixelsPerBeat (ppb);
        // The middle of the clip, rows of notes 40 to 106.
        const juce::Rectangle<int> area ((int)(1250.0 * ppb), 12 * (127 - 106), 1000, 800);
        // Two paints whose result is dropped, so that one-time costs of a new zoom stay out of the
        // printed average.
        averagePaint (grid, area, 2);
        std::printf ("Notenraster malen, 1000 x 800 px, %d Noten, %3.0f px/Schlag: %8.3f ms\n", noteCount, ppb,
                     averagePaint (grid, area, 20));
    }

    grid.setPixelsPerBeat (64.0);
    grid.selectAll();
    // Read before the key press, as the wait below recognises the finished transpose by comparing
    // with this pitch.
    const auto firstPitch = grid.getEditing().getClip()->notes.front().pitch;
    // The selection is already made here. The time runs from the key press until the wait below
    // ends.
    const auto start = Clock::now();
    grid.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    // Both conditions are needed: the first note must be one semitone higher, which shows the
    // reloaded clip, and all 10,000 notes must be selected again. The clip is tested first because
    // it may be empty.
    const bool done = pumpUntil (
        [&]
        {
            const auto& clip = grid.getEditing().getClip();
            return clip && clip->notes.front().pitch == firstPitch + 1 &&
                   grid.getSelectedNotes().size() == (size_t)noteCount;
        });
    std::printf ("Alles wählen und transponieren, %d Noten, mit Neuladen und Wiederauswahl: %8.3f ms%s\n", noteCount,
                 millisecondsSince (start), done ? "" : " (nicht fertig geworden)");
}

void benchControllerLane (Services& s, const juce::String& clipId)
{
    nq::ui::ControllerLane lane (s.controllers);
    lane.setSize (1056, 72);
    lane.setClip (*s.clips.getClip (clipId));
    // Beat 1,250 at 64 px a beat is pixel 80,000, the middle of the clip. The lane applies this
    // offset itself, so the painted area below starts at 0.
    lane.setScrollX (1250 * 64);
    const juce::Rectangle<int> area (0, 0, 1056, 72);
    averagePaint (lane, area, 2);
    std::printf ("Controller-Spur malen, 1000 x 72 px, %d Ereignisse: %8.3f ms\n", noteCount,
                 averagePaint (lane, area, 50));
}

void benchListEditor (Services& s, const juce::String& clipId)
{
    nq::ui::ListEditor list (s.clips, s.timeline);
    list.setSize (600, 800);
    // Loads the notes once before the clock starts, so each timed reload is a repeat.
    list.setClip (clipId);
    constexpr int repeats = 10;
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i)
        list.reload();
    std::printf ("Listen-Editor neu laden, %d Noten: %8.3f ms\n", (int)list.getNotes().size(),
                 millisecondsSince (start) / repeats);
}

void benchDrumGrid (Services& s, const juce::String& clipId)
{
    const auto clip = *s.clips.getClip (clipId);
    std::vector<nq::ui::DrumRow> rows;
    // Gives 48 rows, one for each note from 36 to 83, with the 24 below note 60 in one group and
    // the rest in the other.
    for (int note = 36; note < 84; ++note)
        rows.push_back ({ note, "Drum " + juce::String (note), note < 60 ? "Kit" : "Percussion", true, {} });

    nq::ui::DrumGrid grid;
    grid.setRows (rows);
    grid.setLengthBeats (clip.lengthBeats);
    grid.setPixelsPerBeat (80.0);
    grid.setNotes (clip.notes);
    grid.updateSize();
    // Asks the grid for the position of the clip's middle, so this has to follow setPixelsPerBeat.
    const juce::Rectangle<int> area (grid.xForBeats (1250.0), 100, 1000, 800);
    averagePaint (grid, area, 2);
    std::printf ("Drum-Raster malen, 1000 x 800 px, %d Schläge: %8.3f ms\n", (int)clip.notes.size(),
                 averagePaint (grid, area, 20));
}

void benchTick (Services& s, const juce::String& clipId)
{
    nq::ui::KeyEditor editor (s.forEditor());
    editor.setSize (1400, 900);
    // The tick is called through the base class, where timerCallback is public.
    juce::Timer& timer = editor;
    constexpr int ticks = 1000;

    auto averageTick = [&]
    {
        double total = 0.0;
        for (int i = 0; i < ticks; ++i)
        {
            // Moved before the clock starts, so that the cost of setting the position is not
            // counted. 1,000 ticks cover about 33 seconds of the clip.
            s.transport.setPositionSeconds (i / 30.0); // a moving play head, as while playing
            const auto start = Clock::now();
            timer.timerCallback();
            total += millisecondsSince (start);
        }
        return total / ticks;
    };

    // Keeps the editor's own timer from adding ticks to those called by hand.
    editor.stopTimer();
    std::printf ("Key-Editor-Tick ohne Clip: %8.4f ms\n", averageTick());

    // The second figure needs the editor in a real window, so without a display it is left out and
    // the reason printed.
    if (!nq::test::hasXDisplay())
    {
        std::printf ("Key-Editor-Tick mit Clip: braucht eine Anzeige (xvfb-run)\n");
        return;
    }
    editor.setClip (clipId);
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);
    std::printf ("Key-Editor-Tick mit Clip (%d Noten, auf dem Bildschirm): %8.4f ms\n", noteCount, averageTick());
    editor.removeFromDesktop();
}

void run()
{
    nq::engine::EngineContext context ("Tolvane");
    nq::services::ProjectService project (context);
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("nq-editors-bench", "");
    folder.createDirectory();
    if (!project.createProject (folder, "Bench"))
    {
        std::printf ("Projekt konnte nicht angelegt werden\n");
        return;
    }
    {
        // This scope ends before closeProject, so no service or clip editor is left when the
        // project goes.
        Services services (project);
        const auto clipId = makeLargeClip (services);
        // Runs first and transposes the shared clip, so the benches after it get the notes one
        // semitone higher, from 37 to 84.
        benchGrid (services, clipId);
        benchListEditor (services, clipId);
        benchDrumGrid (services, clipId);
        benchControllerLane (services, clipId);
        benchTick (services, clipId);
    }
    project.closeProject();
    folder.deleteRecursively();
}
} // namespace

int main()
{
    nq::test::useTemporaryHome();
    nq::test::prepareXDisplay();
    // Has to live until run() returns, since the components and pumpUntil need the message
    // manager.
    juce::ScopedJuceInitialiser_GUI juce;
    run();
    return 0;
}
