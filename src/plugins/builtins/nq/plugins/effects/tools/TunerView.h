#pragma once

#include "nq/plugins/effects/tools/TunerProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nq::plugins
{

/** The tuner's display: the nearest note, a cents scale with a needle and the deviation with the frequency. */
class TunerView
    : public juce::Component
    , private juce::Timer
{
public:
    explicit TunerView (TunerProcessor& tunerToShow);
    ~TunerView() override;

    void paint (juce::Graphics& g) override;

    /** One tick: takes the processor's reading; the needle moves 35 % of the way while the note stays. */
    void timerCallback() override;

    /** "+2 ct   441.0 Hz"; the translated "Play a single note" without a reading. */
    juce::String getStatusLine() const;

    const juce::String& getShownNote() const noexcept { return shownNote; }
    float getShownCents() const noexcept { return shownCents; }
    bool hasReading() const noexcept { return reading; }

    /** Green within 3 cents of the note. */
    static bool inTune (float cents) noexcept { return std::abs (cents) <= 3.0f; }

private:
    TunerProcessor& tuner;
    juce::String shownNote;
    float shownCents = 0.0f;
    float shownFrequency = 0.0f;
    bool reading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerView)
};

} // namespace nq::plugins
