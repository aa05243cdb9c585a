// A plug-in for the host's tests: its knob scales what passes through (0.5 plays it unchanged), and
// its editor turns the knob with a gesture, as a slider of a real editor does, when the test calls
// nqGestureProbe from the message thread.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>

namespace
{
class GestureProbeEditor;
GestureProbeEditor* openEditor = nullptr; // message thread

class GestureProbeProcessor : public juce::AudioProcessor
{
public:
    GestureProbeProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("In", juce::AudioChannelSet::stereo())
                              .withOutput ("Out", juce::AudioChannelSet::stereo()))
    {
        addParameter (level =
                          new juce::AudioParameterFloat (juce::ParameterID ("level", 1), "Level", 0.0f, 1.0f, 0.5f));
    }

    const juce::String getName() const override { return "NqGestureProbe"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        buffer.applyGain (2.0f * level->get());
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& block) override
    {
        const float value = level->get();
        block.replaceAll (&value, sizeof (value));
    }
    void setStateInformation (const void* data, int size) override
    {
        if (size != (int)sizeof (float))
            return;
        float value = 0.0f;
        std::memcpy (&value, data, sizeof (value));
        if (std::isfinite (value))
            *level = value;
    }

    juce::AudioParameterFloat* level = nullptr;
};

class GestureProbeEditor : public juce::AudioProcessorEditor
{
public:
    explicit GestureProbeEditor (GestureProbeProcessor& p)
        : AudioProcessorEditor (p), knob (
                                        *p.level, [] (float) {}, nullptr)
    {
        setSize (200, 80);
        openEditor = this;
    }
    ~GestureProbeEditor() override
    {
        if (openEditor == this)
            openEditor = nullptr;
    }

    // What a slider's attachment does while the knob is dragged.
    void begin() { knob.beginGesture(); }
    void move (float value) { knob.setValueAsPartOfGesture (value); }
    void end() { knob.endGesture(); }

private:
    juce::ParameterAttachment knob;
};

juce::AudioProcessorEditor* GestureProbeProcessor::createEditor() { return new GestureProbeEditor (*this); }
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new GestureProbeProcessor(); }

/** Host's message thread: 0 begins a gesture on the open editor's knob, 1 moves it to `value` (0 to
    1), 2 ends it, 3 only asks. False when no editor is open or the plug-in does not run on the
    calling thread yet (a host's run loop becomes the plug-in's when its editor is attached). */
extern "C" __attribute__ ((visibility ("default"))) bool nqGestureProbe (int phase, float value)
{
    if (openEditor == nullptr || !juce::MessageManager::getInstance()->isThisTheMessageThread())
        return false;
    if (phase == 3)
        return true;
    if (phase == 0)
        openEditor->begin();
    else if (phase == 1)
        openEditor->move (value);
    else
        openEditor->end();
    return true;
}
