#pragma once

#include "nq/plugins/ParameterTable.h"
#include "nq/ampsim/mixing/PanGains.h"
#include "nq/ampsim/routing/RoutingNodes.h"

#include <array>

namespace nq::ampsim
{
/** A mixer node of the routing: sums two paths into one stereo path with level, pan and mute per
    input. The plan calls `mix` with the buses' buffers; `process` does nothing. */
class MixModule final : public routing::MixingModule
{
public:
    using Source = routing::MixSource;

    explicit MixModule (int index);

    const ModuleInfo& getInfo() const override { return info; }
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) override;
    void attach (juce::AudioProcessorValueTreeState& state) override;
    /** Re-arms the ramps only; the mixer holds no buffers. */
    void prepare (double sampleRate, int maximumBlockSize) override;
    void reset() override;
    void process (juce::dsp::AudioBlock<float>) noexcept override {}
    plugins::ui::PanelDescription describe() override;

    /** Writes the sum of both inputs over the outputs, which may be the buffers of either input.
        Audio thread; allocates nothing. */
    void mix (Source a, Source b, float* outLeft, float* outRight, int numSamples) noexcept override;

private:
    /** Each input's three parameters in the table, input A's first. */
    enum Field : size_t
    {
        levelField,
        panField,
        muteField,
        fieldCount
    };

    struct Input
    {
        PanRamp ramp;
    };

    static constexpr int pieceSize = 256; // the accumulators on the stack let outputs alias inputs

    ModuleInfo info;
    plugins::ParameterTable parameters; // level, pan and mute of input A, then of input B
    std::array<Input, 2> inputs;
};
} // namespace nq::ampsim
