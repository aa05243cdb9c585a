/*
 * Drives the whole application in one process, on a real X display, through the calls its menus,
 * keys and buttons lead to. The first test plays a short session from start card to Quit and
 * compares what the window shows with what the services report. The second bakes a long track
 * while a worker thread measures how promptly the message thread still answers. Both run on the
 * message thread themselves, so posted work proceeds only while they let its loop run; hence the
 * short dispatch loops and waits between steps. Application::shutdown comes last, after the final
 * use of window and services.
 */
#include "AppWindows.h"
#include "nq/app/Application.h"
#include "nq/engine/EngineContext.h"
#include "nq/services/DiagnosticsService.h"
#include "nq/services/midi/MidiClipService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/ui/lanes/TrackLane.h"
#include "nq/test/JackDummyServer.h"
#include "nq/test/ScratchFolder.h"
#include "nq/test/Snapshots.h"
#include "nq/test/WaitUntil.h"
#include "nq/test/XDisplayAvailable.h"
#include "nq/ui/window/FileChooserSeam.h"
#include "nq/ui/window/ProjectWindow.h"
#include "nq/ui/window/UndoHistoryPanel.h"

#include "../ui/ArrangeViewProbe.h"

#include <gtest/gtest.h>

#include <chrono>

#include <mutex>

#include <condition_variable>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using nq::test::alertTitled;
using nq::test::findProjectWindow;
using nq::test::pump;

// Writes the file that the session imports. When the function returns, the writer has been
// destroyed, which completes the WAV header and closes the stream, so the file can be read at
// once.
void writeTone (const juce::File& file)
{
    // 4 s of 440 Hz, stereo, 48 kHz.
    juce::AudioBuffer<float> buffer (2, 4 * 48000);
    // The sine peaks at 0.5, half of full scale, so nothing clips in the 24-bit file. Both
    // channels carry the same signal.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, 0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / 48000.0));
    juce::WavAudioFormat wav;
    // The writer takes over the stream created here and deletes it with itself.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

/** The id of the first item with the text in a menu and its sub-menus; 0 when none. */
int findItem (const juce::PopupMenu& menu, const juce::String& text)
{
    // Depth first: an item's sub-menu is searched before the item after it, so with equal texts
    // the one higher up wins.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // A menu text can carry its shortcut after a tab; cutting there lets callers look for the
        // plain words.
        if (item.text.upToFirstOccurrenceOf ("\t", false, false) == text)
            return item.itemID;
        if (item.subMenu != nullptr)
            if (const int id = findItem (*item.subMenu, text); id != 0)
                return id;
    }
    return 0;
}
} // namespace

/** A user's first minutes: the program started as it always starts, on JACK's dummy backend. */
TEST (MainWindowSession, StartCardNewProjectTracksImportPlayAndTheHistory)
{
    ASSERT_TRUE (nq::test::xDisplayAvailable());
    nq::test::JackDummyServer server (4, 4, 256, false, 48000);
    ASSERT_TRUE (server.isRunning()) << "jackd (Debian jackd2) did not start";
    nq::test::ScratchFolder folder;

    // Created after the server and the scratch folder, so it is destroyed before them, also when
    // an ASSERT leaves the test early.
    auto app = std::make_unique<nq::app::Application>();
    app->initialise ({});
    auto* window = findProjectWindow();
    ASSERT_NE (window, nullptr);
    auto& content = window->getContent();
    auto& services = content.getServices();
    auto& devices = services.engineContext.getDeviceManager();
    ASSERT_EQ (server.openIn (services.engineContext.getAudioDeviceManager()), juce::String());
    devices.rescanWaveDeviceList();

    // The start card covers the window until a click closes it.
    ASSERT_TRUE (window->getStartCard().isOpen());
    // The click is a hand-made event given straight to the card, two pixels from its corner, so
    // the real pointer plays no part. The card need not be closed when the call returns, hence the
    // wait.
    window->getStartCard().mouseDown (
        juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 2.0f, 2.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                          0.0f, &window->getStartCard(), &window->getStartCard(), juce::Time::getCurrentTime(),
                          { 2.0f, 2.0f }, juce::Time::getCurrentTime(), 1, false));
    ASSERT_TRUE (nq::test::waitUntil ([&] { return !window->getStartCard().isOpen(); }));

    auto* model = content.getMenuBar().getModel();
    ASSERT_NE (model, nullptr);
    // Picks a menu entry as the menu bar would, without opening a menu. The menu is built anew for
    // each call, so the id fits the present state of the program. The 20 ms of message loop
    // afterwards let work run that the command has posted.
    auto choose = [&] (int menuIndex, const juce::String& text)
    {
        const auto menu = model->getMenuForIndex (menuIndex, model->getMenuBarNames()[menuIndex]);
        const int id = findItem (menu, text);
        ASSERT_NE (id, 0) << text;
        model->menuItemSelected (id, menuIndex);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    };

    const auto songFile = folder.get().getChildFile ("Session.tracktionedit");
    const auto wav = folder.get().getChildFile ("Tone.wav");
    writeTone (wav);
    {
        // Answers file choosers while this block lasts, so no dialog waits for a person. A request
        // titled "New project..." gets the song file, another one the tone; the commands that open
        // choosers must therefore stay inside the block.
        nq::ui::ScopedFileChooserHandler files (
            [&] (const nq::ui::FileChooserRequest& request, nq::ui::FileChooserReply reply)
            { reply ({ request.title.startsWith ("New project") ? songFile : wav }); });
        choose (0, TRANS ("New empty project..."));
        ASSERT_TRUE (services.projectService.hasProject());
        EXPECT_EQ (services.projectService.getProjectName(), "Session");
        choose (2, TRANS ("Audio track stereo"));
        choose (2, TRANS ("Audio track stereo"));
        const auto instruments = services.pluginService.getAvailableInstruments();
        // Without an instrument the id 1000 chosen below would stand for no entry.
        ASSERT_FALSE (instruments.isEmpty());
        model->menuItemSelected (1000, 2); // the first instrument of the Track menu
        choose (0, TRANS ("Import audio or MIDI file..."));
    }
    // Four steps are due: two audio tracks, one instrument track and the import. The import may
    // end after its menu command has returned, so the test waits for the count instead of reading
    // it once.
    ASSERT_TRUE (nq::test::waitUntil ([&] { return services.projectService.getUndoHistory().undoSteps.size() >= 4; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    auto& transport = services.transportService;
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    const juce::KeyPress space (juce::KeyPress::spaceKey, 0, ' ');
    // The key enters at the window's peer, where the system delivers real keys, so focus and key
    // routing are tested along with the transport.
    peer->handleKeyPress (space);
    ASSERT_TRUE (transport.isPlaying());
    pump (2000.0);
    peer->handleKeyPress (space);
    EXPECT_FALSE (transport.isPlaying());
    // Read after the stop, when the position stands still and can be compared with the label.
    const auto stoppedAt = transport.getPositionSeconds();
    EXPECT_GT (stoppedAt, 0.0); // it played
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100); // a tick of the transport bar

    // "0:02.013": minutes, seconds and milliseconds, where the transport stopped.
    const auto shown = content.getTransportBar().timeLabel.getText();
    // Turns the label back into seconds: "0:02.013" gives 0 * 60 + 2.013 = 2.013. The label ends
    // at milliseconds, so the comparison allows one millisecond for the digits it drops.
    const double seconds = shown.upToFirstOccurrenceOf (":", false, false).getDoubleValue() * 60.0 +
                           shown.fromFirstOccurrenceOf (":", false, false).getDoubleValue();
    EXPECT_NEAR (seconds, stoppedAt, 0.001) << shown;

    // A panel of the test's own on the same service; it shows the same history as one opened from
    // the window would.
    nq::ui::UndoHistoryPanel history (services.projectService);
    juce::StringArray rows;
    // Rows are read from 1 up to the current one. Each text starts with its number, so "1. Add
    // track" is kept as "Add track"; a text without ". " would become empty and fail below.
    for (int row = 1; row <= history.getCurrentRow(); ++row)
        rows.add (history.getRowText (row).fromFirstOccurrenceOf (". ", false, false));
    ASSERT_GE (rows.size(), 4) << rows.joinIntoString ("|");
    EXPECT_EQ (rows[0], "Add track");
    EXPECT_EQ (rows[1], "Add track");
    // The last row is checked by its distance from the end, since the steps between it and the two
    // tracks are merely counted.
    EXPECT_EQ (rows.getReference (rows.size() - 1), "Import audio file") << rows.joinIntoString ("|");

    // The window as the user sees it, kept for a person to look at.
    content.getArrangeView().zoomToProject();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    const auto snapshot = window->createComponentSnapshot (window->getLocalBounds());
    EXPECT_EQ (snapshot.getWidth(), window->getWidth());
    EXPECT_EQ (snapshot.getHeight(), window->getHeight());
    // The clip lies on the first track's lane, from 0 s: its body carries the track's colour.
    auto& firstRow = nq::ui::ArrangeViewProbe (content.getArrangeView()).getTrackRows().front();
    const auto trackColour = services.trackService.getTrackInfo (*firstRow.track).colour;
    // The lane's bounds are converted to window coordinates because the snapshot covers the whole
    // window, one image pixel to one unit.
    const auto lane = window->getLocalArea (firstRow.lane.get(), firstRow.lane->getLocalBounds());
    // The point lies 200 pixels into the lane at half its height, so it meets the clip only after
    // zoomToProject has spread the project over the view.
    const auto pixel = snapshot.getPixelAt (lane.getX() + 200, lane.getCentreY());
    // Hue alone is compared, which leaves the clip free to be lighter or darker than its track.
    // Hue runs from 0 to 1, so 0.05 is 18 degrees of the colour circle.
    EXPECT_LT (std::abs (pixel.getHue() - trackColour.getHue()), 0.05f)
        << pixel.toDisplayString (false) << " " << trackColour.toDisplayString (false);
    ASSERT_TRUE (nq::test::saveSnapshot (snapshot, "main-window"));

    // The close button and Quit both ask first; Cancel keeps the program and the project.
    ASSERT_TRUE (services.projectService.isModified());
    window->closeButtonPressed();
    ASSERT_TRUE (nq::test::waitUntil ([] { return alertTitled ("Unsaved changes") != nullptr; }));
    alertTitled ("Unsaved changes")->triggerButtonClick (TRANS ("Cancel"));
    // The button click is posted, not carried out at once; without this loop the checks would run
    // before Cancel has taken effect.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // Comparing the pointer shows that the very same window is still there, not a new one in its
    // place.
    EXPECT_EQ (findProjectWindow(), window);
    EXPECT_TRUE (services.projectService.hasProject());

    choose (0, TRANS ("Quit"));
    ASSERT_TRUE (nq::test::waitUntil ([] { return alertTitled ("Unsaved changes") != nullptr; }));
    alertTitled ("Unsaved changes")->triggerButtonClick (TRANS ("Cancel"));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (findProjectWindow(), window);
    EXPECT_TRUE (services.projectService.hasProject());

    // The audio device is let go while the JACK server still runs; the server ends later, when the
    // test's locals are destroyed.
    services.engineContext.getDeviceManager().closeDevices();
    app->shutdown();
}

/** A bake that renders for seconds runs under the progress window, whose loop keeps the message
    thread answering: posted callbacks run promptly and the hang watchdog stays quiet. */
TEST (MainWindowSession, ALongBakeKeepsTheMessageThreadAnswering)
{
    // No JACK server here: the test bakes and never plays.
    ASSERT_TRUE (nq::test::xDisplayAvailable());
    nq::test::ScratchFolder folder;
    auto app = std::make_unique<nq::app::Application>();
    app->initialise ({});
    auto* window = findProjectWindow();
    ASSERT_NE (window, nullptr);
    window->getStartCard().close();
    auto& content = window->getContent();
    auto& services = content.getServices();
    ASSERT_TRUE (services.projectService.createProject (folder.get(), "Bake"));

    // The instrument is looked up by name, so the load does not depend on which one the list
    // happens to start with.
    juce::String synth;
    for (const auto& entry : services.pluginService.getAvailableInstruments())
        if (entry.name == "NQ Synth")
            synth = entry.identifier;
    ASSERT_TRUE (synth.isNotEmpty());
    auto track = services.trackService.createInstrumentTrack ("Long", synth);
    ASSERT_TRUE (track);
    // Twenty minutes of chords: seconds of rendering.
    auto clip = services.midiClipService.createEmptyClip (**track, 0.0, 1200.0);
    ASSERT_TRUE (clip);
    std::vector<nq::services::EditableNote> notes;
    // One chord of four notes on every second beat: 1200 chords, 4800 notes. At 120 beats a minute
    // the 2400 beats last exactly the clip's 1200 s.
    for (int beat = 0; beat < 2400; beat += 2)
        for (int pitch : { 48, 55, 60, 64 })
            notes.push_back ({ 0, pitch, (double)beat, 1.5, 100, {} });
    ASSERT_TRUE (services.midiClipService.addNotes (*clip, notes, "Notes"));

    // A worker posts a callback every 50 ms and notes how long each took to run.
    std::mutex pacing;
    // Lets the end of the bake wake the worker at once, so that joining it does not have to sit
    // out the pause.
    std::condition_variable stopped;
    bool running = true; // guarded by pacing
    std::atomic<double> worstDelay { 0.0 };
    std::atomic<int> delivered { 0 };
    std::thread poster (
        [&]
        {
            // The lock is held except during wait_for, which releases it; that is when the test
            // can change `running`.
            std::unique_lock lock (pacing);
            while (running)
            {
                const auto posted = juce::Time::getMillisecondCounterHiRes();
                // `posted` is captured by value because it belongs to one round of the loop. The
                // rest is captured by reference, so the callbacks have to run before the test's
                // locals go.
                juce::MessageManager::callAsync (
                    [&, posted]
                    {
                        const auto delay = juce::Time::getMillisecondCounterHiRes() - posted;
                        // Callbacks run one after another on the message thread, so comparing
                        // first and storing afterwards cannot lose a larger value.
                        if (delay > worstDelay)
                            worstDelay = delay;
                        ++delivered;
                    });
                // the next post in 50 ms, or at once when the bake has ended
                stopped.wait_for (lock, std::chrono::milliseconds (50), [&] { return !running; });
            }
        });

    const auto started = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (content.getInspector().onBake != nullptr);
    // The call returns when the bake is over, which is why its duration can be taken around it. In
    // the meantime callbacks arrive only if the bake itself keeps a message loop going.
    content.getInspector().onBake (*track, nq::ui::BakeAction::bakeTrack, -1);
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    {
        const std::scoped_lock lock (pacing);
        // Changed under the lock, so the worker cannot test the old value and then miss the
        // notification.
        running = false;
    }
    stopped.notify_one();
    poster.join();
    // Runs callbacks still queued after the join, while the counters they refer to exist; their
    // delays count as well.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_TRUE (services.trackService.getTrackInfo (**track).baked) << "the bake went through";
    // Guards the timing checks: a bake that failed early would leave the message thread free and
    // prove nothing.
    EXPECT_GT (took, 1000.0) << "a bake long enough to show the point";
    // At one post in 50 ms, a bake of one second allows for about 20 callbacks; more than 10 shows
    // that they ran during it and not just at the end.
    EXPECT_GT (delivered.load(), 10);
    EXPECT_LT (worstDelay.load(), 250.0);
    const auto hangs = services.diagnosticsService.getFolders().hangs;
    // Any file in that folder counts, whatever its name.
    EXPECT_TRUE (hangs.findChildFiles (juce::File::findFiles, false).isEmpty()) << "no hang report";
    app->shutdown();
}
