/*
 * Checks the inspector panel as a whole: what it shows without a track and for each kind of track,
 * how its controls exchange values with the services, where its rows lie, and how it copes when
 * the shown track goes away. Edits travel from a control to the service at once, except the trim,
 * which waits for the end of a drag. Changes in the other direction arrive through queued
 * notifications, refresh or followAutomation, and the tests call timerCallback themselves instead
 * of waiting for the timer. Tests that paint, use real mouse input or need the panel to be showing
 * put it in a MapsWindow first.
 */
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/test/LogCapture.h"

#include "InspectorTestSupport.h"
#include "MapsTestSupport.h"
#include "MouseGestures.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
using nq::test::InspectorTest;
using R = juce::Rectangle<int>;
namespace theme = nq::plugins::ui::theme;

TEST_F (InspectorTest, WithoutATrackOnlyTheHintShowsAndTheMeterRests)
{
    auto& panel = makeInspector();
    for (auto* child : panel.getChildren())
        EXPECT_FALSE (child->isVisible());

    nq::test::MapsWindow window (panel);
    // The meter gets a loud level first, so that the -100 read below can only come from the timer
    // callback and not from a meter that was never set.
    probe (panel).getLevelMeter().setLevels (-3.0f, -3.0f);
    panel.timerCallback();
    EXPECT_EQ (probe (panel).getLevelMeter().getChannel (0).level, -100.0f);
    EXPECT_EQ (probe (panel).getLevelMeter().getChannel (1).level, -100.0f);
    const auto empty = nq::test::paintComponent (panel);
    EXPECT_TRUE (nq::test::saveSnapshot (empty, "inspector-empty"));
    auto& meter = probe (panel).getLevelMeter();
    // The painted image covers the panel, so the meter's own bounds are converted to panel
    // coordinates before its colours are searched.
    EXPECT_FALSE (
        nq::test::hasColourNear (empty, panel.getLocalArea (&meter, meter.getLocalBounds()), theme::meterLow, 2))
        << "a resting meter is dark";
}

TEST_F (InspectorTest, ShowsEachKindOfTrackWithTheInputItTakes)
{
    auto mono = tracks->createAudioTrack ("Mono", 1);
    auto& stereo = addTrack ("Stereo");
    auto synth = tracks->createInstrumentTrack ("Synth", builtInInstrument());
    auto group = tracks->createGroupTrack ("Bus");
    auto fx = sends->createFxTrack ("Reverb");
    auto external = externalMidi->createMidiTrack ("Hardware");
    auto rackMidi = racks->createRackInstrument (rackInstrumentId(), "Drums");
    // The assertion ends the test on a failed creation, before any of these results is
    // dereferenced below.
    for (auto ok : { mono.has_value(), synth.has_value(), group.has_value(), fx.has_value(), external.has_value(),
                     rackMidi.has_value() })
        ASSERT_TRUE (ok);
    // A new rack instrument already has the track for its first output pair. That track is what
    // the table uses; the rack's MIDI track serves only to find it.
    auto* rackOutput = racks->findOutputTrack (racks->getRole (**rackMidi)->rackId, 0);
    ASSERT_NE (rackOutput, nullptr);
    auto& panel = makeInspector();

    // The first input entry either offers "No input" or says why the track takes none. In the
    // latter case the box is disabled and the record button hidden.
    const struct
    {
        nq::te::AudioTrack* track;
        const char* kind;
        const char* firstInput;
        bool inputEnabled, recordShown, instrumentShown;
    } cases[] = {
        { *mono, "Audio track, mono", "No input", true, true, false },
        { &stereo, "Audio track, stereo", "No input", true, true, false },
        { *synth, "Instrument track", "No input", true, true, true },
        { *group, "Group track", "Groups have no input", false, false, false },
        { *fx, "FX track (aux return)", "FX track: signal comes from the sends", false, false, false },
        { *external, "MIDI track (external device)", "No input", true, true, false },
        { rackOutput, "Output of a rack instrument", "Signal comes from the rack instrument", false, false, false },
    };
    for (const auto& c : cases)
    {
        panel.setTrack (c.track);
        SCOPED_TRACE (c.kind);
        EXPECT_EQ (probe (panel).getNameLabel().getText(), c.track->getName());
        EXPECT_EQ (probe (panel).getKindLabel().getText(), c.kind);
        EXPECT_EQ (probe (panel).getInputBox().getItemText (0), c.firstInput);
        EXPECT_EQ (probe (panel).getInputBox().isEnabled(), c.inputEnabled);
        EXPECT_EQ (probe (panel).getRecordButton().isVisible(), c.recordShown);
        EXPECT_EQ (probe (panel).getInstrumentHeader().isVisible(), c.instrumentShown);
        EXPECT_EQ (probe (panel).getReplaceInstrumentButton().isVisible(), c.instrumentShown);
        // The fader stays for each kind in the table, the external MIDI track included.
        EXPECT_TRUE (probe (panel).getVolumeFader().isVisible());
    }

    // an instrument track lists the MIDI inputs, an audio track the audio inputs of its width
    panel.setTrack (*synth);
    // The extra entry is "No input", which comes ahead of the real ones.
    EXPECT_EQ (probe (panel).getInputBox().getNumItems(), 1 + tracks->getAvailableMidiInputs().size());
    panel.setTrack (*mono);
    EXPECT_EQ (probe (panel).getInputBox().getNumItems(), 1 + tracks->getAvailableAudioInputs (**mono).size());

    // The inserts are added behind the panel's back, so the messages are delivered before the
    // track is shown and marked for the snapshot.
    insert (**synth, builtIn ("NQ Compressor"));
    insert (**synth, builtIn ("NQ Delay"));
    nq::test::deliverPendingMessages();
    panel.setTrack (*synth);
    panel.toggleBakeMark (1);
    probe (panel).getLevelMeter().setLevels (-10.0f, -14.0f);
    panel.setSize (260, 900);
    nq::test::MapsWindow window (panel);
    const auto shot = nq::test::paintComponent (panel);
    EXPECT_TRUE (nq::test::saveSnapshot (shot, "inspector-instrument-track"));
    auto& meter = probe (panel).getLevelMeter();
    // The counterpart of the dark meter in the test without a track: the same colour must now be
    // found in the same area.
    EXPECT_TRUE (
        nq::test::hasColourNear (shot, panel.getLocalArea (&meter, meter.getLocalBounds()), theme::meterLow, 2))
        << "the meter lights at its level";
    auto& name = probe (panel).getNameLabel();
    const auto nameArea = panel.getLocalArea (&name, name.getLocalBounds());
    // A pixel just inside the label's corner stands for the background, as text doesn't reach that
    // far. More than 2 percent of the label must differ from it, which an unpainted name would
    // fail.
    const auto behindName = shot.getPixelAt (nameArea.getX() + 1, nameArea.getY() + 1);
    EXPECT_GT (nq::test::shareDiffering (shot, nameArea, behindName), 0.02) << "the track's name is written";
}

TEST_F (InspectorTest, InputAndOutputChoicesReachTheTrackService)
{
    auto synth = tracks->createInstrumentTrack ("Synth", builtInInstrument());
    auto group = tracks->createGroupTrack ("Bus");
    ASSERT_TRUE (synth && group);
    auto& panel = makeInspector();
    panel.setTrack (*synth);

    const auto midiInputs = tracks->getAvailableMidiInputs();
    ASSERT_FALSE (midiInputs.isEmpty());
    // Id 1 is "No input", so id 2 is the first MIDI input, index 0 in the service's list.
    probe (panel).getInputBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (tracks->getTrackInfo (**synth).inputId, midiInputs[0].id);
    probe (panel).getInputBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (tracks->getTrackInfo (**synth).inputId.isEmpty()) << "\"No input\" sends an empty id";

    const auto outputs = tracks->getAvailableOutputs (**synth);
    int toGroup = -1;
    // The group's place among the outputs isn't fixed, so it is looked up by track id; -1 means it
    // isn't offered.
    for (int i = 0; i < outputs.size(); ++i)
        if (outputs[i].id == tracks->getTrackId (**group))
            toGroup = i;
    ASSERT_GE (toGroup, 0);
    // Output ids are the list index plus 1, without an extra entry in front as the input box has.
    // A new track starts on the first output.
    EXPECT_EQ (probe (panel).getOutputBox().getSelectedId(), 1);
    probe (panel).getOutputBox().setSelectedId (toGroup + 1, juce::sendNotificationSync);
    EXPECT_EQ (tracks->getTrackInfo (**synth).outputId, tracks->getTrackId (**group));
    // A refresh reads the routing back from the service, so the selection must land on the group
    // again and not on the default.
    panel.refresh();
    EXPECT_EQ (probe (panel).getOutputBox().getSelectedId(), toGroup + 1);
}

TEST_F (InspectorTest, TheVolumeFaderFollowsTheMixerExceptWhileHeld)
{
    auto& track = addTrack ("Lead");
    auto& panel = makeInspector();
    panel.setTrack (&track);

    mixer->setVolumeDb (track, -75.0f);
    nq::test::deliverPendingMessages();
    // The fader ends at -60, so a lower volume is shown at its bottom. If showing it counted as an
    // edit, the mixer would lose its -75, which the next check rules out.
    EXPECT_DOUBLE_EQ (probe (panel).getVolumeFader().getValue(), -60.0);
    EXPECT_NEAR (mixer->getVolumeDb (track), -75.0f, 0.01f) << "showing it sends nothing back";

    probe (panel).getVolumeFader().setValue (-10.0, juce::sendNotificationSync);
    EXPECT_NEAR (mixer->getVolumeDb (track), -10.0f, 0.05f);
    probe (panel).getVolumeFader().setValue (-60.0, juce::sendNotificationSync);
    // The bottom position isn't taken as -60 dB but as silence, so the mixer gets -99 or less.
    EXPECT_LE (mixer->getVolumeDb (track), -99.0f) << "the bottom is silence";

    nq::test::MapsWindow window (panel);
    // Real mouse events are needed here, because the panel decides by whether the fader's mouse
    // button is down.
    nq::test::PeerMouse mouse (probe (panel).getVolumeFader());
    const auto knobAt = probe (panel).getVolumeFader().getLocalBounds().getCentre();
    mouse.press (knobAt);
    ASSERT_TRUE (probe (panel).getVolumeFader().isMouseButtonDown());
    // Read after the press, since pressing may itself move the fader.
    const auto held = probe (panel).getVolumeFader().getValue();
    mixer->setVolumeDb (track, -20.0f);
    panel.followAutomation();
    // The mixer has moved to -20 but the held fader must not jump away from under the mouse.
    EXPECT_DOUBLE_EQ (probe (panel).getVolumeFader().getValue(), held);
    mouse.release (knobAt);
    // Set once more, because letting go of the fader may have sent its own value to the mixer.
    mixer->setVolumeDb (track, -20.0f);
    panel.followAutomation();
    EXPECT_NEAR (probe (panel).getVolumeFader().getValue(), -20.0, 0.05);

    // mute and solo come with the mixer's notification
    tracks->setMuted (track, true);
    nq::test::deliverPendingMessages();
    EXPECT_TRUE (probe (panel).getMuteButton().getToggleState());
}

TEST_F (InspectorTest, TheTrimAppliesEachWheelStepADragOnceAndADoubleClickZero)
{
    auto& track = addTrack ("Snare");
    auto& panel = makeInspector();
    panel.setTrack (&track);
    auto& trim = probe (panel).getTrimKnob();

    const auto before = undoNames().size();
    // The trim before the drag, which each step of the drag is compared with.
    const auto beforeDrag = mixer->getTrimDb (track);
    {
        nq::test::MouseGesture drag (trim, 4.0f);
        for (float x = 10.0f; x <= 40.0f; x += 10.0f)
        {
            drag.dragTo (x);
            // The knob moves but the service keeps its old value until the release, which is how
            // the whole drag becomes a single undo step.
            EXPECT_FLOAT_EQ (mixer->getTrimDb (track), beforeDrag) << "nothing is sent while dragging";
        }
        drag.releaseAt (40.0f);
    }
    EXPECT_GT (mixer->getTrimDb (track), beforeDrag + 0.5f);
    // What was sent on release must match what the knob shows.
    EXPECT_NEAR (mixer->getTrimDb (track), trim.getValue(), 0.01);
    EXPECT_EQ (undoNames().size(), before + 1) << "a drag is one undo step";
    const auto afterDrag = mixer->getTrimDb (track);

    const auto wheel = [&trim] (float delta, int step)
    {
        // juce::Slider ignores a wheel event whose time equals that of the previous one, so two
        // steps with the same stamp would count as one. Steps 1 and 2 get 1001 and 1002
        // milliseconds.
        const auto when = juce::Time (1000 + step); // each wheel event a time of its own
        juce::MouseWheelDetails details { 0.0f, delta, false, false, false };
        trim.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {},
                                               0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &trim, &trim, when, { 5.0f, 5.0f }, when,
                                               0, false),
                             details);
    };
    wheel (0.2f, 1);
    // No messages are delivered after the wheel step, so the new trim must already be in the
    // mixer, unlike during a drag.
    const auto first = mixer->getTrimDb (track);
    EXPECT_GT (first, afterDrag);
    EXPECT_NEAR (first, trim.getValue(), 0.01);
    wheel (0.2f, 2);
    EXPECT_GT (mixer->getTrimDb (track), first) << "every step applies at once";

    const auto now = juce::Time::getCurrentTime();
    // The handler is called directly with a click count of 2. The trim stands above zero from the
    // drag and the wheel, so landing on exactly 0 dB proves the reset.
    trim.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 12.0f, 12.0f }, {},
                                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &trim, &trim, now, { 12.0f, 12.0f }, now, 2,
                                             false));
    EXPECT_FLOAT_EQ (mixer->getTrimDb (track), 0.0f);

    // The click is only posted, so the phase is checked after the messages are delivered.
    probe (panel).getPhaseButton().triggerClick();
    nq::test::deliverPendingMessages();
    EXPECT_TRUE (mixer->isPhaseInverted (track));
}

TEST_F (InspectorTest, LaysOutRowsFromTheTopAndTheChannelControlsFromTheBottom)
{
    auto& track = addTrack ("Vocal");
    ASSERT_TRUE (sends->createFxTrack ("Reverb"));
    ASSERT_TRUE (sends->createFxTrack ("Delay"));
    // The expected bounds below hold for this size alone.
    auto& panel = makeInspector (260, 900);
    panel.setTrack (&track);
    ASSERT_EQ (probe (panel).getNumSendRows(), 2);

    // A margin of 8 on both sides leaves 244 of the 260 width. Insert slots are 20 high and 22
    // apart, so slot 7 lies at 152 + 7 * 22 = 306. From the bottom, the button row ends at 870 +
    // 22 = 892, which is 900 less the margin, and the fader ends 4 above it at 866. The bake
    // buttons fill the width with gaps of 4: 72 + 4 + 80 + 4 + 84 = 244.
    const std::pair<juce::Component*, R> expected[] = {
        { &probe (panel).getNameLabel(), R (8, 8, 244, 22) },
        { &probe (panel).getKindLabel(), R (8, 30, 244, 16) },
        { &probe (panel).getInputHeader(), R (8, 54, 244, 14) },
        { &probe (panel).getInputBox(), R (8, 68, 244, 22) },
        { &probe (panel).getOutputHeader(), R (8, 94, 244, 14) },
        { &probe (panel).getOutputBox(), R (8, 108, 244, 22) },
        { &probe (panel).getInsertsHeader(), R (8, 138, 244, 14) },
        { &probe (panel).getInsertSlot (0), R (8, 152, 244, 20) },
        { &probe (panel).getInsertSlot (7), R (8, 306, 244, 20) },
        { &probe (panel).getBakeLabel(), R (8, 332, 244, 14) },
        // each bake button as wide as its label and an equal share of the rest
        { &probe (panel).getBakeTrackButton(), R (8, 346, 72, 22) },
        { &probe (panel).getBakeInsertsButton(), R (84, 346, 80, 22) },
        { &probe (panel).getUnbakeButton(), R (168, 346, 84, 22) },
        { &probe (panel).getSendsHeader(), R (8, 376, 244, 14) },
        { &probe (panel).getSendRow (0), R (8, 390, 244, 20) },
        { &probe (panel).getSendRow (1), R (8, 412, 244, 20) },
        { &probe (panel).getPhaseButton(), R (8, 442, 26, 22) },
        { &probe (panel).getTrimKnob(), R (38, 442, 22, 22) },
        { &probe (panel).getPanSlider(), R (64, 442, 188, 22) },
        { &probe (panel).getLevelMeter(), R (236, 468, 16, 376) },
        { &probe (panel).getVolumeFader(), R (8, 468, 224, 398) },
        { &probe (panel).getRecordButton(), R (9, 870, 79, 22) },
        { &probe (panel).getMuteButton(), R (90, 870, 79, 22) },
        { &probe (panel).getSoloButton(), R (171, 870, 80, 22) },
    };
    for (auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getBounds().toString();
    EXPECT_TRUE (probe (panel).getSendsHeader().isVisible());
    // The hidden button still has its bounds in the table above, so the other two don't shift
    // between kinds of track.
    EXPECT_FALSE (probe (panel).getBakeTrackButton().isVisible())
        << "an audio track bakes no instrument, the place stays";

    // an instrument track has its instrument row first
    auto synth = tracks->createInstrumentTrack ("Synth", builtInInstrument());
    ASSERT_TRUE (synth);
    panel.setTrack (*synth);
    // The instrument header takes the place the input header had at 54, and everything after it
    // moves down by 44, to 98 for the input header. In the row, the name runs from 8 to 204,
    // followed by the two square buttons with a gap of 4 between them.
    EXPECT_EQ (probe (panel).getInstrumentHeader().getBounds(), R (8, 54, 244, 14));
    EXPECT_EQ (probe (panel).getReplaceInstrumentButton().getBounds(), R (230, 68, 22, 22));
    EXPECT_EQ (probe (panel).getOpenInstrumentButton().getBounds(), R (204, 68, 22, 22));
    EXPECT_EQ (probe (panel).getInstrumentNameLabel().getBounds(), R (8, 68, 196, 22));
    EXPECT_EQ (probe (panel).getInputHeader().getBounds(), R (8, 98, 244, 14));

    // These sizes are smaller than the margins and fixed rows need, where plain subtraction would
    // give negative widths or heights. Every child must end at zero or more.
    for (auto [width, height] : { std::pair { 20, 300 }, std::pair { 10, 10 }, std::pair { 0, 0 } })
    {
        panel.setSize (width, height);
        for (auto* child : panel.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0) << width;
            EXPECT_GE (child->getHeight(), 0) << width;
        }
    }
}

TEST_F (InspectorTest, RenamesTheTrackAndOpensTheInstrumentOnADoubleClick)
{
    auto synth = tracks->createInstrumentTrack ("Synth", builtInInstrument());
    ASSERT_TRUE (synth);
    auto& panel = makeInspector();
    panel.setTrack (*synth);

    // The synchronous notification runs the label's callback before setText returns, so the track
    // has its new name on the next line.
    probe (panel).getNameLabel().setText ("Lead synth", juce::sendNotificationSync);
    EXPECT_EQ ((*synth)->getName(), "Lead synth");

    nq::test::MapsWindow window (panel);
    nq::test::PeerMouse mouse (probe (panel).getInstrumentNameLabel());
    // The double click goes through the window as real mouse events, so it also proves that the
    // label lets the mouse through to the handler.
    mouse.doubleClick (probe (panel).getInstrumentNameLabel().getLocalBounds().getCentre());
    nq::test::deliverPendingMessages();
    ASSERT_EQ (openedInstruments.size(), 1);
    EXPECT_EQ (openedInstruments[0], plugins->getInstrument (**synth)->id);

    // Must exist before the error is reported, as it collects what is logged from here on.
    nq::test::LogCapture log;
    panel.reportError ({ nq::core::ErrorCode::invalidRequest, "Nope." });
    // The user sees the bare message; only the log adds the "Inspector:" prefix.
    EXPECT_EQ (shown, juce::StringArray ({ "Nope." }));
    EXPECT_TRUE (log.take().contains ("Inspector: Nope."));
}

/** Re-selects as the arrangement does when it rebuilds its rows: the selected track again when
    it is still there, else the last track shown, or none. */
class Reselection : private nq::services::TrackService::Listener
{
public:
    // Registers with the service for the object's whole life, so both references must outlive it.
    // In the test it is declared last and therefore goes first.
    Reselection (nq::services::TrackService& t, nq::ui::Inspector& i) : tracks (t), inspector (i)
    {
        tracks.addListener (*this);
    }
    ~Reselection() override { tracks.removeListener (*this); }

    // The choice is remembered as well as shown, because tracksChanged compares it with the tracks
    // that are left.
    void select (nq::te::AudioTrack* track)
    {
        selected = track;
        inspector.setTrack (track);
    }

private:
    void tracksChanged() override
    {
        // The remembered pointer may belong to a track that is already deleted, so it is only
        // compared by address and never dereferenced. Without any visible track, getLast gives a
        // null pointer and the inspector ends up empty.
        const auto shownTracks = tracks.getVisibleTracks();
        select (shownTracks.contains (selected) ? selected : shownTracks.getLast());
    }
    void contentChanged() override {}

    nq::services::TrackService& tracks;
    nq::ui::Inspector& inspector;
    // Stays null until the first select, so a change before that moves the selection to the last
    // visible track.
    nq::te::AudioTrack* selected = nullptr;
};

TEST_F (InspectorTest, ATrackGoingAwayLeavesTheInspectorOnAnotherOrNone)
{
    auto& kept = addTrack ("Kept");
    auto& doomed = addTrack ("Doomed");
    // Gives the doomed track an insert that reports gain reduction, so that its slot has something
    // to mark and to meter when the track goes.
    insert (doomed, builtIn ("NQ Compressor"));
    ASSERT_TRUE (sends->createFxTrack ("Reverb"));
    auto& panel = makeInspector();
    nq::test::MapsWindow window (panel); // showing, so that its timer reads the shown track
    // From here on the panel is told about changes by two routes, its own and this listener, as
    // with a real arrangement beside it.
    Reselection arrangement (*tracks, panel);

    // deleted through the service
    arrangement.select (&doomed);
    panel.toggleBakeMark (1);
    tracks->deleteTrack (doomed);
    // Checked before the queued messages are delivered: even in between, the panel must show no
    // track or one that still exists.
    EXPECT_TRUE (panel.getTrack() == nullptr || tracks->getAudioTracks().contains (panel.getTrack()));
    // Only the address is used, as the track itself may be gone by now.
    EXPECT_NE (panel.getTrack(), &doomed);
    nq::test::deliverPendingMessages();
    // The timer reads the shown track, so a pointer left over from the deleted one would be used
    // here.
    panel.timerCallback();

    // undone
    auto added = tracks->createAudioTrack ("Undone", 2);
    ASSERT_TRUE (added);
    nq::test::deliverPendingMessages();
    arrangement.select (*added);
    // Undo takes the track out without a call to deleteTrack, so the panel can't rely on that call
    // to let go.
    ASSERT_TRUE (projectService->undo());
    EXPECT_TRUE (panel.getTrack() == nullptr || tracks->getAudioTracks().contains (panel.getTrack()));
    EXPECT_NE (panel.getTrack(), *added);
    nq::test::deliverPendingMessages();
    panel.timerCallback();
    // The undone track was the selected one, so the selection falls back to the last visible
    // track.
    EXPECT_EQ (panel.getTrack(), tracks->getVisibleTracks().getLast());

    // the project closed
    arrangement.select (&kept);
    closeProject();
    // With the project closed the panel must have let go at once, before any message is delivered.
    EXPECT_EQ (panel.getTrack(), nullptr);
    nq::test::deliverPendingMessages();
    panel.timerCallback();
    // The same state as a panel that never had a track: all children hidden.
    for (auto* child : panel.getChildren())
        EXPECT_FALSE (child->isVisible());
}
} // namespace
