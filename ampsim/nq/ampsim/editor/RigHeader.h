#pragma once

#include "nq/ampsim/editor/TunerView.h"

#include "nq/plugins/ui/Meter.h"
#include "nq/products/ProductLogo.h"
#include "nq/plugins/ui/PresetBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace nq::ampsim
{
class AmpSimProcessor;

/**
    The rig editor's top bar: the logo, the rig's quality switch (when the first amp offers one),
    the presets, the tuner and the input meter, laid out along one band. The editor answers the
    logo's click. Message thread.
*/
class RigHeader : public juce::Component
{
public:
    /** The bar's height in the window. */
    static constexpr int height = 40;

    explicit RigHeader (AmpSimProcessor& processor);

    /** The logo was clicked. */
    std::function<void()> onLogoClicked;

    juce::ComboBox& getQualityBox() noexcept { return qualityBox; }
    plugins::ui::PresetBar& getPresetBar() noexcept { return presetBar; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    products::ProductLogo logo;
    juce::Label qualityLabel;
    juce::ComboBox qualityBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> qualityAttachment;
    plugins::ui::PresetBar presetBar;
    TunerView tuner;
    plugins::ui::Meter inputMeter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigHeader)
};
} // namespace nq::ampsim
