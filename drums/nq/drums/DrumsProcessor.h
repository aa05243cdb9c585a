#pragma once

#include "nq/drums/engine/DrumKit.h"
#include "nq/drums/processor/SettingsReader.h"

#include "nq/plugins/player/MidiPlayback.h"
#include "nq/plugins/presets/PresetManager.h"
#include "nq/products/ProductProcessor.h"

#include <array>
#include <atomic>

namespace nq::drums
{
/** Kettavo's processor: the parameter tree, the settings reader, the kit engine and the audition
    slots. The audio thread merges the host's MIDI, cuts the block at every event and drives the kit
    sample-accurately; a 4 Hz timer on the message thread hands room and microphone changes over
    (offline, the rendering thread builds them before the block they affect). */
class DrumsProcessor
    : public products::ProductProcessor
    , private juce::Timer
{
public:
    DrumsProcessor();
    ~DrumsProcessor() override;

    static Info info();

    /** "presets" in "Tolvane/Kettavo" of the user's application-data folder; not created here. */
    static juce::File userPresetDirectory();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    /** Offline the room is built on the rendering thread before the block it affects, not by the timer. */
    void setNonRealtime (bool isNonRealtime) noexcept override;
    double getTailLengthSeconds() const override { return 8.0; }
    juce::StringArray getCredits() const override;
    /** Kettavo's own window with its Kit, Mixer and Room pages. */
    juce::AudioProcessorEditor* createProductEditor() override;

    plugins::presets::PresetManager& getPresetManager() noexcept { return presetManager; }
    DrumKit& getKit() noexcept { return kit; }
    Mixer& getMixer() noexcept { return kit.getMixer(); }
    const SettingsReader& getSettingsReader() const noexcept { return settingsReader; }
    RoomShape getEffectiveRoom() const noexcept { return settingsReader.readRoom(); }
    MicSetup getEffectiveMicSetup() const noexcept { return settingsReader.readMicSetup(); }
    EffectSettings readEffects (std::size_t strip) const noexcept { return settingsReader.readEffects (strip); }
    /** The parameter tree at its defaults, taken before any state was restored. */
    const juce::ValueTree& getDefaultState() const noexcept { return defaultState; }

    /** The song player whose events join the host's MIDI every block. */
    plugins::player::MidiPlayer& getMidiPlayer() noexcept { return playback.player; }
    /** The song library and player the player panel drives. */
    plugins::player::MidiPlayback& getMidiPlayback() noexcept { return playback; }

    /** The global controls: room, overheads, room microphones, playing and master. Message thread. */
    plugins::ui::PanelDescription describePanel() override;
    /** A piece's inspector: its parameters by what they shape, the model's description and its notes. */
    plugins::ui::PanelDescription describePiece (Piece piece);
    /** One line on what the piece plays now: the recording, or the model's size, material and pitch. */
    juce::String describeModel (Piece piece) const;
    /** A strip's gate, transients, saturation and compressor with its reduction meter; 16 and up the master. */
    plugins::ui::PanelDescription describeEffects (std::size_t strip);
    /** Whether any of the strip's five effects is switched on. */
    bool hasActiveEffects (std::size_t strip);

    /** Message thread: queues one hit for the next block; note clamped to 0..127, velocity to 0.05..1. */
    void audition (int note, float velocity) noexcept;
    /** Audio thread: one MIDI message to the kit. */
    void handleMidi (const juce::MidiMessage& message) noexcept;
    /** Renders the kit into channels 0 and 1 from the first sample, in chunks the kit accepts. */
    void renderSection (juce::AudioBuffer<float>& buffer, int firstSample, int numSamples) noexcept;

private:
    void timerCallback() override;

    SettingsReader settingsReader;
    DrumKit kit;
    std::array<std::atomic<float>, 128> auditionSlots {};
    plugins::player::MidiPlayback playback { plugins::player::MidiLibrary (
                                                 plugins::player::MidiLibrary::defaultSettingsFile ("Kettavo")),
                                             {} };
    juce::MidiBuffer blockMidi;
    juce::ValueTree defaultState;
    plugins::presets::PresetManager presetManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumsProcessor)
};
} // namespace nq::drums
