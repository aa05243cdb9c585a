#pragma once

#include <nq/plugins/presets/PresetManager.h>
#include <nq/products/ProductProcessor.h>

namespace nq::drums
{
/** Kettavo's processor as a product: identity and presets. Until its sound engine is built in, it plays silence. */
class DrumsProcessor : public products::ProductProcessor
{
public:
    DrumsProcessor();
    ~DrumsProcessor() override;

    static Info info();

    /** "presets" in "Tolvane/Kettavo" of the user's application-data folder; not created here. */
    static juce::File userPresetDirectory();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    plugins::presets::PresetManager& getPresetManager() noexcept { return presetManager; }

private:
    plugins::presets::PresetManager presetManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumsProcessor)
};
} // namespace nq::drums
