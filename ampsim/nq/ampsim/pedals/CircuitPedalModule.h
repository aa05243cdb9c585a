#pragma once

#include "nq/ampsim/EditableCircuit.h"
#include "nq/ampsim/Module.h"

#include <atomic>

namespace nq::ampsim
{
/** A circuit-simulated stomp box of one pedal family (overdrive, fuzz, vintage phaser ...), mono.
    No circuit record is built in yet, so no model is selected: the pedal passes its input
    unchanged, adds no latency and shows no circuit; part edits are kept as given so that a saved
    state keeps them. */
class CircuitPedalModule final : public Module
    , public EditableCircuit
{
public:
    /** What one family is: its kind (the id of the first copy), display name and description. */
    struct Setup
    {
        juce::String kind;
        const char* name = "";
        const char* description = "";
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

    CircuitPedalModule (Setup setup, int index);

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout&) override {}
    void attach (juce::AudioProcessorValueTreeState&) override {}
    void prepare (double, int) override {}
    void reset() override {}
    void process (juce::dsp::AudioBlock<float>) noexcept override {}
    void processBypassed (juce::dsp::AudioBlock<float>) override {}
    int getLatencySamples() const override { return 0; }
    /** The face of the selected circuit; empty, since none is selected. */
    juce::String getFaceAssetId() const override { return {}; }
    plugins::ui::PanelDescription describe() override;
    void updateOnMessageThread() override {}
    void setNonRealtime (bool offline) override { nonRealtime.store (offline); }

    /** The id of the parameter that would select the pedal's circuit: the module id and ".model". */
    juce::String getModelParameterId() const { return parameterId (info.id, "model"); }

    schematic::Description describeCircuit() override { return {}; }
    /** Fails with code 2: there is no circuit, so no part. */
    std::expected<void, core::Error> setCircuitValue (const std::string& partId, double value) override;
    void resetCircuitValue (const std::string&) override {}
    /** Resets the selected circuit's parts; with none selected the stored edits stay. */
    void resetCircuit() override {}
    bool hasCircuitEdits() const override { return !edits.isEmpty(); }
    void setCircuitCompare (bool compare) override { comparing = compare; }
    bool getCircuitCompare() const override { return comparing; }
    CircuitEdits getCircuitEdits() const override { return edits; }
    void setCircuitEdits (const CircuitEdits& newEdits) override;
    void applyCircuitNow() override {}

private:
    ModuleInfo info;
    CircuitEdits edits;
    bool comparing = false;
    std::atomic<bool> nonRealtime { false };
};
} // namespace nq::ampsim
