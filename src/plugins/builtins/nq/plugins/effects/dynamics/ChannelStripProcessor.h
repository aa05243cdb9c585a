#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/analysis/SpectrumAnalyser.h"

#include "nq/dsp/dynamics/Compressor.h"
#include "nq/dsp/dynamics/Limiter.h"
#include "nq/dsp/dynamics/NoiseGate.h"
#include "nq/dsp/filters/ParametricEq.h"
#include "nq/dsp/nonlinear/TubeStage.h"

#include <array>
#include <vector>

namespace nq::plugins
{

/** "NQ Channel Strip": gate, compressor, equaliser with high-pass, tube saturation and limiter in one insert. */
class ChannelStripProcessor : public InternalPlugin
{
public:
    static constexpr std::size_t numParameters = 25;
    /** Every parameter id, in layout order; value (i) reads entry i. */
    static const std::array<const char*, numParameters> stripIds;

    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    ChannelStripProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** The current raw value of the parameter stripIds[index]. */
    float value (std::size_t index) const noexcept { return values[index]->load(); }

    float getCompressorReductionDb() const noexcept { return compressorReductionDb.load(); }
    float getLimiterReductionDb() const noexcept { return limiterReductionDb.load(); }

    /** The equaliser record the audio uses for the current parameter values. */
    dsp::filters::ParametricEq::Settings equaliserSettings() const noexcept;

    /** The equaliser's response at a frequency in dB, for the current values at the prepared rate; message thread. */
    float responseDb (float frequencyHz) const;

    analysis::SpectrumAnalyser& getAnalyser() noexcept { return analyser; }

private:
    std::vector<std::atomic<float>*> values;

    dsp::dynamics::NoiseGate leftGate, rightGate;
    dsp::dynamics::Compressor compressor;
    dsp::filters::ParametricEq equaliser;
    dsp::nonlinear::TubeStage leftTube, rightTube;
    dsp::dynamics::Limiter limiter;
    std::vector<float> key; // empty until prepared: blocks before then pass unchanged

    std::atomic<float> compressorReductionDb { 0.0f };
    std::atomic<float> limiterReductionDb { 0.0f };
    std::atomic<double> preparedRate { 48000.0 }; // the rate the response curve is drawn for

    analysis::SpectrumAnalyser analyser;
};

} // namespace nq::plugins
