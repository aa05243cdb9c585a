#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/nonlinear/Clipper.h"
#include "nq/dsp/nonlinear/HalfbandOversampler.h"

#include <array>
#include <vector>

namespace nq::plugins
{

/**
    "NQ Clipper": input gain, a ceiling with an adjustable soft knee at 1x, 2x, 4x or 8x the rate, output gain.
    Every oversampling choice is delayed to the longest one, so the latency never changes with the choice.
*/
class ClipperProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    ClipperProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** How far the largest peak after the input gain went above the ceiling, 0 or below; message thread. */
    float getGainReductionDb() const noexcept { return gainReductionDb.load(); }

    /** The panel's curve: x after the input gain through a clipper with the current ceiling and softness. */
    float clipCurve (float x) const noexcept;

private:
    static constexpr std::array<int, 4> factors { 1, 2, 4, 8 };

    struct Lane
    {
        std::array<dsp::nonlinear::HalfbandOversampler, factors.size()> oversamplers;
        std::vector<float> delayLine;
        std::size_t writePosition = 0;
    };

    /** One channel in pieces of the prepared size; returns the channel's peak after the input gain. */
    float processChannel (Lane& lane, float* samples, std::size_t count, float inputGain, float outputGain) noexcept;

    std::atomic<float>* input = nullptr;
    std::atomic<float>* ceiling = nullptr;
    std::atomic<float>* softness = nullptr;
    std::atomic<float>* oversampling = nullptr;
    std::atomic<float>* output = nullptr;

    dsp::nonlinear::Clipper clipper;
    std::array<Lane, 2> lanes;

    std::size_t maxBlock = 0; // 0 until prepared: blocks before then pass unchanged
    std::size_t maxLatency = 0;
    std::size_t activeIndex = 0;

    std::atomic<float> gainReductionDb { 0.0f };
};

} // namespace nq::plugins
