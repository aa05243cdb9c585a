#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/midi/Arpeggiator.h"
#include "nq/plugins/midi/ChordGenerator.h"
#include "nq/plugins/midi/Transposer.h"

namespace nq::plugins
{

/** "NQ Transpose": shifts notes by up to two octaves and note-on velocities by up to 64; audio passes untouched. */
class TransposeProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    TransposeProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

private:
    std::atomic<float>* semitones = nullptr;
    std::atomic<float>* velocity = nullptr;
    midi::Transposer transposer;
};

/** "NQ Chord": a chord of the chosen kind above every played note; audio passes untouched. */
class ChordProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    ChordProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

private:
    std::atomic<float>* chord = nullptr;
    midi::ChordGenerator generator;
};

/** "NQ Arpeggiator": the held notes one per step, on the project's beat grid while the transport plays. */
class ArpeggiatorProcessor : public InternalPlugin
{
public:
    static Info info();
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    /** The step length in beats of a rate index (clamped to 0..6). */
    static double rateBeats (int index) noexcept;

    ArpeggiatorProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

private:
    std::atomic<float>* rate = nullptr;
    std::atomic<float>* mode = nullptr;
    std::atomic<float>* octaves = nullptr;
    std::atomic<float>* gate = nullptr;
    midi::Arpeggiator arpeggiator;
};

} // namespace nq::plugins
