#pragma once

#include "nq/ampsim/Module.h"
#include "nq/plugins/ParameterTable.h"

namespace nq::ampsim
{
/** The rig's phaser pedal: the framework's six-stage all-pass phaser with rate, depth, centre,
    feedback and mix, on every channel. */
class PhaserModule final : public Module
{
public:
    explicit PhaserModule (int index);

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void prepare (double sampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (juce::dsp::AudioBlock<float> block) noexcept override;
    plugins::ui::PanelDescription describe() override;

    /** The feedback passed to the phaser for a control value in percent. */
    static float feedbackFor (float percent) noexcept { return percent * 0.01f; }

private:
    /** Positions in the parameter table. */
    enum Parameter : size_t
    {
        rate,
        depth,
        centre,
        feedback,
        mix
    };

    /** Hands the controls to the processor; prepare does it too, so its smoothing starts at them. */
    void applySettings() noexcept;

    juce::String moduleId;
    ModuleInfo info;
    plugins::ParameterTable parameters;
    juce::dsp::Phaser<float> phaser;
};
} // namespace nq::ampsim
