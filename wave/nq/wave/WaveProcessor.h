#pragma once

#include <nq/plugins/presets/PresetManager.h>
#include <nq/products/ProductProcessor.h>

namespace nq::wave
{
/** Ondrel's processor as a product: identity and presets. Until its sound engine is built in, it plays silence. */
class WaveProcessor : public products::ProductProcessor
{
public:
    WaveProcessor();
    ~WaveProcessor() override;

    static Info info();

    /** "presets" in "Tolvane/Ondrel" of the user's application-data folder; not created here. */
    static juce::File userPresetDirectory();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    plugins::presets::PresetManager& getPresetManager() noexcept { return presetManager; }

private:
    plugins::presets::PresetManager presetManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveProcessor)
};
} // namespace nq::wave
