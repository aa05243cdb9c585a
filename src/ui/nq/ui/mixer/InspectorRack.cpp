// The inspector's send rows and its block for rack instruments and external MIDI tracks.

#include "nq/ui/mixer/Inspector.h"

#include "nq/plugins/i18n/Format.h"
#include "nq/plugins/ui/Theme.h"
#include "nq/services/midi/ExternalMidiService.h"
#include "nq/services/mixing/RackService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/ui/window/MenuSeam.h"

namespace nq::ui
{
namespace
{
// Fills the {number} placeholder of a text that is already translated: "Channel {number}" with 3
// becomes "Channel 3". The placeholder lets a translation put the number where its grammar needs
// it.
juce::String numbered (const juce::String& translated, int number)
{
    return plugins::i18n::format (translated, { { "number", juce::String (number) } });
}
} // namespace

void Inspector::setUpRackSection()
{
    rackLabel.setFont (juce::Font (11.0f));
    rackLabel.setColour (juce::Label::textColourId, plugins::ui::theme::textSecondary);

    // The item ids are the channels themselves, 1 to 16, so the selected id goes to the services
    // and back without conversion. A combo box keeps id 0 for "nothing selected".
    for (int channel = 1; channel <= 16; ++channel)
        channelBox.addItem (numbered (TRANS ("Channel {number}"), channel), channel);
    channelBox.setTooltip (
        TRANS ("MIDI channel of this track: clips and live playing go to the rack instrument on this channel"));
    channelBox.onChange = [this]
    {
        if (track == nullptr)
            return;
        // One box serves two kinds of track, so the role is asked for at the moment of the change:
        // a track with a rack role sends its channel to the rack service, any other to the
        // external MIDI service.
        const auto channel = channelBox.getSelectedId();
        if (rackService.getRole (*track))
            report (rackService.setMidiChannel (*track, channel));
        else
            report (externalMidiService.setChannel (*track, channel));
    };

    midiTrackButton.onClick = [this]
    {
        if (track == nullptr)
            return;
        // The role is read at the click, not captured at set-up, because these handlers are
        // installed once while the track shown can change. A track without a role does nothing.
        if (const auto role = rackService.getRole (*track))
            if (auto added = rackService.addMidiTrack (role->rackId, 0); !added)
                reportError (added.error());
    };
    outputsButton.onClick = [this] { showOutputsMenu(); };

    // Item ids are the program value plus 2, since -1 stands for no program change and id 0 cannot
    // be used: id 1 is -1, id 2 is program 0 (shown as "Program 1") and id 129 is program 127.
    // refreshRack() and applyProgram() must keep the same offset.
    programBox.addItem (TRANS ("No program change"), 1);
    for (int program = 1; program <= 128; ++program)
        programBox.addItem (numbered (TRANS ("Program {number}"), program), program + 1);
    programBox.setTooltip (TRANS ("Program change to the device: when changed and at every playback start"));
    // Program and bank share one handler because the service takes both in one call.
    programBox.onChange = [this] { applyProgram(); };
    bankField.onValueChange = [this] { applyProgram(); };
}

void Inspector::refreshSends()
{
    if (track == nullptr)
        return;
    // The wiring runs only for newly made rows. Rows survive a switch to another track with the
    // same FX tracks, so their handlers read the member track when they fire instead of capturing
    // it, while the FX track id is captured by value.
    showSends (sendRows, sendService.getSends (*track), *this,
               [this] (SendRow& row, const juce::String& fxTrackId)
               {
                   row.onLevelChange = [this, fxTrackId] (float db)
                   {
                       if (track != nullptr)
                           report (sendService.setSendLevel (*track, fxTrackId, db));
                   };
                   row.onPreFaderChange = [this, fxTrackId] (bool preFader)
                   {
                       if (track != nullptr)
                           report (sendService.setSendPreFader (*track, fxTrackId, preFader));
                   };
               });
}

// Decides which of the four rackRow cases the track is and sets up the shared controls for it.
// External MIDI is tested first and returns early; what remains is a rack's MIDI track, a rack's
// output track or neither. Values are set without notification, so showing them does not write
// them back to the services.
void Inspector::refreshRack()
{
    // With no track all three stay empty, and the code below then hides the whole block.
    std::optional<services::RackRole> role;
    std::optional<services::RackInfo> rack;
    std::optional<services::ExternalMidiSettings> external;
    if (track != nullptr)
    {
        role = rackService.getRole (*track);
        if (role)
            rack = rackService.getRack (role->rackId);
        external = externalMidiService.getSettings (*track);
    }
    programBox.setVisible (external.has_value());
    bankField.setVisible (external.has_value());

    if (external)
    {
        rackRow = RackRow::externalMidi;
        const auto info = trackService.getTrackInfo (*track);
        rackLabel.setVisible (true);
        rackLabel.setText (plugins::i18n::format (TRANS ("MIDI to: {name}"), { { "name", info.outputName } }),
                           juce::dontSendNotification);
        channelBox.setVisible (true);
        channelBox.setSelectedId (external->channel, juce::dontSendNotification);
        // The reverse of applyProgram(): -1 selects id 1, "No program change", and program 0
        // selects id 2.
        programBox.setSelectedId (external->program + 2, juce::dontSendNotification);
        bankField.setValue (external->bank, juce::dontSendNotification);
        midiTrackButton.setVisible (false);
        outputsButton.setVisible (false);
        return;
    }

    // The rack is looked up only through a role, so wherever rack holds a value role does too. A
    // role whose rack is not found is treated like no rack at all.
    const auto midiRole = rack && role->midi;
    rackRow = !rack ? RackRow::none : midiRole ? RackRow::rackMidi : RackRow::rackOutput;
    rackLabel.setVisible (rack.has_value());
    outputsButton.setVisible (rack.has_value());
    channelBox.setVisible (midiRole);
    midiTrackButton.setVisible (midiRole);
    if (!rack)
        return;

    replaceInstrumentButton.setVisible (false);
    if (midiRole)
    {
        rackLabel.setText (plugins::i18n::format (TRANS ("Rack instrument: {name}"), { { "name", rack->name } }),
                           juce::dontSendNotification);
        channelBox.setSelectedId (role->channel, juce::dontSendNotification);
    }
    else
    {
        // An index outside the list of names gives an empty output name instead of a read past its
        // end: with four names, -1 and 4 both do.
        const auto pair = role->outputPair;
        const auto output = pair >= 0 && pair < rack->pairNames.size() ? rack->pairNames[pair] : juce::String();
        rackLabel.setText (plugins::i18n::format (TRANS ("Output {output} of {name}"),
                                                  { { "output", output }, { "name", rack->name } }),
                           juce::dontSendNotification);
    }
}

void Inspector::showOutputsMenu()
{
    if (track == nullptr)
        return;
    const auto role = rackService.getRole (*track);
    const auto rack = role ? rackService.getRack (role->rackId) : std::nullopt;
    if (!rack)
        return;

    juce::PopupMenu menu;
    menu.addSectionHeader (plugins::i18n::format (TRANS ("Outputs of {name}"), { { "name", rack->name } }));
    // Menu ids are the pair plus 1, because a menu closed without a choice answers 0. The tick
    // marks an active output; a pair beyond the end of activeOutputs counts as inactive.
    for (int pair = 0; pair < rack->pairNames.size(); ++pair)
        menu.addItem (pair + 1,
                      plugins::i18n::format (TRANS ("Output {output}"), { { "output", rack->pairNames[pair] } }), true,
                      pair < rack->activeOutputs.size() && rack->activeOutputs[pair]);

    // The answer comes after this method has returned. The safe pointer turns null if the
    // inspector is deleted meanwhile, and the copied rack keeps the ids matched to the list that
    // was shown.
    showMenu (std::move (menu), juce::PopupMenu::Options().withTargetComponent (&outputsButton),
              [inspector = juce::Component::SafePointer<Inspector> (this), summary = *rack] (int result)
              {
                  if (inspector == nullptr || result < 1 || result > summary.pairNames.size())
                      return;
                  // Choosing an entry flips the state it had when the menu opened: result 3 is
                  // pair 2, and if that was ticked it is switched off.
                  const auto pair = result - 1;
                  const auto active = pair < summary.activeOutputs.size() && summary.activeOutputs[pair];
                  inspector->report (inspector->rackService.setOutputActive (summary.id, pair, !active));
              });
}

// Sends program and bank together, whichever of the two changed. Taking 2 from the id gives -1 for
// "No program change" and 0 to 127 for the programs; the bank field's value is rounded to a whole
// number.
void Inspector::applyProgram()
{
    if (track != nullptr)
        report (externalMidiService.setProgram (*track, programBox.getSelectedId() - 2,
                                                juce::roundToInt (bankField.getValue())));
}
} // namespace nq::ui
