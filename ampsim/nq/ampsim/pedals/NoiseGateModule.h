#pragma once

#include "nq/ampsim/Module.h"
#include "nq/plugins/ParameterTable.h"

#include "nq/dsp/dynamics/NoiseGate.h"

namespace nq::ampsim
{
/** The rig's noise gate on channel 0, keyed by its own input: threshold and release. */
class NoiseGateModule final : public Module
{
public:
    explicit NoiseGateModule (int index);

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void prepare (double sampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (juce::dsp::AudioBlock<float> block) noexcept override;
    plugins::ui::PanelDescription describe() override;

private:
    /** Positions in the parameter table. */
    enum Parameter : size_t
    {
        threshold,
        release
    };

    ModuleInfo info;
    plugins::ParameterTable parameters;
    dsp::dynamics::NoiseGate gate;
};
} // namespace nq::ampsim
