#pragma once

#include "nq/piano/body/InstrumentBody.h"
#include "nq/piano/engine/OutputStage.h"
#include "nq/piano/engine/PianoEngine.h"

#include "nq/plugins/player/MidiPlayback.h"
#include "nq/plugins/presets/PresetManager.h"
#include "nq/products/ProductProcessor.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace nq::piano
{
/** Sostavo's processor: drives the piano engine from its parameters and MIDI, and passes the sound
    through the output stage. */
class PianoProcessor
    : public products::ProductProcessor
    , private juce::Timer
{
public:
    PianoProcessor();
    /** Builds the body and room responses with the given jobs (a test decides when they run). */
    explicit PianoProcessor (std::unique_ptr<ResponseJobs> responseJobs);
    ~PianoProcessor() override;

    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    /** "presets" in "Tolvane/Sostavo" of the user's application-data folder; not created here. */
    static juce::File userPresetDirectory();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override { return 30.0; }
    juce::StringArray getCredits() const override;
    /** A fresh description on every call: the drawing's height follows the selected model. */
    plugins::ui::PanelDescription describePanel() override;
    juce::AudioProcessorEditor* createProductEditor() override;

    /** Message thread; the views read its published activity. */
    PianoEngine& getEngine() noexcept { return *engine; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    plugins::presets::PresetManager& getPresetManager() noexcept { return presetManager; }
    const OutputStage& getOutputStage() const noexcept { return outputStage; }
    const InstrumentBody& getBody() const noexcept { return body; }
    /** The song player whose notes join the host's MIDI every block, transposed like played notes. */
    plugins::player::MidiPlayer& getMidiPlayer() noexcept { return playback.player; }
    /** Reads a song and, when it reads, stops the player and hands it over (message thread). */
    core::Result<void> loadMidiSong (const juce::File& file);
    /** The user's song folders and files (message thread). */
    plugins::player::MidiLibrary& getMidiLibrary() noexcept { return playback.library; }
    /** Library and player together, as the song player panel takes them (message thread). */
    plugins::player::MidiPlayback& getMidiPlayback() noexcept { return playback; }
    /** Replaces the song library by one read from that settings file (message thread). */
    void useMidiLibraryFile (const juce::File& settingsFile)
    {
        playback.library = plugins::player::MidiLibrary (settingsFile);
    }
    /** Has the body and room responses whose settings changed rebuilt in the background (message thread;
        the timer calls it; offline, the rendering thread before each block). Returns at once. */
    void updateResponses();
    /** The model the "model" parameter selects. */
    ModelKind getEffectiveModel() const noexcept;

    /** Applies one MIDI message to the engine (audio thread). */
    void handleMidi (const juce::MidiMessage& message) noexcept;

private:
    void registerFactoryPresets();
    void applyParameters() noexcept;
    void renderSection (juce::AudioBuffer<float>& buffer, int start, int count) noexcept;
    void timerCallback() override { updateResponses(); }

    struct EngineDeleter
    {
        void operator() (PianoEngine* engine) const noexcept;
    };

    std::array<plugins::PlainValue, 31> values {};
    juce::MidiKeyboardState keyboardState;
    std::array<int, 128> soundingNotes {};
    plugins::presets::PresetManager presetManager;
    juce::MidiBuffer blockEvents;
    plugins::player::MidiPlayback playback { plugins::player::MidiLibrary (
                                                 plugins::player::MidiLibrary::defaultSettingsFile ("Sostavo")),
                                             {} };
    std::unique_ptr<PianoEngine, EngineDeleter> engine;
    InstrumentBody body;
    Perspective perspective;
    OutputStage outputStage;
    OutputStage::Settings outputSettings;
    int maximumSection = 256;
    // The message thread and an offline rendering thread both ask for builds; held only while asking.
    std::mutex responseRequests;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoProcessor)
};
} // namespace nq::piano
