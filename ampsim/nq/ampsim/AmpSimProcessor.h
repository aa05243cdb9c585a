#pragma once

#include "nq/ampsim/chain/RigChain.h"
#include "nq/ampsim/pedals/CircuitBuilders.h"
#include "nq/ampsim/recorder/TapeRecorder.h"
#include "nq/ampsim/rig/BlownAmpLayer.h"

#include "nq/core/Error.h"
#include "nq/plugins/graph/GraphDocument.h"
#include "nq/plugins/player/Metronome.h"
#include "nq/plugins/presets/PresetManager.h"
#include "nq/products/ProductProcessor.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace nq::ampsim
{
struct AmpModel;
class AmpModule;
class CabModule;
class CustomPedalModule;
class EditableCircuit;
class InputModule;
class OutputModule;

/**
    Brasko's processor: the rig chain with its pool of 54 modules runs the user's routing, followed by
    the blown-amplifier layer, the tape recorder and the metronome, whose clicks are never recorded.
    It also keeps the amplifier and pedal circuits the user builds and the part edits of the circuit
    devices in the state. Message thread, except the block callback (audio thread).
*/
class AmpSimProcessor
    : public products::ProductProcessor
    , public juce::Timer
    , private juce::ValueTree::Listener
{
public:
    AmpSimProcessor();
    /** Takes ownership of a chain over the pool or another one; the circuit documents are built with
        the given builders. */
    explicit AmpSimProcessor (std::unique_ptr<RigChain> chain, CircuitBuilders builders = {});
    ~AmpSimProcessor() override;

    static Info info();
    /** The 54 modules of the rig in pool order. */
    static std::unique_ptr<RigChain> createChain();
    static juce::AudioProcessorValueTreeState::ParameterLayout layoutFor (RigChain& chain);

    /** "presets" in "Tolvane/Brasko" of the user's application-data folder; not created here. */
    static juce::File userPresetDirectory();
    /** "amps" and "pedals" beside it. */
    static juce::File userAmpDirectory();
    static juce::File userPedalDirectory();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    /** The tail of the rig's chain (delays, reverbs, rooms), capped; any thread the host asks on. */
    double getTailLengthSeconds() const override;
    void setNonRealtime (bool isNonRealtime) noexcept override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    juce::AudioProcessorEditor* createProductEditor() override;

    // Accessors for the editor
    RigChain* getChain() noexcept { return chain.get(); }
    InputModule* getInput() noexcept { return input; }
    OutputModule* getOutput() noexcept { return output; }
    plugins::presets::PresetManager* getPresetManager() noexcept { return &presetManager; }
    plugins::graph::GraphDocument* getAmpCircuit() noexcept { return &ampCircuitDocument; }
    plugins::graph::GraphDocument* getPedalCircuit() noexcept { return &pedalCircuitDocument; }
    juce::UndoManager* getAmpCircuitUndo() noexcept { return &ampCircuitUndo; }
    juce::UndoManager* getPedalCircuitUndo() noexcept { return &pedalCircuitUndo; }
    EditableCircuit* getEditableCircuit (const juce::String& moduleId) const;
    TapeRecorder& getRecorder() noexcept { return recorder; }
    plugins::player::Metronome& getMetronome() noexcept { return metronome; }
    const BlownAmpLayer& getBlownLayer() const noexcept { return blownLayer; }
    /** What the editor's room reports: a first report of blown amplifiers starts a noise burst. */
    void setAmpsBlown (bool blown) noexcept;

    // Circuits and part edits (state properties "ampCircuit", "pedalCircuit", "circuitEdits")
    core::Result<void> applyAmpCircuit();
    core::Result<void> applyPedalCircuit();
    void storeCircuitEdits();
    void loadAmpCircuitFromState();
    void loadPedalCircuitFromState();
    void loadCircuitEditsFromState();
    void setCustomAmpModel (const AmpModel& model);

    /** The circuit view's bench of an unfinished amplifier as JSON, or empty; outlives the views and
        is not saved with the state. Message thread. */
    juce::String benchJson;

    /** Registers the compiled-in factory presets with the preset manager. */
    void registerFactoryPresets();

    /** Hands each amplifier the speaker loads of the cabs it feeds. */
    void updateSpeakerLoads();

    std::atomic<bool> ampsBlown { false };
    std::atomic<bool> blowPending { false };

private:
    void timerCallback() override;
    /** Module upkeep and retired plans freed, under the upkeep lock: the timer's work, which an
        offline render does on its own thread before every block. */
    void runUpkeep();
    /** What prepareToPlay does, under the upkeep lock. */
    void prepareRig (double sampleRate, int maximumBlockSize);
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void setStateText (const juce::Identifier& property, const juce::String& text);

    BlownAmpLayer blownLayer;
    TapeRecorder recorder;
    plugins::player::Metronome metronome;
    std::unique_ptr<RigChain> chain;
    InputModule* input = nullptr;
    AmpModule* amp = nullptr;
    CabModule* cab = nullptr;
    OutputModule* output = nullptr;
    plugins::presets::PresetManager presetManager;
    juce::ValueTree defaultState;
    CircuitBuilders circuitBuilders;
    juce::UndoManager ampCircuitUndo { 30000, 30 };
    plugins::graph::GraphDocument ampCircuitDocument;
    juce::String lastAmpCircuitJson;
    CustomPedalModule* customPedal = nullptr;
    juce::UndoManager pedalCircuitUndo { 30000, 30 };
    plugins::graph::GraphDocument pedalCircuitDocument;
    juce::String lastPedalCircuitJson;
    juce::String lastCircuitEditsJson;
    // A plug-in's timer runs on its own message thread while the host prepares, releases and restores
    // from another: the upkeep and those calls take turns. The real-time audio thread never takes it;
    // an offline one does, to build what its next block needs before it (it may wait).
    mutable std::mutex upkeepMutex;
    std::atomic<bool> routingChangedOffline { false }; // an offline upkeep rebuilt the plan: the timer tells the views
    bool preparedOffline = false; // host threads: the rig was last prepared for offline rendering
    mutable std::atomic<double> lastTailSeconds { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpSimProcessor)
};
} // namespace nq::ampsim
