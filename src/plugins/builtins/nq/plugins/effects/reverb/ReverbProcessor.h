#pragma once

#include "nq/plugins/InternalPlugin.h"

#include "nq/dsp/reverb/FdnReverb.h"
#include "nq/dsp/reverb/RoomReverb.h"

#include <vector>

namespace nq::plugins
{

/**
    "NQ Reverb": the classic eight-line network for "Classic" or the room network with early reflections, bass
    decay, ducking and freeze for the six room types, mixed with the dry input. It has its own 13 programs and
    sends states saved before the room types existed through the classic network.
*/
class ReverbProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    ReverbProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    ui::PanelDescription describePanel() override;
    /** A state without "profile" predates the room types: it goes on through the classic network. */
    void stateRestored (const juce::StringArray& ids) override;

private:
    /** Sets a parameter's plain value with host notification; a missing id is skipped. */
    void setPlainValue (const juce::String& id, float value);

    std::atomic<float>* predelay = nullptr;
    std::atomic<float>* decay = nullptr;
    std::atomic<float>* size = nullptr;
    std::atomic<float>* damping = nullptr;
    std::atomic<float>* lowcut = nullptr;
    std::atomic<float>* diffusion = nullptr;
    std::atomic<float>* modulation = nullptr;
    std::atomic<float>* width = nullptr;
    std::atomic<float>* mix = nullptr;
    std::atomic<float>* profile = nullptr;
    std::atomic<float>* early = nullptr;
    std::atomic<float>* bassdecay = nullptr;
    std::atomic<float>* highcut = nullptr;
    std::atomic<float>* ducking = nullptr;
    std::atomic<float>* freeze = nullptr;

    dsp::reverb::FdnReverb classic;
    dsp::reverb::RoomReverb room;
    bool classicActive = false; // which engine ran last; a change clears both
    int currentProgram = 0;
    std::vector<float> wetLeft, wetRight; // empty until prepared: blocks before then pass unchanged
};

} // namespace nq::plugins
