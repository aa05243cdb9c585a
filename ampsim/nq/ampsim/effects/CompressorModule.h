#pragma once

#include "nq/ampsim/Module.h"
#include "nq/plugins/ParameterTable.h"

#include "nq/dsp/dynamics/Compressor.h"

#include <atomic>
#include <vector>

namespace nq::ampsim
{
/** The rig's compressor pedal on channel 0: sustain lowers the threshold and raises the make-up
    together, level trims the make-up by ±6 dB, blend mixes in the dry signal. */
class CompressorModule final : public Module
{
public:
    explicit CompressorModule (int index);

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void prepare (double sampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (juce::dsp::AudioBlock<float> block) noexcept override;
    plugins::ui::PanelDescription describe() override;

    /** The reduction after the last block, 0 or negative dB; the panel's meter polls it. */
    float getGainReductionDb() const noexcept { return gainReductionDb.load (std::memory_order_relaxed); }

private:
    /** Positions in the parameter table. */
    enum Parameter : size_t
    {
        sustain,
        attack,
        level,
        blend
    };

    juce::String moduleId;
    ModuleInfo info;
    plugins::ParameterTable parameters;
    dsp::dynamics::Compressor compressor;
    std::vector<float> dry;
    std::vector<float> side; // the compressor's second channel, discarded
    std::atomic<float> gainReductionDb { 0.0f };
};
} // namespace nq::ampsim
