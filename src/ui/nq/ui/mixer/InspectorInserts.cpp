// The inspector's instrument block, insert slots and bake section.

#include "nq/ui/mixer/Inspector.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/window/MenuSeam.h"
#include "nq/ui/plugins/PluginMenu.h"

namespace nq::ui
{
namespace theme = plugins::ui::theme;

void Inspector::setUpInsertSection()
{
    instrumentHeader.setText (TRANS ("Instrument"), juce::dontSendNotification);
    instrumentHeader.setFont (juce::Font (11.0f));
    instrumentHeader.setColour (juce::Label::textColourId, theme::textSecondary);
    instrumentName.setFont (juce::Font (12.0f));
    instrumentName.setTooltip (TRANS ("Double-click opens the plugin window"));
    // Makes the label's mouse events reach mouseDoubleClick(). The false leaves out events of
    // components nested inside the label.
    instrumentName.addMouseListener (this, false);
    openInstrumentButton.onClick = [this] { openInstrument(); };
    replaceInstrumentButton.onClick = [this] { chooseInstrument(); };

    for (auto& slot : slots)
    {
        slot.pluginService = &pluginService;
        // Capturing the slot by reference works because the slots sit in a fixed array inside the
        // inspector: they never move and live as long as it does.
        slot.onChoosePlugin = [this, &slot] { choosePluginForSlot (slot); };
        // the slot's own preset failures are shown, not logged
        slot.onError = [this] (const juce::String& message)
        {
            if (onError)
                onError (message);
        };
    }

    bakeLabel.setText (TRANS ("Bake"), juce::dontSendNotification);
    bakeLabel.setFont (juce::Font (11.0f));
    bakeLabel.setColour (juce::Label::textColourId, theme::textSecondary);
    bakeTrackButton.onClick = [this] { bake (BakeAction::bakeTrack); };
    bakeInsertsButton.onClick = [this] { bake (BakeAction::bakeInserts); };
    unbakeButton.onClick = [this] { bake (BakeAction::unbake); };
}

// Without an instrument on the track, or without a handler, the click has no effect. The handler
// receives the instrument's id, not a pointer to the plug-in.
void Inspector::openInstrument()
{
    if (track == nullptr || !onOpenInstrument)
        return;
    if (const auto instrument = pluginService.getInstrument (*track))
        onOpenInstrument (instrument->id);
}

// The answer arrives in a callback that may run after the panel or its track has gone, hence the
// SafePointer and the second null check. The list is captured by value so that the result still
// indexes the entries the user saw.
void Inspector::chooseInstrument()
{
    if (track == nullptr)
        return;
    const auto instruments = pluginService.getAvailableInstruments();
    showMenu (buildPluginMenu (instruments, 1),
              juce::PopupMenu::Options().withTargetComponent (&replaceInstrumentButton),
              [inspector = juce::Component::SafePointer<Inspector> (this), instruments] (int result)
              {
                  // Results count from 1: result 1 is instruments[0]. A dismissed menu gives 0 and
                  // ends here, as does a number past the list.
                  if (inspector == nullptr || inspector->track == nullptr || result < 1 || result > instruments.size())
                      return;
                  if (auto replaced = inspector->pluginService.setInstrument (*inspector->track,
                                                                              instruments[result - 1].identifier))
                      inspector->refresh();
                  else
                      inspector->reportError (replaced.error());
              });
}

// The slot merely anchors the menu on screen; its number is not passed on. Callback and numbering
// work as in chooseInstrument(), but success needs no refresh() here.
void Inspector::choosePluginForSlot (juce::Component& slot)
{
    if (track == nullptr)
        return;
    const auto effects = pluginService.getAvailableEffects();
    showMenu (buildPluginMenu (effects, 1), juce::PopupMenu::Options().withTargetComponent (&slot),
              [inspector = juce::Component::SafePointer<Inspector> (this), effects] (int result)
              {
                  if (inspector == nullptr || inspector->track == nullptr || result < 1 || result > effects.size())
                      return;
                  // the plug-in service places the effect; its notification refreshes the panel
                  if (auto inserted =
                          inspector->pluginService.insertPlugin (*inspector->track, effects[result - 1].identifier);
                      !inserted)
                      inspector->reportError (inserted.error());
              });
}

// Binds each slot to the insert now at its position. The callbacks carry the insert's id, not its
// index, so they must be set again whenever the order or the number of inserts changes. Inserts
// beyond numInsertSlots have no slot.
void Inspector::refreshInserts()
{
    if (track == nullptr)
        return;
    const auto inserts = pluginService.getInserts (*track);
    for (int i = 0; i < numInsertSlots; ++i)
    {
        auto& slot = slots[(size_t)i];
        const int number = i + 1;
        // A slot that has become empty drops its callbacks too; otherwise they would still hold
        // the id of an insert that is no longer there.
        if (i >= inserts.size())
        {
            slot.setInsert (std::nullopt);
            slot.setBakeMarked (false);
            slot.onOpenEditor = nullptr;
            slot.onSetEnabled = nullptr;
            slot.onRemove = nullptr;
            slot.getSidechainSources = nullptr;
            slot.onSidechainChosen = nullptr;
            slot.onBakeMarkClick = nullptr;
            continue;
        }

        const auto& insert = inserts.getReference (i);
        const auto id = insert.id;
        slot.setInsert (insert);
        // Marks always run from slot 1 without gaps, so one count describes them: with bakeMarks
        // at 3, slots 1 to 3 are marked. A locked insert is already baked and never shows a mark.
        slot.setBakeMarked (!insert.locked && bakeMarks >= number);
        // The locked state is copied and holds until the next refreshInserts(). A baked insert
        // answers with the message through onError instead of opening its window.
        slot.onOpenEditor = [this, id, locked = insert.locked]
        {
            if (locked)
            {
                if (onError)
                    onError (
                        TRANS ("This insert is baked. To edit it, first use \"Unbake\" (Inspector or track header)."));
            }
            else if (onOpenInsert)
            {
                onOpenInsert (id);
            }
        };
        slot.onSetEnabled = [this, id] (bool enabled) { report (pluginService.setInsertEnabled (id, enabled)); };
        slot.onRemove = [this, id] { report (pluginService.removeInsert (id)); };
        slot.getSidechainSources = [this, id] { return pluginService.getSidechainSources (id); };
        slot.onSidechainChosen = [this, id] (const juce::String& sourceTrackId)
        { report (pluginService.setSidechainSource (id, sourceTrackId)); };
        // Captures the position instead of the id, because marks belong to slot numbers.
        slot.onBakeMarkClick = [this, number] { toggleBakeMark (number); };
    }
}

void Inspector::toggleBakeMark (int slotNumber)
{
    // With three marks, a click on slot 2 leaves 1, a click on slot 3 leaves 2, and a click on
    // slot 5 extends to 5. Slot numbers start at 1, so a click on a marked slot 1 gives 0, no
    // marks.
    bakeMarks = bakeMarks >= slotNumber ? slotNumber - 1 : slotNumber;
    refreshInserts();
    // The section's label states the number of marks, so it has to follow.
    if (track != nullptr)
        refreshBake (trackService.getTrackInfo (*track));
}

// Visibility depends on the kind of track and its rack role, the enabled state also on what is
// baked. It must run after refresh() has made all children visible, or that loop would undo the
// hiding.
void Inspector::refreshBake (const services::TrackInfo& info)
{
    using services::TrackKind;
    const auto kind = info.kind;
    const auto& group = info.bakedInto;
    const auto rackRole = info.inRack;

    const auto sectionShown = kind != TrackKind::fx && kind != TrackKind::externalMidi && !rackRole;
    bakeLabel.setVisible (sectionShown);
    bakeTrackButton.setVisible (sectionShown && kind == TrackKind::instrument);
    bakeInsertsButton.setVisible (sectionShown);
    unbakeButton.setVisible (sectionShown);

    // A track baked into a group cannot be baked by itself.
    const auto canBake = kind != TrackKind::fx && group.isEmpty() && !rackRole;
    bakeTrackButton.setEnabled (canBake);
    bakeInsertsButton.setEnabled (canBake);
    unbakeButton.setEnabled (info.baked);
    // The instrument can be replaced only while neither the track nor a group around it has baked
    // it.
    replaceInstrumentButton.setEnabled (!info.baked && group.isEmpty());

    // The order sets the priority: being baked into a group outranks the track's own bake, and
    // both outrank the marks, which are counted only on a track that is still live.
    if (group.isNotEmpty())
        bakeLabel.setText (plugins::i18n::format (TRANS ("Bake: baked into group \"{group}\""), { { "group", group } }),
                           juce::dontSendNotification);
    else if (info.baked)
        bakeLabel.setText (TRANS ("Bake: baked"), juce::dontSendNotification);
    else if (bakeMarks < 1)
        bakeLabel.setText (TRANS ("Bake"), juce::dontSendNotification);
    else
        bakeLabel.setText (plugins::i18n::format (TRANS ("Bake: inserts 1 to {count} marked"),
                                                  { { "count", juce::String (bakeMarks) } }),
                           juce::dontSendNotification);

    // For a group the same button bakes the group. The text affects the button's width, which
    // resized() measures, so refresh() lays out after this call.
    bakeInsertsButton.setLabel (kind == TrackKind::group ? TRANS ("Group") : TRANS ("Inserts"));
}

void Inspector::bake (BakeAction action)
{
    // No marks means all inserts, passed as -1; two marks are passed as 2. The count goes along
    // with each action, including those not about inserts.
    if (track != nullptr && onBake)
        onBake (track, action, bakeMarks < 1 ? -1 : bakeMarks);
}

void Inspector::updateInsertMeters()
{
    if (track == nullptr)
        return;
    const auto values = pluginService.getInsertGainReductionsDb (*track);
    // The list may be shorter than the slot array. The remaining slots get no value, which also
    // clears a reading left from an insert since removed.
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i].setMeterDb (i < values.size() ? values[i] : std::nullopt);
}
} // namespace nq::ui
