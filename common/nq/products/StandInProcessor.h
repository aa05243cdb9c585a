#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::products
{
/** The smallest processor with a product's bus layout: an effect passes its
    stereo input through, an instrument takes MIDI and outputs silence. It holds
    a product's place until that product's own processor exists. */
class StandInProcessor : public juce::AudioProcessor
{
public:
    enum class Kind { effect, instrument };

    StandInProcessor(juce::String productName, Kind kind);

    const juce::String getName() const override { return name; }
    bool isBusesLayoutSupported(const BusesLayout&) const override;
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return kind == Kind::instrument; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override;
    void setStateInformation(const void*, int) override;

private:
    static BusesProperties busesFor(Kind kind);

    juce::String name;
    Kind kind;
    juce::ValueTree state{"PARAMETERS"};
};
} // namespace nq::products
