/*
 * Drives the track menu functions of nq::ui against the fixture's project and checks the names,
 * visibility, undo steps and errors that result. Pop-ups and file choosers are answered by scoped
 * handlers, so a choice arrives as an id or a file list. Ids go through a pop-up or straight into
 * performTrackMenuItem, and failures reach `errors` through the `showError` passed along with
 * them.
 */
#include "MenuOutline.h"
#include "WindowActionsFixture.h"

#include "nq/ui/window/FileChooserSeam.h"
#include "nq/ui/window/MenuSeam.h"

namespace trackActionsTests
{
using nq::ui::UiServices;

class TrackActionsTest : public nq::test::WindowActionsTest
{
protected:
    // Shows the pop-up through the seam and answers it with `answer`; returns the menu shown.
    juce::PopupMenu answerMenu (int answer, const std::function<void()>& open)
    {
        // Filled by the handler while open() runs. The handler lives as long as this call and
        // captures by reference, so the menu has to be shown before open() returns; otherwise an
        // empty menu comes back.
        juce::PopupMenu shown;
        nq::ui::ScopedMenuHandler handler (
            [&] (juce::PopupMenu menu, const juce::PopupMenu::Options&, nq::ui::MenuReply reply)
            {
                // The menu is kept first because the reply may run the chosen action straight
                // away.
                shown = std::move (menu);
                reply (answer);
            });
        open();
        return shown;
    }

    juce::TextButton button;
};

TEST_F (TrackActionsTest, NewTracksAreNamedByTheCountsAtTheMomentOfChoosing)
{
    auto services = ui();
    // empty project: stereo "Audio 1" from the tool bar's pop-up, shown ticked with "Show all" off
    const auto audioMenu = answerMenu (2, [&] { nq::ui::showAddTrackMenu (services, button, showError); });
    EXPECT_EQ (nq::test::outlineOf (audioMenu), (juce::StringArray { "Audio track mono (one input channel) #1",
                                                                     "Audio track stereo (channel pair) #2" }));
    ASSERT_EQ (trackNames(), juce::StringArray { "Audio 1" });
    EXPECT_EQ (rest->tracks.getTrackInfo (*rest->tracks.getAudioTracks()[0]).channels, 2);
    const auto visibility = answerMenu (0, [&] { nq::ui::showTrackVisibilityMenu (services, button, [] (int) {}); });
    EXPECT_EQ (
        nq::test::outlineOf (visibility),
        (juce::StringArray { "[Visible tracks (tick = visible)]", "Audio 1 #4000 ticked", "---", "Show all #28 off" }));

    // a second audio track and a group: the next of each counts every audio track
    EXPECT_TRUE (nq::ui::performTrackMenuItem (services, *view, 65, showError));
    EXPECT_TRUE (nq::ui::performTrackMenuItem (services, *view, 67, showError));
    // One stereo, one mono and one group track make three audio tracks, so the next audio, group
    // or instrument number is 3 + 1 = 4. Folder and FX tracks count their own kind and still start
    // at 1.
    EXPECT_EQ (nq::ui::nextAudioTrackName (services), "Audio 4");
    EXPECT_EQ (nq::ui::nextGroupTrackName (services), "Group 4");
    EXPECT_EQ (nq::ui::nextInstrumentTrackName (services, "NQ Synth"), "NQ Synth 4");
    EXPECT_EQ (nq::ui::nextFolderTrackName (services), "Folder 1");
    EXPECT_EQ (nq::ui::nextFxTrackName (services), "FX 1");
    EXPECT_EQ (rest->tracks.getTrackInfo (*rest->tracks.getAudioTracks()[1]).channels, 1);

    EXPECT_TRUE (nq::ui::performTrackMenuItem (services, *view, 68, showError));
    EXPECT_TRUE (nq::ui::performTrackMenuItem (services, *view, 69, showError));
    EXPECT_TRUE (nq::ui::performTrackMenuItem (services, *view, 36, showError));
    // The FX track sits in the audio track list and raises the shared count: four tracks come
    // before the MIDI track, which becomes 5, and the next instrument is 6. The folder made here
    // is not in the list and leaves that count alone.
    EXPECT_EQ (trackNames(), (juce::StringArray { "Audio 1", "Audio 2", "Group 3", "FX 1", "MIDI 5" }));
    EXPECT_EQ (nq::ui::nextFxTrackName (services), "FX 2");
    EXPECT_EQ (nq::ui::nextFolderTrackName (services), "Folder 2");
    EXPECT_EQ (nq::ui::nextInstrumentTrackName (services, "NQ Synth"), "NQ Synth 6");
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_FALSE (nq::ui::performTrackMenuItem (services, *view, 25, showError)) << "duplicating is the dispatch's";
}

TEST_F (TrackActionsTest, InstrumentMenusListInstrumentsOnlyAndStaleIndexesDoNothing)
{
    context->registerInternalPlugins();
    auto services = ui();
    const auto instruments = rest->plugins.getAvailableInstruments();
    for (const auto& plugin : instruments)
        EXPECT_TRUE (plugin.isInstrument) << plugin.name;

    // Four tracks first, so that the instrument becomes the fifth, at index 4 with the number 5 in
    // its name.
    for (int i = 0; i < 4; ++i)
        nq::ui::addAudioTrack (services, 2, showError);
    if (!instruments.isEmpty())
    {
        answerMenu (1, [&] { nq::ui::showAddInstrumentMenu (services, button, showError); });
        EXPECT_EQ (trackNames()[4], instruments[0].name + " 5");
        EXPECT_TRUE (rest->tracks.getTrackInfo (*rest->tracks.getAudioTracks()[4]).isInstrument);
    }
    const auto before = trackNames();
    // Ids are a base plus an index, so base plus list size is the first one that names nothing:
    // with five tracks 4000 to 4004 are in use and 4005 is stale. The call still returns true,
    // while names and errors stay unchanged.
    for (const int stale : { 1000 + instruments.size(), 1500 + instruments.size(), 10000, 4000 + before.size() })
        EXPECT_TRUE (nq::ui::performTrackMenuItem (services, *view, stale, showError)) << stale;
    answerMenu (0, [&] { nq::ui::showAddInstrumentMenu (services, button, showError); });
    EXPECT_EQ (trackNames(), before);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (TrackActionsTest, HidingShowingAndShowAllOneStepPerTrack)
{
    auto services = ui();
    for (int i = 0; i < 3; ++i)
        nq::ui::addAudioTrack (services, 2, showError);
    const auto tracks = rest->tracks.getAudioTracks();
    // The index is the id minus 4000, so these two calls hide the first and the third track.
    nq::ui::toggleTrackVisibility (services, 4000);
    nq::ui::toggleTrackVisibility (services, 4002);
    EXPECT_TRUE (rest->tracks.getTrackInfo (*tracks[0]).hidden);
    // the Track menu's "Hide track" hides the arrangement's selected track
    view->selectTrack (tracks[1]);
    EXPECT_TRUE (nq::ui::performTrackMenuItem (services, *view, 27, showError));
    EXPECT_EQ (
        nq::test::outlineOf (answerMenu (0, [&] { nq::ui::showTrackVisibilityMenu (services, button, [] (int) {}); })),
        (juce::StringArray { "[Visible tracks (tick = visible)]", "Audio 1 #4000", "Audio 2 #4001", "Audio 3 #4002",
                             "---", "Show all #28" }));

    // choosing the same entry again shows it again; through the pop-up the id reaches the dispatch
    int chosen = 0;
    // Showing the menu merely hands the id to the callback; the track stays hidden until
    // toggleTrackVisibility is called with it.
    answerMenu (4002, [&] { nq::ui::showTrackVisibilityMenu (services, button, [&] (int id) { chosen = id; }); });
    EXPECT_EQ (chosen, 4002);
    nq::ui::toggleTrackVisibility (services, chosen);
    EXPECT_FALSE (rest->tracks.getTrackInfo (*tracks[2]).hidden);

    // The third track is visible again, which leaves two hidden ones, so showing everything adds
    // two undo steps and not three.
    const auto stepsBefore = undoNames().size();
    EXPECT_TRUE (nq::ui::performTrackMenuItem (services, *view, 28, showError));
    EXPECT_EQ (undoNames().size(), stepsBefore + 2) << "one step per hidden track";
    for (auto* track : tracks)
        EXPECT_FALSE (rest->tracks.getTrackInfo (*track).hidden);
    // With three tracks, 4003 gives index 3 and 3999 gives index -1; both are ignored without an
    // undo step.
    nq::ui::toggleTrackVisibility (services, 4003); // past the end
    nq::ui::toggleTrackVisibility (services, 3999);
    EXPECT_EQ (undoNames().size(), stepsBefore + 2);

    juce::PopupMenu empty;
    nq::ui::addTrackVisibilityItems (empty, {});
    EXPECT_EQ (nq::test::outlineOf (empty), (juce::StringArray { "No tracks #-1 off", "---", "Show all #28 off" }));
}

TEST_F (TrackActionsTest, SamplerTrackFromAFileOrCancelledAndFailuresReported)
{
    context->registerInternalPlugins(); // the sampler track plays through the built-in SFZ player
    auto services = ui();
    nq::ui::FileChooserRequest asked;
    // Empty at first, which stands for a cancelled chooser: no track and no error. The handler
    // reads it by reference, so assigning it later changes the next reply.
    juce::Array<juce::File> answer;
    nq::ui::ScopedFileChooserHandler chooser (
        [&] (const nq::ui::FileChooserRequest& request, nq::ui::FileChooserReply reply)
        {
            asked = request;
            reply (answer);
        });
    EXPECT_TRUE (nq::ui::performTrackMenuItem (services, *view, 37, showError));
    EXPECT_EQ (asked.title, "Sample for the sampler track");
    EXPECT_EQ (asked.filePatterns, "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3");
    EXPECT_TRUE (trackNames().isEmpty());
    EXPECT_TRUE (errors.isEmpty());

    answer = { folder / "sample.wav" };
    // The file is written before the menu item runs, because the reply hands over its path at
    // once.
    nq::test::writeWav (answer[0], 0.2);
    nq::ui::performTrackMenuItem (services, *view, 37, showError);
    EXPECT_EQ (trackNames().size(), 1);

    // without a project every creation reports the service's message
    closeProject();
    for (const int id : { 65, 67, 68, 69, 36, 38 })
        nq::ui::performTrackMenuItem (services, *view, id, showError);
    EXPECT_EQ (errors.size(), 6);
    EXPECT_TRUE (errors.contains ("No project is open.")) << errors.joinIntoString ("\n");
}
} // namespace trackActionsTests
