#pragma once

#include "nq/engine/TestToneSource.h"
#include "nq/services/midi/MidiService.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>
#include <vector>

namespace nq::engine
{
class EngineContext;
}

namespace nq::ui
{
/** The audio settings dialog's content: the framework's device selector on the engine's device
    manager, a test tone to check the output, and a switch per MIDI input with a rescan button.
    The tone plays while its button is on and this lives. Message thread; the tone renders on the
    device's thread. */
class AudioSettingsComponent
    : public juce::Component
    , private services::MidiService::Listener
{
public:
    AudioSettingsComponent (engine::EngineContext&, services::MidiService&);
    ~AudioSettingsComponent() override;

    /** One switch per MIDI input, or the notice when there is none. */
    void rebuildMidiList();

    void resized() override;

    // the parts, for tests
    juce::TextButton& getTestToneButton() noexcept { return toneButton; }
    juce::Slider& getFrequencySlider() noexcept { return frequency; }
    juce::TextButton& getRescanButton() noexcept { return rescan; }
    juce::Label& getEmptyNotice() noexcept { return emptyNotice; }
    juce::Label& getMidiHeader() noexcept { return midiHeader; }
    juce::Component& getDeviceSelector() noexcept { return *selector; }
    int getNumInputToggles() const noexcept { return (int)inputToggles.size(); }
    juce::ToggleButton& getInputToggle (int index) noexcept { return *inputToggles[(size_t)index]; }
    juce::AudioSourcePlayer& getPlayer() noexcept { return player; }

private:
    void midiDevicesChanged() override;

    engine::EngineContext& engineContext;
    services::MidiService& midiService;
    engine::TestToneSource tone;
    juce::AudioSourcePlayer player;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> selector;
    juce::TextButton toneButton, rescan;
    juce::Slider frequency;
    juce::Label frequencyLabel, midiHeader, emptyNotice;
    std::vector<std::unique_ptr<juce::ToggleButton>> inputToggles;
    juce::StringArray inputIds;
};
} // namespace nq::ui
