#pragma once

#include "nq/plugins/ui/BandHandles.h"
#include "nq/plugins/ui/CurveView.h"
#include "nq/plugins/ui/SpectrumView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace nq::plugins::ui
{

/** A live spectrum with a response curve and draggable band handles on one scale (-24..+24 dB).

    The curve is rebuilt whenever a handle's parameter changes and 20 times a second, so
    changes that no handle reports (a band switched off, a dynamic gain) show too.
*/
class SpectrumCurveView
    : public juce::Component
    , private juce::Timer
{
public:
    /** One band handle; a record without a frequency parameter creates none. */
    struct Handle
    {
        juce::RangedAudioParameter* frequency = nullptr;
        juce::RangedAudioParameter* gain = nullptr;
        juce::RangedAudioParameter* q = nullptr;
        juce::Colour colour;
        juce::String label;
    };

    SpectrumCurveView (analysis::SpectrumAnalyser& analyser, std::function<float (float)> response,
                       const std::vector<Handle>& handles);
    ~SpectrumCurveView() override;

    SpectrumView& getSpectrum() noexcept { return spectrum; }
    CurveView& getCurve() noexcept { return curve; }
    BandHandles& getHandles() noexcept { return bandHandles; }

    void resized() override;
    void timerCallback() override;

private:
    SpectrumView spectrum;
    CurveView curve;
    BandHandles bandHandles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumCurveView)
};

} // namespace nq::plugins::ui
