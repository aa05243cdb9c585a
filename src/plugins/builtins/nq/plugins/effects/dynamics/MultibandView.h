#pragma once

#include "nq/plugins/ui/SpectrumView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace nq::plugins
{

class MultibandCompressorProcessor;

/**
    The multiband compressor's "Bands" view: the output spectrum with the four bands over it. Crossovers drag
    sideways, thresholds up and down; a click on a band's title strip solos it, a double click bypasses it, a
    double click on a threshold line resets it. It works only through the processor's parameters and meters.
*/
class MultibandView
    : public juce::Component
    , private juce::Timer
{
public:
    /** What a point hits; crossovers are tested before bands. */
    struct Target
    {
        enum Kind
        {
            none = 0,
            crossover = 1,
            threshold = 2,
            titleStrip = 3
        };

        Kind kind = none;
        int index = 0;

        bool operator== (const Target&) const = default;
    };

    explicit MultibandView (MultibandCompressorProcessor& processor);
    ~MultibandView() override;

    /** The parameter's plain value; 0 when it is absent. */
    float valueOf (const juce::RangedAudioParameter* parameter) const;
    /** Sets a plain value with host notification; nothing when the parameter is absent. */
    static void setValue (juce::RangedAudioParameter* parameter, float plainValue);

    juce::Rectangle<float> bandArea (int band) const;
    Target targetAt (juce::Point<float> point) const;

    /** The reduction shown for a band, positive dB. */
    float getDisplayedReduction (int band) const { return displayed.at (static_cast<std::size_t> (band)); }

    ui::SpectrumView& getSpectrumView() noexcept { return spectrum; }

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** One 30 Hz tick: the shown reductions rise at once and fall by a quarter of the way. */
    void timerCallback() override;

private:
    float xForFrequency (float hz) const;
    float yForLevel (float dB) const;
    void paintBand (juce::Graphics&, int band, bool anySoloed);
    void paintCrossover (juce::Graphics&, int index);
    static void toggleInGesture (juce::RangedAudioParameter* parameter);

    MultibandCompressorProcessor& processor;
    ui::SpectrumView spectrum;
    std::array<juce::RangedAudioParameter*, 3> crossovers {};
    std::array<juce::RangedAudioParameter*, 4> thresholds {};
    std::array<juce::RangedAudioParameter*, 4> solos {};
    std::array<juce::RangedAudioParameter*, 4> bypasses {};
    std::array<float, 4> displayed {};
    Target dragTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultibandView)
};

} // namespace nq::plugins
