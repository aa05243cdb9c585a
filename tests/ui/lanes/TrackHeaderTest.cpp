/*
 * Drives a TrackHeader with mouse gestures in a peer window and through its child controls, then
 * compares what it shows and reports with the track service. The fixture supplies that service as
 * `tracks`, builds headers with makeHeader and finds the controls by text, icon or type. Edits
 * travel from a control to the service, and come back into the header when refresh() is called, so
 * tests that change a track behind the header's back refresh before looking. Undo names are
 * compared before and after to tell edits that make an undo step from those that do not. Painting
 * is checked on single pixels of a rendered image.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/services/midi/MidiService.h"
#include "nq/te/model/TrackFreeze.h"
#include "nq/test/LogCapture.h"

#include "MouseGestures.h"
#include "TrackHeaderFixture.h"
#include "nq/test/Snapshots.h"

namespace
{
namespace theme = nq::plugins::ui::theme;
using nq::services::TrackKind;
using nq::test::MenuRecorder;
using nq::test::PeerWindow;
using nq::ui::TrackHeader;

// Adds a pixel search to the shared fixture, for marks whose exact shape doesn't matter, only
// whether their colour turns up in an area.
class TrackHeaderTest : public nq::test::TrackHeaderFixture
{
protected:
    /** Whether any pixel of the area has the colour. */
    static bool showsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        // Right and bottom are exclusive, so an area of 14 by 14 reads 196 pixels at most. An
        // empty area has no match and gives false.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (nq::test::nearlySame (image.getPixelAt (x, y), colour))
                    return true;

        return false;
    }
};

// Selection and menu are both decided on the press: the checks run while the button is still down.
// A right press on a control selects the track without a menu, and a left press on the name
// selects without one too.
TEST_F (TrackHeaderTest, EveryPressSelectsAndOnlyTheNameAndTheBackgroundOpenTheContextMenu)
{
    auto& track = **tracks->createAudioTrack ("Guitar", 2);
    auto& header = makeHeader (track, 300, 64);
    PeerWindow window (header);
    MenuRecorder menus;

    int selects = 0;
    header.onSelect = [&] { ++selects; };

    struct Case
    {
        const char* what;
        juce::Point<int> at;
        bool rightButton;
        bool opensMenu;
    };

    // The meter is the 10 px strip at the right edge, x 290 to 299 in this header of 300 px, so x
    // 295 hits it. The point (6, 58) lies below and left of the controls.
    const Case cases[] = {
        { "R", centreOf (textButton (header, "R")), true, false },
        { "M", centreOf (textButton (header, "M")), true, false },
        { "S", centreOf (textButton (header, "S")), true, false },
        { "automation", centreOf (iconButton (header, nq::ui::Icon::automation)), true, false },
        { "input box", centreOf (boxOf (header)), true, false },
        { "meter", { 295, 40 }, true, false },
        { "name", centreOf (labelOf (header)), true, true },
        { "background", { 6, 58 }, true, true },
        { "name, left button", centreOf (labelOf (header)), false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // One header and one recorder serve all the cases, so both counters start from nothing
        // each time. Otherwise the expected 1 would grow with each case.
        selects = 0;
        menus.menus.clear();
        menus.targets.clear();
        window.press (c.at, c.rightButton);

        EXPECT_EQ (selects, 1);
        // Must stop the test on a mismatch, because the first menu and target are read right
        // below.
        ASSERT_EQ (menus.menus.size(), c.opensMenu ? 1u : 0u);

        if (c.opensMenu)
        {
            EXPECT_EQ (menus.menus[0].front().text, "Rename");
            // The menu is attached to the name label even when the press was on the background.
            EXPECT_EQ (menus.targets[0], &labelOf (header));
        }

        // Released off every control, so no button toggles.
        window.releaseAt ({ 6, 58 });
    }
}

// The threshold is the straight-line distance from the press: (3, 4) is exactly 5 px and stays a
// click, (0, 6) is 6 px and starts the move. Direction doesn't matter, but the button and the
// place do.
TEST_F (TrackHeaderTest, ADragOfMoreThanFivePixelsOnTheNameOrBackgroundMovesTheRow)
{
    auto& track = **tracks->createAudioTrack ("Bass", 2);
    auto& header = makeHeader (track);
    PeerWindow window (header);
    MenuRecorder menus;

    std::vector<int> hovers, drops;
    // Hover and drop pass on a screen y, not one inside the header, which is why the expectations
    // go through window.toScreen.
    header.onReorderHover = [&] (int y) { hovers.push_back (y); };
    header.onReorderDrop = [&] (int y) { drops.push_back (y); };

    struct Case
    {
        const char* what;
        juce::Point<int> from;
        juce::Point<int> offset;
        bool rightButton;
        bool moves;
    };

    const auto name = centreOf (labelOf (header));
    const juce::Point<int> background { 6, 56 };
    const Case cases[] = {
        { "name, 5 px down", name, { 0, 5 }, false, false },
        { "name, 3 and 4 px (5 px)", name, { 3, 4 }, false, false },
        { "name, 6 px down", name, { 0, 6 }, false, true },
        { "background, 6 px up", background, { 0, -6 }, false, true },
        { "name, right button", name, { 0, 20 }, true, false },
        { "mute button", centreOf (textButton (header, "M")), { 0, 20 }, false, false },
    };

    // All cases share the header, so each must end with a release. A drag left open would leak
    // into the next case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        hovers.clear();
        drops.clear();

        window.press (c.from, c.rightButton);
        window.dragTo (c.from + c.offset);

        if (!c.moves)
        {
            // Released before the check, so that a drop sent by the release would be caught as
            // well.
            window.releaseAt (c.from + c.offset);
            EXPECT_TRUE (hovers.empty());
            EXPECT_TRUE (drops.empty());
            continue;
        }

        ASSERT_EQ (hovers.size(), 1u);
        EXPECT_EQ (hovers[0], window.toScreen (c.from + c.offset).y);

        // Once moving, every step counts, even one back within five pixels of the press.
        window.dragTo (c.from + juce::Point<int> (1, 1));
        // Together with the step before it this makes three hovers: the one that crossed the
        // threshold, one at press y + 1 and one at press y + 30.
        window.dragTo (c.from + juce::Point<int> (0, 30));
        ASSERT_EQ (hovers.size(), 3u);
        EXPECT_EQ (hovers[1], window.toScreen (c.from).y + 1);
        // Hovering alone drops nothing; the row moves on release, with the y of the release point.
        EXPECT_TRUE (drops.empty());

        window.releaseAt (c.from + juce::Point<int> (0, 30));
        ASSERT_EQ (drops.size(), 1u);
        EXPECT_EQ (drops[0], window.toScreen (c.from).y + 30);
    }

    // The next plain click starts no drop of its own.
    drops.clear();
    // Both lists are emptied so that a moving state left over from the drags above would show up
    // as a new entry.
    hovers.clear();
    window.click (name);
    EXPECT_TRUE (hovers.empty());
    EXPECT_TRUE (drops.empty());
}

// The expected x of the input box also holds where the box is hidden, since the layout places it
// either way. It moves from 136 to 166 with a bake button, so that button takes 30 px of the row.
TEST_F (TrackHeaderTest, EachKindShowsTheControlsItTakes)
{
    struct Case
    {
        const char* what;
        // A function rather than a track, so that each track is made only when its case runs. The
        // lambdas spell out the reference as return type because a deduced one would drop it and
        // ask for a copy of the track.
        std::function<nq::te::AudioTrack&()> make;
        bool record, input, bake;
    };

    const Case cases[] = {
        { "audio", [&]() -> nq::te::AudioTrack& { return trackOfKind (TrackKind::audio, "Audio"); }, true, true, true },
        { "group", [&]() -> nq::te::AudioTrack& { return trackOfKind (TrackKind::group, "Bus"); }, false, false, true },
        { "FX", [&]() -> nq::te::AudioTrack& { return trackOfKind (TrackKind::fx, "Reverb"); }, false, false, false },
        { "external MIDI", [&]() -> nq::te::AudioTrack& { return trackOfKind (TrackKind::externalMidi, "Synth"); },
          true, true, false },
        { "rack output", [&]() -> nq::te::AudioTrack& { return trackOfKind (TrackKind::rackOutput, "Out 1"); }, false,
          false, false },
        { "rack part", [&]() -> nq::te::AudioTrack& { return rackPart ("Part"); }, true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Tall and wide enough for the input box, so that a hidden box can only come from the kind
        // of the track and not from a lack of room.
        auto& header = makeHeader (c.make(), 400, 64);

        EXPECT_EQ (textButton (header, "R").isVisible(), c.record);
        EXPECT_EQ (boxOf (header).isVisible(), c.input);
        EXPECT_EQ (iconButton (header, nq::ui::Icon::bake).isVisible(), c.bake);
        // None of the kinds in the table shows the plugin window button.
        EXPECT_FALSE (iconButton (header, nq::ui::Icon::pluginWindow).isVisible());
        EXPECT_TRUE (textButton (header, "M").isVisible());
        EXPECT_TRUE (textButton (header, "S").isVisible());

        // The input box starts after the bake button when there is one.
        EXPECT_EQ (boxOf (header).getX(), c.bake ? 166 : 136);
    }
}

// The width limit follows from the box's edges: at 226 px it runs from 136 to 206, which is 70 px
// and enough, at 225 px it has 69 and is hidden. Height can't make up for width: 220 x 200 leaves
// 64 px and stays hidden.
TEST_F (TrackHeaderTest, TheInputBoxNeedsSixtyFourPixelsOfHeightAndSeventyOfWidth)
{
    auto& track = trackOfKind (TrackKind::fx, "FX"); // no bake button: the box starts at x 136
    auto& midi = trackOfKind (TrackKind::externalMidi, "Synth");

    struct Case
    {
        int width, height;
        bool shown;
    };

    // The box runs from x 136 to x width - 20.
    const Case cases[] = {
        { 300, 63, false }, { 300, 64, true },   { 226, 64, true },
        { 225, 64, false }, { 220, 200, false }, { 100, 64, false },
    };

    auto& fxHeader = makeHeader (track);
    auto& header = makeHeader (midi);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        // The same two headers are resized from case to case, so the box has to come back after
        // being hidden, not just disappear.
        header.setSize (c.width, c.height);
        fxHeader.setSize (c.width, c.height);
        EXPECT_EQ (boxOf (header).isVisible(), c.shown);
        EXPECT_FALSE (boxOf (fxHeader).isVisible()) << "an FX track takes no input";

        if (c.shown)
        {
            // The last 20 px are kept free for the meter, which takes 10 of them.
            EXPECT_EQ (boxOf (header).getRight(), c.width - 20);
        }
    }

    // A narrow header squeezes the later controls to nothing but keeps the meter at its right edge.
    header.setSize (60, 64);
    // With 60 px there is no room left for the solo button, so it gets no width instead of
    // overlapping the meter. The meter keeps x 60 - 10 = 50 and a 4 px margin above and below: 64
    // - 8 = 56.
    EXPECT_EQ (textButton (header, "S").getWidth(), 0);
    EXPECT_EQ (nq::test::findChild<nq::ui::LevelMeter> (header)->getBounds(), juce::Rectangle<int> (50, 4, 10, 56));
}

TEST_F (TrackHeaderTest, TheInputBoxListsTheInputsAndAssignsTheChosenOne)
{
    auto& synth = trackOfKind (TrackKind::externalMidi, "Synth");
    // Clears the input first, so that the test starts from "No input" whatever the track was
    // created with.
    ASSERT_TRUE (tracks->setAudioInput (synth, {}));
    auto& header = makeHeader (synth, 300, 64);
    auto& box = boxOf (header);

    ASSERT_GE (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemText (0), "No input");
    EXPECT_EQ (box.getItemId (0), 1);
    juce::StringArray names;

    // Starts at 1 to leave out "No input", so an index in names is one less than the index in the
    // box.
    for (int i = 1; i < box.getNumItems(); ++i)
        names.add (box.getItemText (i));

    ASSERT_TRUE (names.contains ("All MIDI inputs"));
    EXPECT_FALSE (names.contains ("Input 3+4")) << "a MIDI track lists MIDI inputs only";
    EXPECT_EQ (box.getSelectedId(), 1);

    // Item ids start at 1 with "No input", and the inputs follow from 2. The first input is index
    // 0 in names and so has id 2.
    const int allInputsId = names.indexOf ("All MIDI inputs") + 2;
    // The synchronous notification runs the box's change handler before the call returns, so the
    // service can be asked on the next line.
    box.setSelectedId (allInputsId, juce::sendNotificationSync);
    EXPECT_EQ (tracks->getAudioInputId (synth), nq::services::MidiService::getAllInputsId());
    EXPECT_EQ (undoNames().strings.getLast(), "Assign input");

    header.refresh();
    // The refresh selects by what the service now holds, so a choice that had not reached it would
    // be lost here.
    EXPECT_EQ (box.getSelectedId(), allInputsId);

    // Id 1 is not an input of its own: choosing it stores an empty input id.
    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (tracks->getAudioInputId (synth).isEmpty());

    // An audio track listening to a MIDI input: none of its audio inputs matches, so "No input" shows.
    auto& audio = **tracks->createAudioTrack ("Audio", 2);
    ASSERT_TRUE (tracks->setAudioInput (audio, nq::services::MidiService::getAllInputsId()));
    auto& audioHeader = makeHeader (audio, 300, 64);
    EXPECT_EQ (boxOf (audioHeader).getSelectedId(), 1);
    EXPECT_EQ (boxOf (audioHeader).getText(), "No input");

    // Audio tracks list the inputs of their own channel count.
    juce::StringArray stereoNames, monoNames;
    auto& mono = **tracks->createAudioTrack ("Mono", 1);
    auto& monoBox = boxOf (makeHeader (mono, 300, 64));

    for (int i = 0; i < boxOf (audioHeader).getNumItems(); ++i)
        stereoNames.add (boxOf (audioHeader).getItemText (i));

    for (int i = 0; i < monoBox.getNumItems(); ++i)
        monoNames.add (monoBox.getItemText (i));

    EXPECT_TRUE (stereoNames.contains ("Input 3+4")) << stereoNames.joinIntoString ("|");
    EXPECT_FALSE (stereoNames.contains ("All MIDI inputs"));
    EXPECT_FALSE (monoNames.contains ("Input 3+4")) << monoNames.joinIntoString ("|");
    // Keeps the check above from passing just because the mono list holds nothing but "No input".
    EXPECT_GT (monoNames.size(), 1);
}

// The choice fails in the service because the input vanished after the box was filled. The failure
// goes to the log, and onError stays silent.
TEST_F (TrackHeaderTest, AFailedInputChoiceIsOnlyLogged)
{
    auto& track = **tracks->createAudioTrack ("Vocals", 2);
    auto& header = makeHeader (track, 300, 64);
    auto& box = boxOf (header);
    int errors = 0;
    header.onError = [&] (const juce::String&) { ++errors; };

    int pairId = 0;

    // The id is looked up by text, because the position of a pair depends on which inputs the list
    // holds.
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == "Input 3+4")
            pairId = box.getItemId (i);

    // 0 would mean that the pair isn't offered, and for a combo box it means no selection, so the
    // rest would test nothing.
    ASSERT_GT (pairId, 0);

    // The interface goes away while the box still offers its inputs.
    auto& devices = context->getAudioDeviceManager();
    // Closing the device alone doesn't update the list of wave inputs; the rescan does. The header
    // isn't refreshed, so the box keeps the outdated entry that the test then picks.
    devices.closeAudioDevice();
    context->getDeviceManager().rescanWaveDeviceList();
    nq::test::deliverPendingMessages(); // the project hears of it by message

    // Starts after the device changes, since the check below wants the failure to be the first
    // thing logged.
    nq::test::LogCapture log;
    box.setSelectedId (pairId, juce::sendNotificationSync);
    const auto logged = log.take();

    // The device is brought back before the checks, after the log was taken, so nothing logged by
    // the restart can get into the compared text.
    devices.restartLastAudioDevice();
    context->getDeviceManager().rescanWaveDeviceList();
    nq::test::deliverPendingMessages();

    EXPECT_TRUE (logged.startsWith ("Eingang konnte nicht gesetzt werden: Input not found: ")) << logged;
    EXPECT_EQ (errors, 0);
    EXPECT_EQ (box.getSelectedId(), pairId) << "the box keeps the choice until the next refresh";
    EXPECT_TRUE (tracks->getAudioInputId (track).isEmpty());
    EXPECT_NE (devices.getCurrentAudioDevice(), nullptr);
}

// Covers four states: not baked, baked itself, feeding a baked group, and the baked group. The
// track feeding the group shows the lock, but its button is neither on nor enabled, because only
// the group can be unbaked.
TEST_F (TrackHeaderTest, BakedTracksShowTheLockAndTheBakeButtonSaysWhatAClickDoes)
{
    auto& plain = **tracks->createAudioTrack ("Plain", 2);
    auto& baked = **tracks->createAudioTrack ("Printed", 2);
    auto& feeding = **tracks->createAudioTrack ("Guitar", 2);
    auto& group = **tracks->createGroupTrack ("Bus");
    nq::te::setFrozen (baked, true, nq::te::FreezeType::individualFreeze, nullptr);
    // Guitar itself is never frozen. It counts as baked only through this routing and the freezing
    // of the group below.
    feeding.getOutput().setOutputToTrack (&group);
    nq::te::setFrozen (group, true, nq::te::FreezeType::individualFreeze, nullptr);

    struct Case
    {
        // A reference, so the case refers to the project's track instead of copying it.
        nq::te::AudioTrack& track;
        bool badge, toggled, enabled;
        juce::String tooltip;
    };

    const Case cases[] = {
        { plain, false, false, true, "Bake: render the track to audio and save CPU" },
        { baked, true, true, true, "Baked: instrument/inserts run as audio. Click: unbake" },
        { feeding, true, false, false, "Baked into group \"Bus\": unbake it there to edit this track" },
        { group, true, true, true, "Baked: instrument/inserts run as audio. Click: unbake" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.track.getName());
        auto& header = makeHeader (c.track);
        auto& bake = iconButton (header, nq::ui::Icon::bake);
        EXPECT_TRUE (bake.isVisible());
        EXPECT_EQ (bake.getToggleState(), c.toggled);
        EXPECT_EQ (bake.isEnabled(), c.enabled);
        EXPECT_EQ (bake.getTooltip(), c.tooltip);

        // The badge sits at (w - 34, 6) in the accent colour, left of the meter and clear of the name's text.
        header.setSelected (true);
        // The header is 220 px wide here, so the badge's left edge is 220 - 34 = 186. Plain is
        // searched too, which shows that nothing else there uses the accent colour.
        const auto image = nq::test::paintComponent (header);
        EXPECT_EQ (showsColour (image, { 186, 6, 14, 14 }, theme::accent), c.badge);
    }
}

// Arm, mute and solo reach the service without leaving an undo step. The automation button changes
// nothing on the track; it reports its new state to the owner.
TEST_F (TrackHeaderTest, TheButtonsSetTheTrackWithoutUndoStepsAndTheAutomationButtonTellsTheOwner)
{
    auto& track = **tracks->createAudioTrack ("Vocals", 2);
    auto& header = makeHeader (track, 300, 64);
    ASSERT_GT (boxOf (header).getNumItems(), 1);
    boxOf (header).setSelectedId (2, juce::sendNotificationSync); // arming needs an input
    nq::test::PeerWindow window (header);

    std::vector<bool> toggles;
    header.onAutomationToggled = [&] (bool shown) { toggles.push_back (shown); };

    // Taken after the input was chosen, because that choice is an undo step of its own.
    const auto before = undoNames();

    window.click (centreOf (textButton (header, "R")));
    window.click (centreOf (textButton (header, "M")));
    window.click (centreOf (textButton (header, "S")));
    const auto info = tracks->getTrackInfo (track);
    EXPECT_TRUE (info.armed);
    EXPECT_TRUE (info.muted);
    EXPECT_TRUE (info.solo);
    EXPECT_EQ (undoNames(), before);

    window.click (centreOf (textButton (header, "M")));
    EXPECT_FALSE (tracks->getTrackInfo (track).muted);

    const auto automation = centreOf (iconButton (header, nq::ui::Icon::automation));
    window.click (automation);
    // The second click reports false: the button flips its own state, without waiting for
    // setAutomationShown.
    window.click (automation);
    EXPECT_EQ (toggles, (std::vector<bool> { true, false }));

    header.setAutomationShown (true);
    EXPECT_TRUE (iconButton (header, nq::ui::Icon::automation).getToggleState());
    EXPECT_EQ (toggles.size(), 2u) << "setting the state tells nobody";

    // A refresh shows what the service holds, changing nothing.
    tracks->setArmed (track, false);
    header.refresh();
    EXPECT_FALSE (textButton (header, "R").getToggleState());
    // Solo was not touched in the service, so the refresh must leave it on while it turns R off.
    EXPECT_TRUE (textButton (header, "S").getToggleState());
    EXPECT_EQ (undoNames(), before);
}

// Also checks that a refresh respects an open editor. Otherwise any change in the project would
// throw away a half-typed name.
TEST_F (TrackHeaderTest, ADoubleClickOnTheNameRenamesAndASingleClickDoesNot)
{
    auto& track = **tracks->createAudioTrack ("Vocals", 2);
    auto& header = makeHeader (track);
    nq::test::PeerWindow window (header);
    auto& label = labelOf (header);
    EXPECT_EQ (label.getText(), "Vocals");
    EXPECT_EQ (label.getTooltip(),
               "Double-click: rename. Drag: move track. Right-click: color, duplicate, hide, delete");

    window.click (centreOf (label));
    EXPECT_EQ (label.getCurrentTextEditor(), nullptr);

    window.doubleClick (centreOf (label));
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("Lead vocals");

    // A change elsewhere in the project while typing keeps the typing.
    tracks->setMuted (track, true);
    header.refresh();
    // The same editor object must survive. A new one with the old name would lose the typing, and
    // the pointer used below would dangle.
    ASSERT_EQ (label.getCurrentTextEditor(), editor);
    EXPECT_EQ (editor->getText(), "Lead vocals");

    label.hideEditor (false); // as when the editor loses the focus: the text stays

    EXPECT_EQ (track.getName(), "Lead vocals");
    EXPECT_EQ (undoNames().strings.getLast(), "Rename track");

    // The rename through the service adds one step, so a count of before + 1 leaves none for the
    // refresh. Setting the label's text must therefore not count as a rename by the user.
    const auto before = undoNames();
    tracks->setTrackName (track, "Choir");
    header.refresh();
    EXPECT_EQ (label.getText(), "Choir");
    EXPECT_EQ (undoNames().size(), before.size() + 1) << "the refresh itself renames nothing";
}

// The colour strip covers x 0 to 3, and x 4 already shows the background. Only the background
// depends on the selection; strip and bottom line stay the same.
TEST_F (TrackHeaderTest, PaintsTheSelectionTheColourStripAndTheBottomLine)
{
    auto& track = **tracks->createAudioTrack ("Vocals", 2);
    // An entry of the palette set on purpose, so the strip is compared with a known colour and not
    // with the one the track got when it was created.
    const auto colour = nq::services::trackPalette()[4];
    tracks->setTrackColour (track, colour);
    auto& header = makeHeader (track);

    for (bool selected : { false, true })
    {
        SCOPED_TRACE (selected);
        header.setSelected (selected);
        const auto image = nq::test::paintComponent (header);
        const auto background = selected ? theme::backgroundElevated : theme::backgroundPanel;
        EXPECT_EQ (image.getPixelAt (8, 58), background);
        EXPECT_EQ (image.getPixelAt (0, 30), colour);
        EXPECT_EQ (image.getPixelAt (3, 30), colour);
        EXPECT_EQ (image.getPixelAt (4, 30), background);
        EXPECT_EQ (image.getPixelAt (100, 63), theme::borderSubtle);
    }
}

// Paints one header per track below each other into a single image, with states mixed in so that
// each row shows something different.
TEST_F (TrackHeaderTest, SnapshotOfEveryKind)
{
    auto& audio = **tracks->createAudioTrack ("Vocals (armed)", 2);
    auto& group = **tracks->createGroupTrack ("Bus (muted)");
    auto& fx = trackOfKind (TrackKind::fx, "Reverb (soloed)");
    auto& midi = trackOfKind (TrackKind::externalMidi, "Synth");
    auto& baked = **tracks->createAudioTrack ("Printed (baked)", 2);
    auto& feeding = **tracks->createAudioTrack ("Into bus", 2);
    auto& rack = trackOfKind (TrackKind::rackOutput, "Rack out");
    auto& synth = instrumentTrack ("Lead (instrument)");

    // The input comes before the arming, which needs one.
    ASSERT_TRUE (tracks->setAudioInput (audio, tracks->getAvailableAudioInputs (audio)[0].id));
    tracks->setArmed (audio, true);
    tracks->setMuted (group, true);
    tracks->setSolo (fx, true);
    nq::te::setFrozen (baked, true, nq::te::FreezeType::individualFreeze, nullptr);
    feeding.getOutput().setOutputToTrack (&group);
    nq::te::setFrozen (group, true, nq::te::FreezeType::individualFreeze, nullptr);

    const int width = 300, height = 64;
    // The order here is the order of the rows. The first one is painted as selected.
    nq::te::AudioTrack* shown[] = { &audio, &synth, &group, &fx, &midi, &baked, &feeding, &rack };
    auto sheet = nq::test::makeBackdrop (width, height * (int)std::size (shown), theme::backgroundBase);
    juce::Graphics g (sheet);

    for (int i = 0; i < (int)std::size (shown); ++i)
    {
        auto& header = makeHeader (*shown[i], width, height);
        header.setSelected (i == 0);
        g.drawImageAt (nq::test::paintComponent (header), 0, i * height);
        // x 1 lies inside the 4 px colour strip, so this ties each row to its track.
        EXPECT_EQ (sheet.getPixelAt (1, i * height + 10), tracks->getTrackInfo (*shown[i]).colour) << i;
    }

    // Eight rows of 64 px make a sheet of 300 x 512, saved at twice the size as 600 x 1024.
    EXPECT_TRUE (nq::test::saveSnapshot (sheet.rescaled (width * 2, sheet.getHeight() * 2), "TrackHeader_kinds"));
}
} // namespace
