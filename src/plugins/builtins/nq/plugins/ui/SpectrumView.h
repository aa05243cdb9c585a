#pragma once

#include "nq/plugins/analysis/SpectrumAnalyser.h"
#include "nq/plugins/ui/FrequencyScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::plugins::ui
{

/** The live spectrum of one analyser over a log-frequency and a dB grid; clicks pass through.

    It drives the analysis: its 30 Hz timer calls the analyser's update, so the FFT runs on
    the message thread only while a view shows it. The trace is always drawn from -90 dB
    (bottom) to 0 dB (top); the decibel range only places the grid and the overlays that
    share getScale().
*/
class SpectrumView
    : public juce::Component
    , private juce::Timer
{
public:
    explicit SpectrumView (analysis::SpectrumAnalyser& analyserToShow);

    /** Moves the grid's range; the trace stays as it is. */
    void setDecibelRange (float minDb, float maxDb);

    FrequencyScale getScale() const noexcept { return scale; }

    /** Rebuilds the trace from the analyser's current magnitudes, one point per pixel column. */
    void updateSpectrumPath();

    const juce::Path& getSpectrumPath() const noexcept { return spectrumPath; }

    /** The grid's dB lines for a range: -24..24 in steps of 6, spans above 60 dB in steps of 20. */
    static juce::Array<float> decibelLines (float minDb, float maxDb);

    /** A grid value as its label: "-24", "0", "1k", "20k" and so on. */
    static juce::String numberText (float value);
    static juce::String frequencyText (float hz);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** One tick of the timer: analyses what arrived and repaints when a frame was ready. */
    void timerCallback() override;

private:
    analysis::SpectrumAnalyser& analyser;
    FrequencyScale scale;
    juce::Path spectrumPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumView)
};

} // namespace nq::plugins::ui
