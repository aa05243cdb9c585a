/*
 * Runs the drum editor against a live JACK device to check what is heard and where the play head
 * appears. Clicks on the grid or on a row's name send previews to an instrument that logs them on
 * the audio side, so the tests poll its log instead of reading it once. Setup must get the
 * playback plan running before any click, and teardown releases things in the reverse order of
 * their use.
 */
#include "JackServicesTest.h"
#include "LoggingInstrument.h"

#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/ui/editors/DrumEditor.h"

#include "DrumEditorServices.h"
#include "MapsTestSupport.h"

#include "nq/test/WaitUntil.h"

#include <algorithm>

namespace
{
using nq::test::LoggingInstrument;

/** A drum editor in a window of its own on a General MIDI track whose instrument logs what it
    plays, on a running JACK dummy device; the clip "Beat" runs from 1 s to 3 s (beats 2 to 6). */
class DrumEditorJackTest : public nq::test::JackServicesTest
{
protected:
    void SetUp() override
    {
        nq::test::JackServicesTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked before its services are used.
        if (HasFatalFailure())
            return;
        services = std::make_unique<nq::test::DrumEditorServices> (*context, *projectService, folder / "DrumMaps");
        // At 120 bpm a second is two beats, so the clip created below, 2 s long, holds 4 beats.
        services->timeline.setTempoBpm (120.0);
        auto& track = addTrack ("Kit");
        LoggingInstrument::addTo (edit(), track, "Kit");
        ASSERT_TRUE (services->drumMaps.setMapForTrack (track, "gm"));
        auto id = services->midiClips.createEmptyClip (track, 1.0, 2.0);
        ASSERT_TRUE (id) << nq::test::messageOf (id);
        clipId = *id;
        ASSERT_TRUE (services->midiClips.addNote (clipId, 38, 1.0, 0.25, 100));
        edit().getTransport().ensureContextAllocated();
        edit().getTransport().getCurrentPlaybackContext()->rebuildNow();
        // The new plan reaches the audio thread with a later block; a preview sent before it is lost.
        auto& devices = context->getDeviceManager();
        // Waiting for more than 4 * 256 = 1024 further samples lets several blocks pass after the
        // rebuild.
        const auto streamed = devices.getSamplesStreamed();
        ASSERT_TRUE (nq::test::waitUntil ([&] { return devices.getSamplesStreamed() > streamed + 4 * 256; }));
        {
            // The audio thread may be writing to the log, so it is cleared under the same lock
            // that guards reading.
            const std::scoped_lock lock (LoggingInstrument::logLock);
            LoggingInstrument::log.clear();
        }

        editor = std::make_unique<nq::ui::DrumEditor> (services->forEditor());
        editor->setSize (800, 300);
        // The clip uses just note 38; the tests click on other notes, which need rows too.
        editor->setShowUsedOnly (false);
        editor->setClip (clipId);
    }

    void TearDown() override
    {
        // The window was built on the editor and the editor on the services, so they go in that
        // order. The null checks matter because TearDown also runs when SetUp stopped early.
        window.reset();
        editor.reset();
        if (services != nullptr)
            services->notePreview.stopAll();
        if (projectService != nullptr && projectService->hasProject())
            edit().getTransport().freePlaybackContext();
        services.reset();
        nq::test::JackServicesTest::TearDown();
    }

    static std::vector<juce::String> played()
    {
        // Returns a copy, so callers can go through the lines without holding up the audio thread.
        const std::scoped_lock lock (LoggingInstrument::logLock);
        return LoggingInstrument::log;
    }

    // The whole line must match, including note, velocity and channel, so a hit at another
    // velocity does not count.
    static bool hasPlayed (const juce::String& line)
    {
        const auto lines = played();
        return std::find (lines.begin(), lines.end(), line) != lines.end();
    }

    // Gives -1 for a note without a row. A click would then land at y = -22 + 11 = -11, above the
    // first row, which is why the tests assert the row first.
    int rowOf (int note) const
    {
        const auto& rows = editor->getRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].note == note)
                return (int)i;
        return -1;
    }

    /** A click on the grid's empty place, or on a name, of the note's row. */
    void clickGrid (int note, double beats)
    {
        nq::test::DrumGridPress (editor->getGrid(), { editor->getGrid().xForBeats (beats), rowOf (note) * 22 + 11 })
            .release();
    }
    void clickName (int note)
    {
        // Rows are 22 px high, and adding 11 aims at the middle; row 2 is clicked at y 55.
        nq::test::DrumGridPress (editor->getNames(), { 40, rowOf (note) * 22 + 11 }).release();
    }

    // Members are destroyed in reverse order of declaration, so the editor goes before the
    // services even without TearDown.
    std::unique_ptr<nq::test::DrumEditorServices> services;
    std::unique_ptr<nq::ui::DrumEditor> editor;
    std::unique_ptr<nq::test::MapsWindow> window;
    juce::String clipId;
};

TEST_F (DrumEditorJackTest, GridAndNameClicksSoundTheRowsInstrumentOnlyWithAuditionOn)
{
    ASSERT_GE (rowOf (36), 0);
    ASSERT_GE (rowOf (42), 0);
    // The item's id is the velocity itself, and the log lines below therefore expect 80.
    editor->getVelocityBox().setSelectedId (80, juce::sendNotificationSync);

    clickGrid (36, 2.0);
    ASSERT_TRUE (nq::test::waitUntil ([] { return hasPlayed ("Kit on 36 80 ch1"); }));
    clickName (42);
    ASSERT_TRUE (nq::test::waitUntil ([] { return hasPlayed ("Kit on 42 80 ch1"); }));

    // Silence cannot be waited for, so two clicks are made with audition off and then one with it
    // on, whose sound marks the end of the wait.
    editor->getAuditionButton().setToggleState (false, juce::sendNotificationSync);
    clickGrid (49, 3.0);
    clickName (51);
    editor->getAuditionButton().setToggleState (true, juce::sendNotificationSync);
    clickName (46);
    // The previews take one path in order, so once the last has sounded the silent ones would have.
    ASSERT_TRUE (nq::test::waitUntil ([] { return hasPlayed ("Kit on 46 80 ch1"); }));
    EXPECT_FALSE (hasPlayed ("Kit on 49 80 ch1"));
    EXPECT_FALSE (hasPlayed ("Kit on 51 80 ch1"));
    for (const auto& line : played())
        EXPECT_FALSE (line.contains (" off ")) << "the drum editor sends no note-off of its own: " << line;

    nq::test::deliverPendingMessages();
    // One note comes from SetUp and two from the grid clicks on 36 and 49; clicks on names add
    // nothing.
    EXPECT_EQ (services->midiClips.getClip (clipId)->notes.size(), 3u) << "the two grid clicks added hits either way";
}

TEST_F (DrumEditorJackTest, ThePlayHeadShowsOnlyWhileTheTransportIsInsideTheClip)
{
    auto& grid = editor->getGrid();
    // 2 s is one second into the clip, hence clip beat 2, but the editor is not in a window yet
    // and shows no play head.
    services->transport.setPositionSeconds (2.0);
    editor->updatePlayhead();
    EXPECT_EQ (grid.getPlayheadBeats(), std::nullopt) << "not on screen";

    window = std::make_unique<nq::test::MapsWindow> (*editor);
    ASSERT_TRUE (nq::test::waitUntil ([&] { return grid.getPlayheadBeats() == std::optional (2.0); }))
        << "the timer follows the transport";

    // Clip beats are (seconds - 1) * 2, so 1.25 s gives 0.5. The end at 3 s still counts as
    // inside, and the last case checks that the play head returns after leaving the clip.
    const std::pair<double, std::optional<double>> cases[] {
        { 0.5, std::nullopt }, { 1.0, 0.0 }, { 3.0, 4.0 }, { 3.01, std::nullopt }, { 1.25, 0.5 },
    };
    for (auto [seconds, expected] : cases)
    {
        services->transport.setPositionSeconds (seconds);
        // Updating directly avoids waiting for the timer.
        editor->updatePlayhead();
        ASSERT_EQ (grid.getPlayheadBeats().has_value(), expected.has_value()) << seconds;
        if (expected)
        {
            EXPECT_NEAR (*grid.getPlayheadBeats(), *expected, 1e-9) << seconds;
        }
    }
}
} // namespace
