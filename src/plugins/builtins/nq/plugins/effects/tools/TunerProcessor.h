#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/analysis/PitchTracker.h"

#include <vector>

namespace nq::plugins
{

/** "NQ Tuner": detects the pitch of a single played note; can mute the output while tuning. */
class TunerProcessor : public InternalPlugin
{
public:
    /** A detected note: name with octave (such as "A4"), deviation in cents and the frequency. */
    struct Reading
    {
        bool valid = false;
        juce::String note;
        float cents = 0.0f;
        float frequency = 0.0f;
    };

    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    /** The nearest note to a frequency at a reference pitch for A4; not valid for a frequency or reference of 0 or
        below. */
    static Reading readingFor (float frequencyHz, float referenceHz);

    TunerProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    /** The reading of the last detected frequency at the current reference; message thread. */
    Reading getReading() const;

private:
    std::atomic<float>* reference = nullptr;
    std::atomic<float>* mute = nullptr;

    dsp::analysis::PitchTracker tracker;
    std::vector<float> mono; // empty until prepared: blocks before then pass unchanged

    std::atomic<float> detectedHz { 0.0f }; // 0 while nothing is detected
};

} // namespace nq::plugins
