#pragma once

#include "nq/ampsim/Module.h"
#include "nq/plugins/ParameterTable.h"

namespace nq::ampsim
{
/** The rig's chorus pedal, which doubles as a flanger: the framework's modulated delay at a 12 ms
    centre without feedback (chorus) or a 2 ms centre with feedback (flanger), on every channel. */
class ModulationModule final : public Module
{
public:
    explicit ModulationModule (int index);

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void prepare (double sampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (juce::dsp::AudioBlock<float> block) noexcept override;
    plugins::ui::PanelDescription describe() override;

    /** The centre delay and feedback the mode gives; a test hook. */
    struct Settings
    {
        float centreDelayMs, feedback;
    };
    static Settings settingsFor (bool flanger, float feedbackPercent) noexcept;

private:
    /** Positions in the parameter table. */
    enum Parameter : size_t
    {
        mode,
        rate,
        depth,
        feedback,
        mix
    };

    /** Hands the controls to the processor; prepare does it too, so its smoothing starts at them. */
    void applySettings() noexcept;

    juce::String moduleId;
    ModuleInfo info;
    plugins::ParameterTable parameters;
    juce::dsp::Chorus<float> chorus;
};
} // namespace nq::ampsim
