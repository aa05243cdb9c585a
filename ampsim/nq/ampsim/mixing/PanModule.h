#pragma once

#include "nq/plugins/ParameterTable.h"
#include "nq/ampsim/mixing/PanGains.h"
#include "nq/ampsim/routing/RoutingNodes.h"

namespace nq::ampsim
{
/** A pan node of the routing: places one path in the stereo image with a level. The plan calls
    `pan` with the bus's buffers; `process` does nothing. */
class PanModule final : public routing::PanningModule
{
public:
    explicit PanModule (int index);

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    /** Re-arms the ramp only. */
    void prepare (double sampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (juce::dsp::AudioBlock<float>) noexcept override {}
    plugins::ui::PanelDescription describe() override;

    /** Rewrites both buffers in place. Without `stereo` the left buffer holds the mono input and
        the right buffer is only written. Audio thread; allocates nothing. */
    void pan (float* left, float* right, bool stereo, int numSamples) noexcept override;

private:
    /** Positions in the parameter table. */
    enum Parameter : size_t
    {
        position,
        level
    };

    ModuleInfo info;
    plugins::ParameterTable parameters;
    PanRamp ramp;
};
} // namespace nq::ampsim
