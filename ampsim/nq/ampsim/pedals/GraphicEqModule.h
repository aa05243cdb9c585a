#pragma once

#include "nq/ampsim/Module.h"
#include "nq/plugins/ParameterTable.h"

#include "nq/dsp/filters/GraphicEq.h"

#include <array>

namespace nq::ampsim
{
/** The rig's ten-band graphic equaliser, one octave per band, ±12 dB. Stereo. */
class GraphicEqModule final : public Module
{
public:
    static constexpr size_t bandCount = 10;

    explicit GraphicEqModule (int index);

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    void prepare (double sampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (juce::dsp::AudioBlock<float> block) noexcept override;
    plugins::ui::PanelDescription describe() override;

private:
    ModuleInfo info;
    plugins::ParameterTable parameters; // the bands from the lowest up
    dsp::filters::GraphicEq eq;
};
} // namespace nq::ampsim
