#pragma once

#include "nq/core/Error.h"
#include "nq/services/tracks/TrackInfo.h"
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
class MixerService;
class PluginService;
class SendService;
class TrackService;
} // namespace nq::services

namespace nq::ui
{
/** One channel of the mix console for one audio track: colour bar and name, four insert slots,
    a row per FX send, trim with phase, pan, output, mute, solo, fader and meter. It calls the
    services directly; the console polls its meters and automated values at 30 Hz while it
    shows. Message thread only; the console destroys it before its track goes. */
class ChannelStrip : public juce::Component
{
public:
    static constexpr int numInsertSlots = 4;
    /** The fader's least length; a lower console scrolls rather than squeeze it. */
    static constexpr int minFaderHeight = 80;
    /** The height that shows every part with the fader at its least length. */
    int getMinimumHeight() const noexcept;

    ChannelStrip (services::TrackService&, services::MixerService&, services::PluginService&, services::SendService&,
                  te::AudioTrack& track, juce::Colour colour);
    ~ChannelStrip() override;

    void mouseDown (const juce::MouseEvent&) override;

    std::function<void (const juce::String& insertId)> onOpenInsert;
    std::function<void (const juce::String& message)> onError;
    /** The strip's name was clicked: the owner selects its track. */
    std::function<void()> onSelect;

    /** Reads everything the strip shows from the services again. */
    void refresh();
    /** Shows the track's sends; keeps the rows when the FX tracks are the same, in the same order,
        so that a send being dragged keeps its row. */
    void refreshSends();
    /** Offers the effect plug-ins in a menu at the clicked slot and inserts the chosen one on the track. */
    void choosePluginForSlot (juce::Component& slot);
    /** Logs the failure and hands its message to onError. */
    void reportError (const core::Error& error);

    te::AudioTrack& getTrack() const noexcept { return track; }
    bool isBusStrip() const noexcept { return isBus; }

    // the parts, for the console's layout checks and for tests
    InsertSlot& getInsertSlot (int index) noexcept
    {
        return slots[(size_t)juce::jlimit (0, numInsertSlots - 1, index)];
    }
    int getNumSendRows() const noexcept { return (int)sendRows.size(); }
    SendRow& getSendRow (int index) noexcept { return *sendRows[(size_t)index]; }
    juce::Slider& getFader() noexcept { return fader; }
    juce::Slider& getPanKnob() noexcept { return pan; }
    juce::Slider& getTrimKnob() noexcept { return trim; }
    juce::TextButton& getPhaseButton() noexcept { return phase; }
    juce::TextButton& getMuteButton() noexcept { return muteButton; }
    juce::TextButton& getSoloButton() noexcept { return soloButton; }
    juce::ComboBox& getOutputSelector() noexcept { return output; }
    juce::Label& getNameLabel() noexcept { return name; }
    LevelMeter& getLevelMeter() noexcept { return meter; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One 30 Hz poll of the levels and automated values (the console's timer calls it). */
    void poll();

private:
    void report (const core::Result<void>& result);
    void sendTrim();

    services::TrackService& trackService;
    services::MixerService& mixerService;
    services::PluginService& pluginService;
    services::SendService& sendService;
    te::AudioTrack& track;
    const juce::Colour colour;

    juce::Label name;
    std::array<InsertSlot, numInsertSlots> slots;
    juce::Slider pan, trim, fader;
    juce::TextButton phase, muteButton, soloButton;
    LevelMeter meter;
    juce::ComboBox output;
    bool isBus = false;
    bool trimDragging = false; // between a trim drag's start and end
    std::vector<std::unique_ptr<SendRow>> sendRows;
    juce::Array<services::OutputInfo> outputChoices;
};
} // namespace nq::ui
