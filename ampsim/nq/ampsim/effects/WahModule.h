#pragma once

#include "nq/ampsim/Module.h"
#include "nq/plugins/ParameterTable.h"

#include "nq/dsp/dynamics/EnvelopeFollower.h"
#include "nq/dsp/filters/StateVariableFilter.h"

#include <atomic>

namespace nq::ampsim
{
/** The rig's wah pedal on channel 0: a resonant band-pass between 400 and 2200 Hz that follows the
    pedal or, as auto-wah, the envelope of the playing; the centre moves once per block. */
class WahModule final : public Module
{
public:
    explicit WahModule (int index);

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void prepare (double sampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (juce::dsp::AudioBlock<float> block) noexcept override;
    plugins::ui::PanelDescription describe() override;

    /** The centre frequency set by the last block; a test and display hook. */
    double getCentreHz() const noexcept { return centreHz.load (std::memory_order_relaxed); }
    /** The centre for a sweep position 0 to 1: 400 · 5.5^s Hz. */
    static double centreFor (double sweep) noexcept;

private:
    /** Positions in the parameter table. */
    enum Parameter : size_t
    {
        pedal,
        resonance,
        autoWah,
        sensitivity
    };

    juce::String moduleId;
    ModuleInfo info;
    plugins::ParameterTable parameters;
    dsp::filters::StateVariableFilter filter;
    dsp::dynamics::EnvelopeFollower follower;
    std::atomic<double> centreHz { 400.0 };
};
} // namespace nq::ampsim
