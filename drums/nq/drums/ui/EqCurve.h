#pragma once

#include "nq/drums/engine/KitSettings.h"
#include "nq/drums/mixer/ChannelEffects.h"

#include "nq/plugins/ui/BandHandles.h"
#include "nq/plugins/ui/CurveView.h"
#include "nq/plugins/ui/FrequencyScale.h"
#include "nq/plugins/ui/TextPainter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

namespace nq::drums
{
/** "100 Hz", "2.50 kHz", "12.0 kHz". */
juce::String asHertz (float hz);

/** One strip's equaliser as a response plot with draggable handles; the response is the audio
    path's own, and the curve follows the parameters by polling at 8 Hz. */
class EqCurve
    : public juce::Component
    , public plugins::ui::TextPainter
    , private juce::Timer
{
public:
    EqCurve (juce::AudioProcessorValueTreeState& state, std::size_t strip, std::function<double()> sampleRate);

    plugins::ui::BandHandles& getHandles() noexcept { return handles; }
    plugins::ui::CurveView& getCurve() noexcept { return curve; }
    EffectSettings readSettings() const;
    float getMagnitudeDb (float frequency) const;
    double getCurrentSampleRate() const noexcept { return currentSampleRate; }
    const plugins::ui::FrequencyScale& getScale() const noexcept { return scale; }
    void refresh();

    /** The six header texts: HP, the four bands, LP. */
    std::array<juce::String, 6> headerTexts() const;
    /** The header texts in their two rows of three columns above the plot. */
    std::vector<plugins::ui::DrawnText> getDrawnTexts() const override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    struct Band
    {
        juce::RangedAudioParameter* frequency = nullptr;
        juce::RangedAudioParameter* gain = nullptr;
        juce::RangedAudioParameter* q = nullptr;
    };

    juce::RangedAudioParameter* equalizerOn = nullptr;
    juce::RangedAudioParameter* lowCut = nullptr;
    juce::RangedAudioParameter* highCut = nullptr;
    std::array<Band, 4> bands {};
    std::function<double()> sampleRate;
    EffectSettings settings;
    ChannelEffects::EqualizerCurve coefficients {};
    double currentSampleRate = 48000.0;
    plugins::ui::FrequencyScale scale;
    plugins::ui::CurveView curve;
    plugins::ui::BandHandles handles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqCurve)
};
} // namespace nq::drums
