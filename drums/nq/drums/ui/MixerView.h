#pragma once

#include "nq/drums/kit/KitPieces.h"
#include "nq/drums/ui/ChannelStrip.h"

#include "nq/plugins/ui/TextPainter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace nq::drums
{
/** The sixteen microphone channels and the master side by side under their group headings. Holds
    no audio state: levels, effects state and the "FX" action come in as functions. */
class MixerView
    : public juce::Component
    , public plugins::ui::TextPainter
{
public:
    using ChannelLevel = std::function<float (Channel)>;
    using ShowEffects = std::function<void (std::size_t strip)>;
    using EffectsActive = std::function<bool (std::size_t strip)>;

    MixerView (juce::AudioProcessorValueTreeState& state, ChannelLevel level, std::function<float()> masterLevel,
               ShowEffects showEffects, EffectsActive effectsActive);

    /** A microphone channel's strip bound to its parameters; without showEffects it has no "FX" button. */
    static std::unique_ptr<ChannelStrip> makeStrip (juce::AudioProcessorValueTreeState& state, Channel channel,
                                                    ChannelLevel level, ShowEffects showEffects,
                                                    EffectsActive effectsActive);

    std::size_t getNumStrips() const noexcept { return strips.size(); }
    ChannelStrip& getStrip (std::size_t index) const noexcept { return *strips[std::min (index, strips.size() - 1)]; }
    /** Outlines the strip whose effects the editor shows, and only that one. */
    void setEffectsShown (std::size_t strip);

    /** The four group headings over their strips. */
    std::vector<plugins::ui::DrawnText> getDrawnTexts() const override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::vector<std::unique_ptr<ChannelStrip>> strips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerView)
};
} // namespace nq::drums
