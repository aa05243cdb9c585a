#pragma once

#include "nq/ampsim/AmpSimProcessor.h"
#include "nq/test/RealTimeHarness.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace nq::ampsim::test
{
/** Calls of the stand-in circuit builders (StandInBuilders.cpp). */
extern int ampCompiles;
extern int pedalCompiles;

/** Builders that compile every circuit document except one named "Broken". */
CircuitBuilders standInBuilders();

/** The rig's processor with the stand-in circuit builders. */
struct ProcessorWithStandIns : AmpSimProcessor
{
    ProcessorWithStandIns() : AmpSimProcessor (createChain(), standInBuilders()) {}
};

/** A host transport playing from the start at 120 bpm. */
struct PlayingAt120 : nq::test::PlayingHost
{
    PlayingAt120() : PlayingHost (48000.0) {}
};

/** A quiet 220 Hz tone in both channels, phase continuing from `start`. */
inline void fillTone (juce::AudioBuffer<float>& buffer, int start, double rate, float level = 0.2f)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (
                ch, i, level * (float)std::sin (juce::MathConstants<double>::twoPi * 220.0 * (start + i) / rate));
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

/** Runs blocks of the tone (or silence) through the processor; false when a sample is not finite. */
inline bool runBlocks (AmpSimProcessor& processor, int blocks, int blockSize, double rate, bool tone = true)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    bool finite = true;
    for (int b = 0; b < blocks; ++b)
    {
        if (tone)
            fillTone (buffer, b * blockSize, rate);
        else
            buffer.clear();
        processor.processBlock (buffer, midi);
        finite = finite && allFinite (buffer);
    }
    return finite;
}

/** The state as a host saves it. */
inline juce::MemoryBlock savedState (AmpSimProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restore (AmpSimProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int)block.getSize());
}

inline juce::String property (AmpSimProcessor& processor, const char* name)
{
    return processor.getParameterState().state.getProperty (name).toString();
}

inline float plainValue (AmpSimProcessor& processor, const juce::String& id)
{
    return processor.getParameterState().getRawParameterValue (id)->load();
}

inline void setPlain (AmpSimProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.getParameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace nq::ampsim::test
