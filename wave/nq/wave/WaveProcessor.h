#pragma once

#include "nq/wave/WaveParameters.h"
#include "nq/wave/engine/EngineSettings.h"
#include "nq/wave/engine/OutputStage.h"
#include "nq/wave/engine/VoiceEngine.h"

#include "nq/wave/presets/PresetLibrary.h"

#include "nq/plugins/presets/PresetManager.h"
#include "nq/products/ProductProcessor.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace nq::wave
{
/** Ondrel's processor: reads its 124 parameters into one settings record per block, feeds MIDI to the voice
    engine at each event's sample, and rebuilds the filter bank and output stage on a 200 ms message-thread
    timer when their choices change, so nothing is built on the audio thread. */
class WaveProcessor
    : public products::ProductProcessor
    , private juce::Timer
{
public:
    /** One modulation slot as read from its three parameters. */
    struct Modulation
    {
        engine::ModSource source = engine::ModSource::None;
        engine::ModTarget target = engine::ModTarget::None;
        float amount = 0.0f;
        bool active() const noexcept { return source != engine::ModSource::None && target != engine::ModTarget::None; }
    };

    WaveProcessor();
    ~WaveProcessor() override;

    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
    /** "presets" in "Tolvane/Ondrel" of the user's application-data folder; not created here. */
    static juce::File userPresetDirectory();

    static juce::String oscillatorId (int index, const char* control);
    static juce::String lfoId (int index, const char* control);
    static juce::String modulationId (int index, const char* field);
    static juce::String macroId (int index);

    static juce::String sourceName (engine::ModSource source);
    static juce::String sourceShortName (engine::ModSource source);
    static juce::String targetName (engine::ModTarget target);
    static juce::String targetParameterId (engine::ModTarget target);
    static engine::ModTarget targetForParameter (const juce::String& id);

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override { return 22.0; }
    plugins::ui::PanelDescription describePanel() override;

    // Message-thread queries for the editor.
    juce::AudioProcessorEditor* createProductEditor() override;

    plugins::presets::PresetManager& getPresetManager() noexcept { return presetManager; }
    /** The catalogue over the preset manager's presets, with favourites beside the user preset folder. */
    presets::PresetLibrary& getPresetLibrary() noexcept { return *presetLibrary; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    engine::VoiceEngine& getEngine() noexcept { return engine; }
    int getPlayedFilterCharacter() const noexcept { return playedFilterCharacter; }
    int getPlayedFilterType() const noexcept;
    float getOutputStageLoad() const noexcept;
    int wantedFilterCharacter() const noexcept;
    engine::OutputStageSpec getWantedOutputStage() const noexcept;

    // Modulation slots (message thread); every write is one host gesture.
    Modulation getModulation (int slot) const noexcept;
    int findModulation (engine::ModSource source, engine::ModTarget target) const noexcept;
    int addModulation (engine::ModSource source, engine::ModTarget target, float amount);
    void setModulationAmount (int slot, float amount);
    void removeModulation (int slot);
    void writeModulation (int slot, const char* field, float value);
    std::vector<int> modulationsOf (engine::ModTarget target) const;
    int getModulationCount() const noexcept;

    /** Runs the timer's work at once: collect retired objects, refresh filter character and output stage.
        Offline the rendering thread does it before every block instead, so a change plays from the next. */
    void timerCallback() override;

    /** Adds the factory presets to the preset manager, in table order. */
    void registerFactoryPresets();

private:
    void readSettings() noexcept;
    void handleMidi (const juce::MidiMessage& message) noexcept;
    void refreshFilterCharacter();
    void refreshOutputStage();
    void runUpkeep();

    WaveParameters parameters; // attached in the constructor
    juce::MidiKeyboardState keyboardState;
    juce::MidiBuffer blockEvents; // reserved in prepareToPlay
    plugins::presets::PresetManager presetManager;
    std::unique_ptr<presets::PresetLibrary> presetLibrary;
    engine::VoiceEngine engine;
    engine::EngineSettings settings;
    // The timer and an offline rendering thread both keep the engine; the real-time audio thread never takes it.
    std::mutex upkeep;
    int playedFilterCharacter = 0;
    engine::OutputStageSpec outputStageSpec;
    double sampleRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveProcessor)
};
} // namespace nq::wave
