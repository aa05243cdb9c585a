#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/effects/delay/EchoTime.h"
#include "nq/plugins/effects/delay/WetEcho.h"

#include "nq/dsp/delay/StereoDelay.h"

namespace nq::plugins
{

/**
    "NQ Delay": a stereo echo, free in milliseconds or a note value of the host tempo, with feedback, ping-pong,
    low and high cut in the echo path, a right-channel time ratio, drift and ducking. It also owns the note-value
    table the tempo-synchronised effects choose from.
*/
class DelayProcessor : public InternalPlugin
{
public:
    static constexpr int defaultNoteIndex = 6; // "1/8."

    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    /** The twelve note values "1/32" to "1/1", in the order their choice index counts them. */
    static juce::StringArray noteNames();
    /** Length of a note value in quarter notes; the index is limited to the table. */
    static double noteLengthInQuarters (int index) noexcept;

    /** The "Time" section of an echo's panel: sync, note, time and the current time in whole milliseconds. */
    static ui::Section timeSection (std::function<float()> delaySeconds);

    DelayProcessor();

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
    std::atomic<float>* pingpong = nullptr;
    std::atomic<float>* lowcut = nullptr;
    std::atomic<float>* highcut = nullptr;
    std::atomic<float>* mix = nullptr;
    std::atomic<float>* rtime = nullptr;
    std::atomic<float>* moddepth = nullptr;
    std::atomic<float>* modrate = nullptr;
    std::atomic<float>* ducking = nullptr;

    WetEcho<dsp::delay::StereoDelay> echo; // blocks before it is prepared pass unchanged
};

} // namespace nq::plugins
