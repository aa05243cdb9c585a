#pragma once

#include "nq/ampsim/Module.h"
#include "nq/plugins/ParameterTable.h"
#include "nq/ampsim/io/Tuner.h"

#include "nq/dsp/core/Decibels.h"
#include "nq/dsp/filters/OnePole.h"

#include <atomic>

namespace nq::ampsim
{
/** The start of every rig: trims the guitar, removes sub-sonic content with a 25 Hz high-pass,
    meters the result, feeds the tuner and can mute the rig while the player tunes. Works on the
    block's first channel, the rig's input folded to mono. */
class InputModule final : public Module
{
public:
    InputModule();

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void prepare (double sampleRate, int maximumBlockSize) override;
    /** Clears the filter and the meter; the tuner keeps its window. */
    void reset() override;
    void process (juce::dsp::AudioBlock<float> block) noexcept override;
    plugins::ui::PanelDescription describe() override;

    Tuner& getTuner() noexcept { return tuner; }
    /** The last block's peak in dB, -100 for silence; written by the audio thread. */
    float getLevelDb() const noexcept { return levelDb.load (std::memory_order_relaxed); }

private:
    /** Positions in the parameter table. */
    enum Parameter : size_t
    {
        gain,
        mute
    };

    ModuleInfo info;
    plugins::ParameterTable parameters;
    dsp::filters::OnePole highPass;
    Tuner tuner;
    std::atomic<float> levelDb { -100.0f };
};
} // namespace nq::ampsim
