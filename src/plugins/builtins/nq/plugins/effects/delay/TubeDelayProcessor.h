#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/effects/delay/EchoTime.h"
#include "nq/plugins/effects/delay/WetEcho.h"

#include "nq/dsp/delay/TubeDelay.h"

namespace nq::plugins
{

/**
    "NQ Tube Delay": a tape-and-tube echo with the Delay's free or synced time, whose repeats run through a tube
    stage, a tone filter and uneven tape speed; feedback above 100 % builds up and is held by the tube.
*/
class TubeDelayProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    TubeDelayProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    ui::PanelDescription describePanel() override;

    /** The delay time at a tempo, from the current parameters; any thread. */
    float computeDelaySeconds (double bpm) const noexcept { return echoTime.computeDelaySeconds (bpm); }
    /** The time the last block used, or the time at 120 BPM before the first block; message thread. */
    float getDelaySeconds() const noexcept { return echoTime.getDelaySeconds(); }

private:
    EchoTime echoTime;
    std::atomic<float>* feedback = nullptr;
    std::atomic<float>* drive = nullptr;
    std::atomic<float>* tone = nullptr;
    std::atomic<float>* wowflutter = nullptr;
    std::atomic<float>* mix = nullptr;

    WetEcho<dsp::delay::TubeDelay> echo; // blocks before it is prepared pass unchanged
};

} // namespace nq::plugins
