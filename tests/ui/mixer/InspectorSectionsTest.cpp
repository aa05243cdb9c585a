/*
 * Drives the inspector's bake, insert, instrument, rack, external MIDI and send controls and
 * checks what reaches the services behind them. A test creates its tracks through those services,
 * builds the panel with makeInspector, picks a track with setTrack and reaches the child controls
 * through probe. Popup menus are caught by a ScopedMenuHandler: the test keeps the reply callback
 * and answers it with an item id, where 0 means dismissed. Where a change comes back as a queued
 * notification, deliverPendingMessages has to run before the panel is checked, so a check placed
 * ahead of that call shows an immediate effect.
 */
#include "nq/services/midi/ExternalMidiService.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/TrackFreeze.h"
#include "nq/ui/window/MenuSeam.h"

#include "InspectorTestSupport.h"
#include "MenuOutline.h"

#include <gtest/gtest.h>

namespace
{
using nq::test::InspectorTest;
using nq::ui::BakeAction;
using R = juce::Rectangle<int>;

TEST_F (InspectorTest, BakeMarksCountFromTheFirstSlotAndGoWithTheBakeCommand)
{
    auto synth = tracks->createInstrumentTrack ("Synth", builtInInstrument());
    ASSERT_TRUE (synth);
    auto* track = *synth;
    for (int i = 0; i < 3; ++i)
        insert (*track, builtIn ("NQ Delay"));
    auto& panel = makeInspector();
    panel.setTrack (track);
    ASSERT_TRUE (probe (panel).getBakeTrackButton().isVisible());
    EXPECT_EQ (probe (panel).getBakeLabel().getText(), "Bake");

    // Nothing is marked yet, so both presses report -1 in place of a slot count; they are the
    // first two entries of the expected list below.
    probe (panel).getBakeInsertsButton().onClick();
    probe (panel).getBakeTrackButton().onClick();

    // The rows depend on each other, since the marks carry over from one click to the next. A
    // click on an unmarked slot n marks 1 to n, a click on a marked slot n leaves n - 1: from 0
    // marks slot 3 gives 3, then slot 2 gives 1, then slot 1 gives 0. The clicked number counts
    // from 1, while getInsertSlot counts from 0.
    const struct
    {
        int clicked, marks;
        const char* label;
    } clicks[] = { { 3, 3, "Bake: inserts 1 to 3 marked" }, { 2, 1, "Bake: inserts 1 to 1 marked" }, { 1, 0, "Bake" } };
    for (const auto& c : clicks)
    {
        probe (panel).getInsertSlot (c.clicked - 1).onBakeMarkClick();
        SCOPED_TRACE (c.clicked);
        EXPECT_EQ (probe (panel).getBakeMarkCount(), c.marks);
        EXPECT_EQ (probe (panel).getBakeLabel().getText(), c.label);
        // Marks have no gaps: exactly the slots below the count are marked.
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ (probe (panel).getInsertSlot (slot).isBakeMarked(), slot < c.marks) << slot;
        // Adds one call per row to the recorded list, with the count 3, then 1, then -1 because no
        // marks are left.
        probe (panel).getBakeInsertsButton().onClick();
    }
    probe (panel).getUnbakeButton().onClick();

    using Call = decltype (bakes)::value_type;
    // The third value is the number of marked inserts, or -1 without marks. The whole list is
    // compared in order, so a missing, extra or swapped call fails: two presses before the table,
    // three inside the loop, one unbake at the end.
    const std::vector<Call> expected = {
        { track, BakeAction::bakeInserts, -1 }, { track, BakeAction::bakeTrack, -1 },
        { track, BakeAction::bakeInserts, 3 },  { track, BakeAction::bakeInserts, 1 },
        { track, BakeAction::bakeInserts, -1 }, { track, BakeAction::unbake, -1 },
    };
    EXPECT_TRUE (bakes == expected);

    // marks survive showing the same track again, not another one
    probe (panel).getInsertSlot (1).onBakeMarkClick();
    // The click on slot index 1 started from no marks, so two are set and have to be there after
    // the same pointer is passed again.
    panel.setTrack (track);
    EXPECT_EQ (probe (panel).getBakeMarkCount(), 2);
    auto& other = addTrack ("Other");
    panel.setTrack (&other);
    panel.setTrack (track);
    // Leaving for another track drops the marks for good; coming back doesn't restore them.
    EXPECT_EQ (probe (panel).getBakeMarkCount(), 0);
    // The track holds three inserts in slots 0 to 2, so slot 3 is the first empty one, and slot 2
    // is the last that offers a place to click.
    EXPECT_TRUE (probe (panel).getInsertSlot (3).bakeMarkArea().isEmpty()) << "an empty slot shows no mark";
    EXPECT_FALSE (probe (panel).getInsertSlot (2).bakeMarkArea().isEmpty());
}

TEST_F (InspectorTest, TheBakeSectionFitsTheKindOfTrack)
{
    // One track of each kind that the section treats differently, each from the service that makes
    // it; the plain audio track comes from the fixture below.
    auto synth = tracks->createInstrumentTrack ("Synth", builtInInstrument());
    auto group = tracks->createGroupTrack ("Bus");
    auto fx = sends->createFxTrack ("Reverb");
    auto external = externalMidi->createMidiTrack ("Hardware");
    auto rackMidi = racks->createRackInstrument (rackInstrumentId(), "Drums");
    ASSERT_TRUE (synth && group && fx && external && rackMidi);
    auto& audio = addTrack ("Audio");
    auto& panel = makeInspector();

    // The label, the inserts button and the unbake button appear and vanish together (section),
    // while baking the whole track is offered for the instrument track alone (bakeTrack). A group
    // also changes the wording of the inserts button.
    const struct
    {
        nq::te::AudioTrack* track;
        bool section, bakeTrack;
        const char* insertsLabel;
    } cases[] = {
        { *synth, true, true, "Inserts" },      { &audio, true, false, "Inserts" },
        { *group, true, false, "Group" },       { *fx, false, false, "Inserts" },
        { *external, false, false, "Inserts" }, { *rackMidi, false, false, "Inserts" },
    };
    for (const auto& c : cases)
    {
        // One panel goes through all the kinds, so a control left over from the previous track
        // would show up as a failure here.
        panel.setTrack (c.track);
        SCOPED_TRACE (c.track->getName());
        EXPECT_EQ (probe (panel).getBakeLabel().isVisible(), c.section);
        EXPECT_EQ (probe (panel).getBakeInsertsButton().isVisible(), c.section);
        EXPECT_EQ (probe (panel).getUnbakeButton().isVisible(), c.section);
        EXPECT_EQ (probe (panel).getBakeTrackButton().isVisible(), c.bakeTrack);
        EXPECT_EQ (probe (panel).getBakeInsertsButton().getLabel(), c.insertsLabel);
        EXPECT_FALSE (probe (panel).getUnbakeButton().isEnabled()) << "nothing is baked";
    }

    // a track baked into a group: the group's name, nothing to bake or replace; unbake follows
    // the track's own state
    ASSERT_TRUE (tracks->setOutput (**synth, tracks->getTrackId (**group)));
    // The flag is set on the group track itself, not through a bake command, and the synth gets
    // none. The synth's text and disabled buttons therefore come from the group it is routed to,
    // and its Unbake stays disabled because its own state is not baked.
    nq::te::setFrozen (**group, true, nq::te::FreezeType::individualFreeze, nullptr);
    panel.setTrack (*synth);
    EXPECT_EQ (probe (panel).getBakeLabel().getText(), "Bake: baked into group \"Bus\"");
    EXPECT_FALSE (probe (panel).getBakeTrackButton().isEnabled());
    EXPECT_FALSE (probe (panel).getBakeInsertsButton().isEnabled());
    EXPECT_FALSE (probe (panel).getReplaceInstrumentButton().isEnabled());
    EXPECT_FALSE (probe (panel).getUnbakeButton().isEnabled());
    // The group was shown earlier while unbaked. No messages are delivered in between, so setTrack
    // has to read the state afresh to show the new text.
    panel.setTrack (*group);
    EXPECT_EQ (probe (panel).getBakeLabel().getText(), "Bake: baked");
    EXPECT_TRUE (probe (panel).getUnbakeButton().isEnabled());
    nq::te::setFrozen (**group, false, nq::te::FreezeType::individualFreeze, nullptr);
}

TEST_F (InspectorTest, InsertSlotsShowTheFirstEightAndActOnTheirInsert)
{
    // Nine inserts against eight slots, so the last one has no slot. Only index 1 is a compressor,
    // which the meter checks further down rely on.
    auto& track = addTrack ("Busy");
    juce::StringArray ids;
    for (int i = 0; i < 9; ++i)
        ids.add (insert (track, builtIn (i == 1 ? "NQ Compressor" : "NQ Delay")));
    auto& panel = makeInspector();
    panel.setTrack (&track);
    for (int i = 0; i < nq::ui::Inspector::numInsertSlots; ++i)
        EXPECT_EQ (probe (panel).getInsertSlot (i).getInsert()->id, ids[i]) << i;

    // gain reduction only where the insert reports one
    panel.updateInsertMeters();
    // A delay reports no reduction, and its slot then holds an empty optional, not 0 dB. Slot 1
    // has a value even though nothing is playing.
    EXPECT_FALSE (probe (panel).getInsertSlot (0).getMeterDb().has_value());
    EXPECT_TRUE (probe (panel).getInsertSlot (1).getMeterDb().has_value());
    EXPECT_FALSE (probe (panel).getInsertSlot (2).getMeterDb().has_value());

    // The slot callbacks are called directly in place of mouse clicks. Each must act on the insert
    // in its own slot, so the results are looked up by id or index in the service.
    probe (panel).getInsertSlot (0).onOpenEditor();
    EXPECT_EQ (openedInserts, juce::StringArray ({ ids[0] }));
    probe (panel).getInsertSlot (2).onSetEnabled (false);
    EXPECT_FALSE (plugins->getInserts (track)[2].enabled);
    probe (panel).getInsertSlot (3).onRemove();
    // One of nine is gone. It was index 3, so the inserts in slots 0 and 1 keep their places for
    // the checks that follow.
    EXPECT_EQ (plugins->getInserts (track).size(), 8);

    // a baked insert is never marked, opens nothing and says why
    auto* frozen = plugins->findInsert (ids[0]);
    ASSERT_NE (frozen, nullptr);
    // This property is what the panel reports as locked; it is set on the insert's state directly,
    // without a bake.
    frozen->state.setProperty ("frozen", true, nullptr);
    // The marks would run from the first slot on, but the locked slot 0 is left out while slot 1
    // still gets its mark.
    panel.toggleBakeMark (2);
    EXPECT_TRUE (probe (panel).getInsertSlot (0).getInsert()->locked);
    EXPECT_FALSE (probe (panel).getInsertSlot (0).isBakeMarked());
    EXPECT_TRUE (probe (panel).getInsertSlot (1).isBakeMarked());
    // The earlier click has already put ids[0] in this list, so it is emptied to prove that the
    // locked slot adds nothing.
    openedInserts.clear();
    probe (panel).getInsertSlot (0).onOpenEditor();
    EXPECT_TRUE (openedInserts.isEmpty());
    EXPECT_EQ (shown, juce::StringArray (
                          { "This insert is baked. To edit it, first use \"Unbake\" (Inspector or track header)." }));
    frozen->state.setProperty ("frozen", false, nullptr);
}

TEST_F (InspectorTest, InstrumentAndEffectMenusActOnlyOnAChoice)
{
    auto synth = tracks->createInstrumentTrack ("Synth", builtInInstrument());
    ASSERT_TRUE (synth);
    auto& panel = makeInspector();
    panel.setTrack (*synth);
    // The current name is needed to pick a different instrument below; choosing the same one again
    // could not show that the label changed.
    const auto before = probe (panel).getInstrumentNameLabel().getText();
    EXPECT_TRUE (before.isNotEmpty());

    // Declared before the handler, whose lambda writes to it by reference, so it also outlives the
    // handler. It holds the latest menu's callback, and each click that opens a menu replaces it.
    nq::ui::MenuReply reply;
    nq::ui::ScopedMenuHandler handler ([&reply] (juce::PopupMenu, const juce::PopupMenu::Options&, nq::ui::MenuReply r)
                                       { reply = std::move (r); });
    const auto instruments = plugins->getAvailableInstruments();
    int another = -1;
    // Any instrument with another name will do; the loop ends on the last such one. With only one
    // instrument installed the index stays -1 and the test stops at the assertion.
    for (int i = 0; i < instruments.size(); ++i)
        if (instruments[i].name != before)
            another = i;
    ASSERT_GE (another, 0);

    probe (panel).getReplaceInstrumentButton().onClick();
    ASSERT_TRUE (reply);
    // Taken after the menu opened, so the comparison covers the dismissal alone.
    const auto steps = undoNames();
    reply (0);
    EXPECT_EQ (undoNames(), steps) << "dismissed: nothing changes";
    probe (panel).getReplaceInstrumentButton().onClick();
    // Item ids start at 1 because 0 means dismissed, so list index 2 is answered with 3.
    reply (1 + another);
    // No messages are delivered between the reply and this check, so the label must have been
    // updated within the reply itself.
    EXPECT_EQ (probe (panel).getInstrumentNameLabel().getText(), instruments[another].name) << "refreshed at once";

    const auto effects = plugins->getAvailableEffects();
    int delay = -1;
    for (int i = 0; i < effects.size(); ++i)
        if (effects[i].name == "NQ Delay")
            delay = i;
    ASSERT_GE (delay, 0);
    // The synth has no inserts yet, so slot 0 is empty and asks for an effect; the choice is then
    // added to the track.
    probe (panel).getInsertSlot (0).onChoosePlugin();
    reply (1 + delay);
    ASSERT_EQ (plugins->getInserts (**synth).size(), 1);
    EXPECT_EQ (plugins->getInserts (**synth)[0].name, "NQ Delay");

    probe (panel).getInsertSlot (1).onChoosePlugin();
    // Destroys the panel while its menu reply is still held here. The reply must notice that and
    // do nothing, and the panel reference above must not be used from this point on.
    inspector.reset();
    reply (1 + delay); // the panel is gone: nothing more happens
    // Still the one delay added through slot 0.
    EXPECT_EQ (plugins->getInserts (**synth).size(), 1);
}

TEST_F (InspectorTest, AnExternalMidiTrackShowsItsDeviceProgramAndBank)
{
    auto external = externalMidi->createMidiTrack ("Hardware");
    ASSERT_TRUE (external);
    auto& panel = makeInspector();
    panel.setTrack (*external);

    // The label and channel box of the rack block serve an external track too, with the device
    // name in place of the rack's.
    EXPECT_TRUE (probe (panel).getRackLabel().isVisible());
    EXPECT_EQ (probe (panel).getRackLabel().getText(), "MIDI to: " + tracks->getTrackInfo (**external).outputName);
    EXPECT_TRUE (probe (panel).getChannelBox().isVisible());
    EXPECT_EQ (probe (panel).getChannelBox().getSelectedId(), 1);
    EXPECT_FALSE (probe (panel).getMidiTrackButton().isVisible());
    EXPECT_FALSE (probe (panel).getOutputsButton().isVisible());
    EXPECT_EQ (probe (panel).getProgramBox().getText(), "No program change");
    // The field's value is turned into text the way the field does it, so the check covers the
    // wording for a track that has no bank set.
    EXPECT_EQ (probe (panel).getBankField().getTextFromValue (probe (panel).getBankField().getValue()), "no bank");

    // the rack row: channel, then the program to the right end; the bank on a row of its own
    EXPECT_EQ (probe (panel).getChannelBox().getBounds(), R (9, 68, 79, 22));
    EXPECT_EQ (probe (panel).getProgramBox().getBounds(), R (90, 68, 161, 22));
    EXPECT_EQ (probe (panel).getBankField().getBounds(), R (8, 90, 244, 22));

    probe (panel).getProgramBox().setSelectedId (2, juce::sendNotificationSync); // "Program 1"
    auto settings = externalMidi->getSettings (**external);
    // The stored program counts from 0, while the box's text counts from 1. The bank stays at -1,
    // meaning none, so setting a program doesn't set a bank.
    EXPECT_EQ (settings->program, 0);
    EXPECT_EQ (settings->bank, -1);
    probe (panel).getBankField().setValue (12.0, juce::sendNotificationSync);
    settings = externalMidi->getSettings (**external);
    // Setting the bank leaves the program as it was; the two are stored side by side.
    EXPECT_EQ (settings->program, 0);
    EXPECT_EQ (settings->bank, 12);
    probe (panel).getChannelBox().setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (externalMidi->getSettings (**external)->channel, 5);

    // Characters that are not digits are dropped, so "1a2" reads as 12. Text without digits means
    // no bank (-1) and is kept apart from a typed "0", which is bank 0. A number too long for an
    // int ends at 16383 and doesn't overflow.
    const std::pair<const char*, int> typed[] = {
        { "Bank 12", 12 }, { "1a2", 12 }, { "", -1 }, { "no bank", -1 }, { "0", 0 }, { "99999999999999999999", 16383 },
    };
    for (auto [text, bank] : typed)
        EXPECT_EQ (probe (panel).getBankField().getValueFromText (text), bank) << text;
    EXPECT_EQ (nq::ui::BankField::textForBank (12.0), "Bank 12");
}

TEST_F (InspectorTest, ARackShowsItsChannelAndSwitchesItsOutputs)
{
    auto created = racks->createRackInstrument (rackInstrumentId(), "Drums");
    ASSERT_TRUE (created);
    auto* midiTrack = *created;
    const auto rackId = racks->getRole (*midiTrack)->rackId;
    // The menu outlines and the second output track below need exactly two output pairs.
    ASSERT_EQ (racks->getRack (rackId)->pairNames.size(), 2);
    auto& panel = makeInspector();
    panel.setTrack (midiTrack);

    EXPECT_EQ (probe (panel).getRackLabel().getText(), "Rack instrument: Drums");
    EXPECT_FALSE (probe (panel).getReplaceInstrumentButton().isVisible());
    EXPECT_EQ (probe (panel).getChannelBox().getSelectedId(), 1);
    EXPECT_EQ (probe (panel).getChannelBox().getBounds(), R (9, 68, 79, 22));
    // Three controls share the span from 9 to 251 with gaps of 2: 242 - 4 = 238 gives 79, 79 and
    // 80, the last taking the spare pixels.
    EXPECT_EQ (probe (panel).getMidiTrackButton().getBounds(), R (90, 68, 79, 22));
    EXPECT_EQ (probe (panel).getOutputsButton().getBounds(), R (171, 68, 80, 22));
    EXPECT_FALSE (probe (panel).getProgramBox().isVisible());

    probe (panel).getChannelBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (racks->getRole (*midiTrack)->channel, 3);
    probe (panel).getMidiTrackButton().onClick();
    EXPECT_EQ (racks->getRack (rackId)->numMidiTracks, 2) << "another MIDI track on a free channel";

    nq::ui::MenuReply reply;
    juce::StringArray outline;
    // The outline is taken inside the handler, where the menu object is at hand; a later opening
    // overwrites both the outline and the reply.
    nq::ui::ScopedMenuHandler handler (
        [&] (juce::PopupMenu menu, const juce::PopupMenu::Options&, nq::ui::MenuReply r)
        {
            outline = nq::test::outlineOf (menu);
            reply = std::move (r);
        });
    probe (panel).getOutputsButton().onClick();
    // In an outline the number after # is the item id to reply with. Id 1 is the pair at index 0,
    // which is on from the start, and id 2 the pair at index 1.
    EXPECT_EQ (outline, juce::StringArray ({ "[Outputs of Drums]", "Output 1+2 #1 ticked", "Output 3+4 #2" }));
    // Choosing an unticked pair switches it on and creates its output track, found under pair
    // index 1.
    reply (2);
    auto* second = racks->findOutputTrack (rackId, 1);
    ASSERT_NE (second, nullptr);

    panel.setTrack (second);
    EXPECT_EQ (probe (panel).getRackLabel().getText(), "Output 3+4 of Drums");
    EXPECT_TRUE (probe (panel).getOutputsButton().isVisible());
    EXPECT_FALSE (probe (panel).getChannelBox().isVisible());
    EXPECT_FALSE (probe (panel).getMidiTrackButton().isVisible());
    // The output button is the only control left in the row for an output track, so it takes the
    // whole span from 9 to 251.
    EXPECT_EQ (probe (panel).getOutputsButton().getBounds(), R (9, 68, 242, 22));

    probe (panel).getOutputsButton().onClick();
    EXPECT_EQ (outline, juce::StringArray ({ "[Outputs of Drums]", "Output 1+2 #1 ticked", "Output 3+4 #2 ticked" }));
    panel.setTrack (midiTrack); // the shown track is the one switched off
    // This reply was caught while the output track was shown and is given after the panel moved to
    // the MIDI track. It still acts on the same rack: the pair is ticked, so choosing it removes
    // its track.
    reply (2);
    EXPECT_EQ (racks->findOutputTrack (rackId, 1), nullptr);

    // a plain track shows none of the block
    auto& plain = addTrack ("Plain");
    panel.setTrack (&plain);
    // These controls were in use a moment ago for the rack, so setTrack has to hide them, not
    // merely leave them alone.
    for (auto* part : std::initializer_list<juce::Component*> {
             &probe (panel).getRackLabel(), &probe (panel).getChannelBox(), &probe (panel).getMidiTrackButton(),
             &probe (panel).getOutputsButton(), &probe (panel).getProgramBox(), &probe (panel).getBankField() })
        EXPECT_FALSE (part->isVisible());
}

TEST_F (InspectorTest, SendRowsReachTheServiceAndSurviveItsNotification)
{
    auto& track = addTrack ("Vocal");
    auto fx = sends->createFxTrack ("Reverb");
    ASSERT_TRUE (fx);
    auto& panel = makeInspector();

    panel.setTrack (*fx);
    EXPECT_EQ (probe (panel).getNumSendRows(), 0);
    EXPECT_FALSE (probe (panel).getSendsHeader().isVisible()) << "an FX track has no sends";

    panel.setTrack (&track);
    // There is one row for the one FX track, although nothing has been sent to it yet.
    ASSERT_EQ (probe (panel).getNumSendRows(), 1);
    EXPECT_TRUE (probe (panel).getSendsHeader().isVisible());
    // A SafePointer turns null when its component is deleted, which reveals whether a notification
    // rebuilt the rows. A rebuild would take the slider away from under the mouse during a drag.
    juce::Component::SafePointer<nq::ui::SendRow> row (&probe (panel).getSendRow (0));
    row->getLevelSlider().setValue (-10.0, juce::sendNotificationSync);
    // Checked before any messages are delivered, so the level must reach the service inside the
    // slider's callback.
    EXPECT_NEAR (sends->getSends (track)[0].levelDb, -10.0f, 0.05f) << "at once";
    nq::test::deliverPendingMessages(); // the service's notification
    ASSERT_NE (row, nullptr) << "the row being dragged stays";
    EXPECT_TRUE (row->getPreFaderButton().isEnabled());
    // triggerClick only posts the click, so the pre-fader state changes once the messages are
    // delivered.
    row->getPreFaderButton().triggerClick();
    nq::test::deliverPendingMessages();
    EXPECT_TRUE (sends->getSends (track)[0].preFader);

    ASSERT_TRUE (sends->createFxTrack ("Delay"));
    nq::test::deliverPendingMessages();
    // The second row arrives through the notification alone; setTrack isn't called again.
    EXPECT_EQ (probe (panel).getNumSendRows(), 2);
}
} // namespace
