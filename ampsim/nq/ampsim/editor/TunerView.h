#pragma once

#include "nq/ampsim/io/Tuner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace nq::ampsim
{
/** The header's tuner display: the nearest note of the input and a needle for its cents, green when
    in tune. Polls the input's tuner 20 times a second; message thread only. */
class TunerView
    : public juce::Component
    , public juce::SettableTooltipClient
    , private juce::Timer
{
public:
    /** The tuner must outlive the view. */
    explicit TunerView (Tuner& inputTuner);

    /** The suite's note name: "C3" for 60, "A3" for 69, sharps only. */
    static juce::String noteName (int midiNote);

    /** Shows the reading and repaints, unless it is the shown one within half a cent; returns
        whether it repainted. */
    bool applyReading (const std::optional<dsp::analysis::Pitch>& reading);
    const std::optional<dsp::analysis::Pitch>& getShown() const { return shown; }

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    Tuner& inputTuner;
    std::optional<dsp::analysis::Pitch> shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerView)
};
} // namespace nq::ampsim
