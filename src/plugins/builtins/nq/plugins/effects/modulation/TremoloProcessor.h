#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/modulation/Tremolo.h"

namespace nq::plugins
{

/** "NQ Tremolo": the level swells and drops with an LFO, free or in note values; Auto Pan alternates the sides. */
class TremoloProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    TremoloProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** The LFO rate the last block used, 0 before the first block; message thread. */
    float getEffectiveRateHz() const noexcept { return effectiveRateHz.load(); }

private:
    std::atomic<float>* sync = nullptr;
    std::atomic<float>* note = nullptr;
    std::atomic<float>* rate = nullptr;
    std::atomic<float>* depth = nullptr;
    std::atomic<float>* shape = nullptr;
    std::atomic<float>* pan = nullptr;

    dsp::modulation::Tremolo tremolo;

    bool prepared = false; // before prepareToPlay the stage knows no sample rate

    std::atomic<float> effectiveRateHz { 0.0f }; // published for the display, even by blocks that are not processed
};

} // namespace nq::plugins
