#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/filters/Biquad.h"
#include "nq/dsp/nonlinear/Waveshaper.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace nq::plugins
{

/**
    "NQ Distortion": a fixed curve ("Soft", "Hard", "Tube") at twice the rate, a tone low-pass and a dry/wet mix.
    The dry part is delayed by the oversampler's reported latency, so both parts line up at any mix.
*/
class DistortionProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    DistortionProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

private:
    /** A dry channel delayed by the latency, so it meets the processed part. */
    struct DryLane
    {
        std::vector<float> ring;
        std::size_t position = 0;
    };

    void updateToneIfNeeded() noexcept;
    dsp::nonlinear::ShapeType shapeType() const noexcept;
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int count, float mixFraction) noexcept;

    std::atomic<float>* drive = nullptr;
    std::atomic<float>* shape = nullptr;
    std::atomic<float>* tone = nullptr;
    std::atomic<float>* output = nullptr;
    std::atomic<float>* mix = nullptr;

    double sampleRate = 44100.0;
    float lastToneHz = -1.0f;
    dsp::nonlinear::Waveshaper shaper;
    std::array<dsp::filters::Biquad<float>, 2> toneFilters;
    juce::dsp::Oversampling<float> oversampler { 2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                                 false };
    juce::AudioBuffer<float> dryBuffer;
    std::array<DryLane, 2> dryLanes;

    int maxBlock = 0; // 0 until prepared: blocks before then pass unchanged
};

} // namespace nq::plugins
