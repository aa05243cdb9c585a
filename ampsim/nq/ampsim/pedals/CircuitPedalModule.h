#pragma once

#include "nq/ampsim/DeviceModule.h"
#include "nq/ampsim/EditableCircuit.h"
#include "nq/ampsim/pedals/CircuitPedal.h"
#include "nq/ampsim/pedals/CircuitPedalEngineHandover.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace nq::ampsim
{
/**
    A circuit-simulated stomp box of one pedal family (overdrive, fuzz, vintage phaser ...), mono: the
    selected record's netlist played on the first channel at 1.0 = 1 V, oversampled by the rig's
    quality (not at all where only its bucket brigade clips). Engines are built on the message
    thread whenever the model, the quality, the rate or the part edits change, and handed to the
    audio thread with a 10 ms crossfade.
*/
class CircuitPedalModule final
    : public DeviceModule
    , public EditableCircuit
{
public:
    /** What one family is: its kind (the id of the first copy), display name and description, its
        knobs in control order (parameter name and label), its switch (name and choices; none when
        the name is empty) and its record ids, the first the default. */
    struct Setup
    {
        struct Knob
        {
            const char* name = "";
            const char* label = "";
        };
        juce::String kind;
        const char* name = "";
        const char* description = "";
        std::vector<Knob> knobs;
        const char* switchName = "";
        std::vector<const char*> switchChoices;
        std::vector<std::string> records;
    };

    static Setup overdriveSetup();
    static Setup distortionSetup();
    static Setup fuzzSetup();
    static Setup muffSetup();
    static Setup vintagePhaserSetup();
    static Setup tremoloSetup();
    static Setup vintageCompSetup();
    static Setup vintageChorusSetup();
    static Setup vintageFlangerSetup();
    static Setup vintageDelaySetup();
    static Setup vintageOctaveSetup();
    static Setup vintageVibeSetup();

    /** The note shown while an edited circuit cannot play. */
    static constexpr const char* brokenEditNote = "These values stop the circuit working; the factory circuit plays.";

    CircuitPedalModule (Setup setup, int index);
    ~CircuitPedalModule() override;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (juce::dsp::AudioBlock<float> block) noexcept override;
    void processBypassed (juce::dsp::AudioBlock<float> block) override;
    /** The playing engine's oversampler latency; message thread. */
    int getLatencySamples() const override;
    /** The face of the selected record ("pedal-face/green-drive"); empty without records. */
    juce::String getFaceAssetId() const override;
    plugins::ui::PanelDescription describe() override;
    void updateOnMessageThread() override;

    /** The oversampling factor a record plays at: the rig's rule for the quality (Render while the
        host renders offline) raised for the record's minimum inner rate, except that a record whose
        only clipping element is its bucket brigade (clipsOnlyInTheBucketBrigade) starts from 1. */
    static int oversamplingFor (const CircuitPedal& record, int quality, double sampleRate) noexcept;

    /** The id of the parameter that selects the pedal's circuit: the module id and ".model". */
    juce::String getModelParameterId() const { return parameterId (info.id, "model"); }
    /** The id of knob `index` in control order ("overdrive.drive" ...); empty outside the knobs. */
    juce::String getKnobParameterId (int index) const;
    const Setup& getSetup() const noexcept { return setup; }
    /** The factory records in model order. */
    const std::vector<CircuitPedal>& getRecords() const noexcept { return records; }
    /** The selected model's index by the "model" parameter, clamped to the records. */
    int getSelectedModelIndex() const noexcept;
    /** Why the edited circuit does not play, or empty; message thread. */
    const juce::String& getCircuitNote() const noexcept { return note; }
    /** For tests: the engine the audio thread is handed, and a hook called before one is destroyed. */
    const CircuitPedalEngine* getCurrentEngine() const noexcept { return handover.getCurrent(); }
    CircuitPedalEngineHandover& getHandover() noexcept { return handover; }

    schematic::Description describeCircuit() override;
    /** Sets a part ("e" + element index) of the selected record: code 2 for no such part, code 1 for
        a value outside its range. */
    core::Result<void> setCircuitValue (const std::string& partId, double value) override;
    void resetCircuitValue (const std::string& partId) override;
    void resetCircuit() override;
    bool hasCircuitEdits() const override;
    void setCircuitCompare (bool compare) override;
    bool getCircuitCompare() const override { return comparing; }
    CircuitEdits getCircuitEdits() const override { return edits; }
    void setCircuitEdits (const CircuitEdits& newEdits) override;
    void applyCircuitNow() override { updateOnMessageThread(); }
    void setCircuitActivityEnabled (bool enabled) override { activityEnabled.store (enabled); }
    CircuitActivity readCircuitActivity() override;

private:
    CircuitPedalEngine::Key requestedKey() const noexcept;
    std::unique_ptr<CircuitPedalEngine> buildEngine (const CircuitPedalEngine::Key& key);
    int knobCount() const noexcept;
    /** The knobs' positions (0 to 1) and then the switch's; any thread. */
    void readPositions (std::array<float, CircuitPedalEngine::maxKnobs>& positions) const noexcept;
    void editsChanged();

    Setup setup;
    std::vector<CircuitPedal> records;
    CircuitEdits edits;
    std::uint32_t editSerial = 0;
    bool comparing = false;
    std::atomic<bool> activityEnabled { false }; // read by the engines on the audio thread
    juce::String note;
    double sampleRate = 48000.0;
    int maximumBlockSize = 512;
    bool prepared = false;

    // The table holds the model, the knobs and the switch, in that order.
    CircuitPedalEngineHandover handover;
};
} // namespace nq::ampsim
