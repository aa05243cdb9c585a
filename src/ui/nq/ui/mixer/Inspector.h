#pragma once

#include "nq/core/Error.h"
#include "nq/services/mixing/MixerService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/mixing/SendService.h"
#include "nq/services/tracks/TrackInfo.h"
#include "nq/ui/lanes/BakeAction.h"
#include "nq/ui/dialogs/BankField.h"
#include "nq/ui/look/IconButton.h"
#include "nq/ui/mixer/InsertSlot.h"
#include "nq/ui/mixer/LevelMeter.h"
#include "nq/ui/mixer/SendRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace nq::services
{
class ExternalMidiService;
class RackService;
class TrackService;
} // namespace nq::services

namespace nq::ui
{
/** The side panel that shows and edits the one track selected in the arrangement: name and
    kind, the instrument, a rack or external-MIDI block, input and output, eight insert slots,
    the bake section, the sends and the channel controls. Without a track it shows a hint.
    The shown track is not owned: the owner hands it another track or none before it goes.
    Message thread only. */
class Inspector
    : public juce::Component
    , private services::PluginService::Listener
    , private services::SendService::Listener
    , private services::MixerService::Listener
    , private juce::Timer
{
public:
    static constexpr int numInsertSlots = 8;

    Inspector (services::TrackService&, services::MixerService&, services::PluginService&, services::SendService&,
               services::RackService&, services::ExternalMidiService&);
    ~Inspector() override;

    std::function<void (const juce::String& insertId)> onOpenInsert;
    std::function<void (const juce::String& insertId)> onOpenInstrument;
    /** The bake command for the track; the count of marked inserts from the first, -1 for all. */
    std::function<void (te::AudioTrack* track, BakeAction action, int slotCount)> onBake;
    std::function<void (const juce::String& message)> onError;

    /** Shows the track (null: none); another track than before clears the bake marks. */
    void setTrack (te::AudioTrack* track);
    te::AudioTrack* getTrack() const noexcept { return track; }
    /** Reads everything shown from the services again. */
    void refresh();
    /** Logs the failure and hands its message to onError. */
    void reportError (const core::Error& error);

    void rebuildInputChoices (const services::TrackInfo& info);
    void rebuildOutputChoices (const services::TrackInfo& info);
    /** Volume and pan follow the mixer (automation) unless the user holds them. */
    void followAutomation();

    // the instrument, inserts and bake section
    void chooseInstrument();
    void choosePluginForSlot (juce::Component& slot);
    void refreshInserts();
    /** Marks slots 1 to the slot (or unmarks it and every slot after it). */
    void toggleBakeMark (int slotNumber);
    void refreshBake (const services::TrackInfo& info);
    void updateInsertMeters();

    // the sends and the rack and external-MIDI block
    /** Shows the track's sends; keeps the rows while the FX tracks stay the same, in the same
        order, so that a send being dragged keeps its row. */
    void refreshSends();
    void refreshRack();
    void showOutputsMenu();
    /** Sends the chosen program and bank to the external MIDI track. */
    void applyProgram();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void timerCallback() override;

private:
    friend class InspectorProbe; // the tests' view of the parts and the bake marks

    /** Which block the rack row shows. */
    enum class RackRow
    {
        none,
        externalMidi,
        rackMidi,
        rackOutput
    };

    void insertsChanged() override;
    void sendsChanged() override;
    void mixerChanged() override;

    void setUpTrackControls();
    void setUpInsertSection();
    void setUpRackSection();
    void openInstrument();
    void bake (BakeAction action);
    void sendTrim();
    void report (const core::Result<void>& result);
    void layOutRackRow (juce::Rectangle<int>& area, int x, int width);

    services::TrackService& trackService;
    services::MixerService& mixerService;
    services::PluginService& pluginService;
    services::SendService& sendService;
    services::RackService& rackService;
    services::ExternalMidiService& externalMidiService;

    te::AudioTrack* track = nullptr;
    int bakeMarks = 0;
    juce::Array<services::AudioInputInfo> inputChoices;
    juce::Array<services::OutputInfo> outputChoices;
    std::vector<std::unique_ptr<SendRow>> sendRows;
    RackRow rackRow = RackRow::none;
    bool trimDragging = false; // between a trim gesture's start and end

    juce::Label nameLabel, kindLabel, instrumentHeader, instrumentName;
    IconButton openInstrumentButton, replaceInstrumentButton;
    juce::Label rackLabel;
    juce::ComboBox channelBox;
    IconButton midiTrackButton, outputsButton;
    juce::ComboBox programBox;
    BankField bankField;
    juce::Label inputHeader;
    juce::ComboBox inputBox;
    juce::Label outputHeader;
    juce::ComboBox outputBox;
    juce::Label insertsHeader;
    std::array<InsertSlot, numInsertSlots> slots;
    juce::Label bakeLabel;
    IconButton bakeTrackButton, bakeInsertsButton, unbakeButton;
    juce::Label sendsHeader;
    juce::Slider pan, trim;
    juce::TextButton phase;
    juce::Slider volume;
    LevelMeter meter;
    juce::TextButton recordButton, muteButton, soloButton;
};
} // namespace nq::ui
