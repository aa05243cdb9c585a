#pragma once

#include "nq/ampsim/Module.h"
#include "nq/plugins/ParameterTable.h"

#include "nq/dsp/dynamics/PeakWindowLimiter.h"

#include <atomic>

namespace nq::ampsim
{
/** The end of every rig: the final level and a 2 ms look-ahead brick-wall limiter at -0.3 dBFS.
    Switched off, the limiter stays in the path with its delay and only raises its ceiling, so the
    latency never changes with the switch. Gets the two channels of the main bus. */
class OutputModule final : public Module
{
public:
    OutputModule();

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void prepare (double sampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (juce::dsp::AudioBlock<float> block) noexcept override;
    /** ceil(0.002 x rate): 89 at 44.1 kHz, 96 at 48 kHz, 192 at 96 kHz. */
    int getLatencySamples() const override { return static_cast<int> (limiter.getLatencySamples()); }
    plugins::ui::PanelDescription describe() override;

    /** The last block's peak after limiting, in dB (-100 for silence). */
    float getLevelDb() const noexcept { return levelDb.load (std::memory_order_relaxed); }
    /** The limiter's reduction after the last block: 0 or negative dB. */
    float getGainReductionDb() const noexcept { return reductionDb.load (std::memory_order_relaxed); }

private:
    /** Positions in the parameter table. */
    enum Parameter : size_t
    {
        gain,
        limiterOn
    };

    ModuleInfo info;
    plugins::ParameterTable parameters;
    dsp::dynamics::PeakWindowLimiter limiter;
    std::atomic<float> levelDb { -100.0f };
    std::atomic<float> reductionDb { 0.0f };
};
} // namespace nq::ampsim
