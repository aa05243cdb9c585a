/*
 * Runs the key editor against a real-time audio device to check what needs a running engine: where
 * the play head is drawn, and which notes a press on the keys sounds. An instrument on the clip's
 * track writes each note it hears to a shared log, and the tests compare that log with the mouse
 * gestures. Sound and screen both follow a gesture with a delay, so the tests wait for a condition
 * before they compare. Silence cannot be waited for, so it is proved by a later note that must
 * come first in the log.
 */
#include "JackServicesTest.h"
#include "KeyEditorTestSupport.h"
#include "LoggingInstrument.h"
#include "MapsTestSupport.h"
#include "MouseGestures.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/test/WaitUntil.h"

namespace
{
namespace theme = nq::plugins::ui::theme;
using nq::test::LoggingInstrument;
using nq::test::waitUntil;

/** A key editor on screen over a real-time JACK device, its clip's track playing into an
    instrument that logs every note it hears. */
class KeyEditorJackTest : public nq::test::KeyEditorServices<nq::test::JackServicesTest>
{
protected:
    void SetUp() override
    {
        KeyEditorServices::SetUp();
        // A fatal failure in the base set-up only returns from that function; without this check
        // the code below would use services that were never made.
        if (HasFatalFailure())
            return;
        LoggingInstrument::addTo (edit(), *keysTrack, "Keys");
        auto& engineTransport = edit().getTransport();
        engineTransport.ensureContextAllocated();
        // The instrument was added to the track just now, so the playback plan is built again to
        // include it.
        engineTransport.getCurrentPlaybackContext()->rebuildNow();
        // The new plan reaches the audio thread with a later block; notes sent before it would be lost.
        auto& devices = context->getDeviceManager();
        const auto streamed = devices.getSamplesStreamed();
        ASSERT_TRUE (waitUntil ([&] { return devices.getSamplesStreamed() > streamed + 4 * 256; }));
        makeEditor();
        window = std::make_unique<nq::test::MapsWindow> (*editor);
        clearLog();
    }

    void TearDown() override
    {
        // The window was given the editor by reference, so it closes first.
        window.reset();
        editor.reset();
        // The edit is reached through the open project, so there is no context to free without
        // one.
        if (projectService->hasProject())
            edit().getTransport().freePlaybackContext();
        KeyEditorServices::TearDown();
    }

    static void clearLog()
    {
        const std::scoped_lock lock (LoggingInstrument::logLock);
        LoggingInstrument::log.clear();
    }
    static std::vector<juce::String> logged()
    {
        // The log is shared with the instrument, which writes while the device runs. A copy made
        // under the lock lets callers search and compare without holding it.
        const std::scoped_lock lock (LoggingInstrument::logLock);
        return LoggingInstrument::log;
    }
    static bool hasLogged (const juce::String& line)
    {
        const auto lines = logged();
        return std::find (lines.begin(), lines.end(), line) != lines.end();
    }

    /** The middle of a key's row, in the keys' own coordinates. */
    static juce::Point<int> keyOf (int note) { return { 20, 12 * (127 - note) + 6 }; }

    std::unique_ptr<nq::test::MapsWindow> window;
};

TEST_F (KeyEditorJackTest, TheGridShowsThePlayHeadOnlyInsideTheClipAndTheRulerAlways)
{
    // Two beats pass in a second here, so the clip covers 4.0 s to 6.0 s.
    const auto later = newClip (*keysTrack, 4.0); // beats 8 to 12
    editor->setClip (later);
    auto& grid = probe().getGrid();
    const auto ppb = grid.getPixelsPerBeat();

    /** Where the grid draws its play head on an empty row, -1 for nowhere. */
    auto playheadColumn = [&]
    {
        const auto image = nq::test::paintComponent (grid);
        // Row y 700 belongs to key 69, as 700 / 12 is 58 and 127 - 58 is 69; the clip has no note
        // there to hide the line.
        for (int x = 0; x < image.getWidth(); ++x)
            if (nq::test::nearlySame (image.getPixelAt (x, 700), theme::accent))
                return x;
        return -1;
    };

    struct Case
    {
        double seconds;
        int column;
    };
    // At 5.0 s the play head is at beat 10, two beats into the clip. Both ends of the clip still
    // show it, at 4.0 s and 6.0 s, and half a second outside does not.
    const Case cases[] = { { 3.5, -1 }, { 4.0, 0 }, { 5.0, (int)(2 * ppb) }, { 6.0, (int)(4 * ppb) },
                           { 6.5, -1 }, { 0.0, -1 } };
    for (const auto& c : cases)
    {
        transport->setPositionSeconds (c.seconds);
        // The first tolerance says the ruler has caught up with the transport, the second that the
        // transport is at this case's time. Without the wait the grid could still show the case
        // before.
        ASSERT_TRUE (waitUntil (
            [&]
            {
                const auto shown = probe().getRuler().getPlayheadSeconds();
                return shown && std::abs (*shown - transport->getPositionSeconds()) < 1e-9 &&
                       std::abs (*shown - c.seconds) < 1e-6;
            }))
            << "the ruler always has the position, " << c.seconds;
        EXPECT_EQ (playheadColumn(), c.column) << c.seconds;
    }
}

TEST_F (KeyEditorJackTest, AKeyDragSoundsOneNoteAtATimeAndNothingSoundsWithAuditionOff)
{
    editor->setClip (clipId);
    nq::test::PeerMouse keys (probe().getKeys());
    keys.press (keyOf (60));
    // Key 60's middle is y 12 * 67 + 6 = 810, and 813 is still in its row, so this drag must not
    // sound the key a second time.
    keys.dragTo (keyOf (60) + juce::Point<int> (0, 3));
    keys.dragTo (keyOf (61));
    keys.dragTo (keyOf (63));
    keys.release (keyOf (63));
    const std::vector<juce::String> expected { "Keys on 60 100 ch1", "Keys off 60 0 ch1",  "Keys on 61 100 ch1",
                                               "Keys off 61 0 ch1",  "Keys on 63 100 ch1", "Keys off 63 0 ch1" };
    ASSERT_TRUE (waitUntil ([&] { return logged().size() >= expected.size(); }));
    EXPECT_EQ (logged(), expected);

    // Switching audition off while a note sounds stops it.
    editor->previewNote (65, 100);
    ASSERT_TRUE (waitUntil ([&] { return hasLogged ("Keys on 65 100 ch1"); }));
    nq::test::PeerMouse (probe().getAuditionButton()).click ({ 5, 5 });
    ASSERT_FALSE (probe().getAuditionButton().getToggleState());
    ASSERT_TRUE (waitUntil ([&] { return hasLogged ("Keys off 65 0 ch1"); }));
    keys.release (keyOf (65));
    // From here the log must stay empty until the marker note, as the last check reads its first
    // line.
    clearLog();

    keys.press (keyOf (67));
    keys.dragTo (keyOf (69));
    keys.release (keyOf (69));
    // Carries the height of key 71 over into the grid's coordinates, then moves 100 px right into
    // the note area.
    const auto placeAt = probe().getGrid().getLocalPoint (&probe().getKeys(), keyOf (71)) + juce::Point<int> (100, 0);
    nq::test::PeerMouse (probe().getGrid()).click (placeAt);
    nq::test::deliverPendingMessages();
    EXPECT_EQ (snapshot().notes.size(), 1u) << "the note is placed, silently";

    // A marker note after audition comes back: everything before it would have been logged first.
    nq::test::PeerMouse (probe().getAuditionButton()).click ({ 5, 5 });
    keys.press (keyOf (72));
    ASSERT_TRUE (waitUntil ([&] { return hasLogged ("Keys on 72 100 ch1"); }));
    keys.release (keyOf (72));
    EXPECT_EQ (logged().front(), "Keys on 72 100 ch1") << "nothing sounded with audition off";
}
} // namespace
