#pragma once

#include "nq/plugins/InternalPlugin.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

namespace nq::plugins
{

/** "NQ Convolution Reverb": convolves with an impulse response read from an audio file, with pre-delay, cuts and mix.

    The file's full path travels in the saved state as the property "impulseFile" of the parameter tree's node.
*/
class ConvolutionReverbProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    ConvolutionReverbProcessor();
    ~ConvolutionReverbProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    ui::PanelDescription describePanel() override;

    /** Message thread: reads the file and hands it to the convolution; false (nothing changed) when it cannot be read.
        */
    bool loadImpulseResponse (const juce::File& file);

    /** Message thread: opens the file chooser; a chosen file is loaded. */
    void chooseFile();

    /** The file named by the state, or the empty file. */
    juce::File getImpulseResponseFile() const;

    /** "Hall A  2.3 s" while a response is loaded, else the translated "No impulse response loaded". */
    juce::String getStatusText() const;

    bool isLoaded() const noexcept { return loaded.load(); }

    /** Samples of the response the convolution plays now; it switches on the audio thread once the new one is ready. */
    int getPlayingResponseSamples() const { return convolution.getCurrentIRSize(); }

    /** The high cut the filters use at a rate: the parameter, at most 0.45 of the rate. */
    static float effectiveHighCutHz (float highCutHz, double sampleRate) noexcept;

    /** Longest response accepted, in seconds of its own rate. */
    static constexpr double maximumResponseSeconds = 300.0;

private:
    std::atomic<float>* predelay = nullptr;
    std::atomic<float>* lowcut = nullptr;
    std::atomic<float>* highcut = nullptr;
    std::atomic<float>* mix = nullptr;

    juce::dsp::Convolution convolution;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> predelayLine { 48000 };
    juce::dsp::IIR::Filter<float> lowCutLeft, lowCutRight, highCutLeft, highCutRight;
    juce::AudioBuffer<float> scratch;

    double sampleRate = 0.0;
    float lastLowCut = -1.0f;
    float lastHighCut = -1.0f;

    std::atomic<bool> loaded { false };
    std::atomic<bool> responsePending { false }; // loaded since the last preparation
    juce::dsp::ProcessSpec preparedSpec { 48000.0, 512, 2 };
    std::atomic<double> responseSeconds { 0.0 };

    std::unique_ptr<juce::FileChooser> chooser;
};

} // namespace nq::plugins
