#pragma once

#include <nq/products/player/Metronome.h>
#include <nq/products/presets/PresetManager.h>
#include <nq/products/ProductProcessor.h>

namespace nq::ampsim
{
/**
    Brasko's processor as a product: identity, presets and the metronome. Until the rig is built in,
    the audio passes through unchanged, with the metronome's clicks added when it is switched on.
*/
class AmpSimProcessor : public products::ProductProcessor
{
public:
    AmpSimProcessor();
    ~AmpSimProcessor() override;

    static Info info();

    /** "presets" in "Tolvane/Brasko" of the user's application-data folder; not created here. */
    static juce::File userPresetDirectory();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    plugins::presets::PresetManager* getPresetManager() noexcept { return &presetManager; }
    plugins::player::Metronome& getMetronome() noexcept { return metronome; }

private:
    plugins::player::Metronome metronome;
    plugins::presets::PresetManager presetManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpSimProcessor)
};
} // namespace nq::ampsim
