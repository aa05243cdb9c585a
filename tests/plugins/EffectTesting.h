#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/PluginCatalog.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <random>

/** Helpers of the built-in effect tests: creation through the catalogue, parameters by id, signals and block runs. */
namespace nq::test::effects
{

/** A host that reports a fixed tempo, or a position without one. */
class FixedTempoHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoHead (std::optional<double> bpmToReport) : bpm (bpmToReport) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm.has_value())
            info.setBpm (*bpm);
        return info;
    }

private:
    std::optional<double> bpm;
};

/** A processor made the engine's way, through the catalogue; fails the test when the row is missing. */
inline std::unique_ptr<nq::plugins::InternalPlugin> create (juce::int32 uniqueId)
{
    juce::PluginDescription description;
    description.pluginFormatName = "NQ";
    description.uniqueId = uniqueId;
    auto instance = nq::plugins::PluginCatalog::createInstance (description);
    return std::unique_ptr<nq::plugins::InternalPlugin> (
        dynamic_cast<nq::plugins::InternalPlugin*> (instance.release()));
}

inline juce::RangedAudioParameter& parameterOf (nq::plugins::InternalPlugin& plugin, const juce::String& id)
{
    auto* parameter = plugin.getParameterState().getParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *parameter;
}

inline void setPlain (nq::plugins::InternalPlugin& plugin, const juce::String& id, float value)
{
    auto& parameter = parameterOf (plugin, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

inline float plain (nq::plugins::InternalPlugin& plugin, const juce::String& id)
{
    auto& parameter = parameterOf (plugin, id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

inline std::vector<juce::RangedAudioParameter*> rangedParameters (juce::AudioProcessor& plugin)
{
    std::vector<juce::RangedAudioParameter*> result;
    for (auto* parameter : plugin.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            result.push_back (ranged);
    return result;
}

/** Uniform noise in [-amplitude, amplitude], the same for a given seed. */
inline juce::AudioBuffer<float> noise (int channels, int length, float amplitude, unsigned seed = 1)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, uniform (random));
    return buffer;
}

inline juce::AudioBuffer<float> sine (int channels, int length, double hz, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (
                c, i,
                amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate)));
    return buffer;
}

/** Prepares the processor with the host's details for its current layout. */
inline void prepare (juce::AudioProcessor& plugin, double sampleRate, int blockSize)
{
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
}

/** Runs the buffer through the processor in place, in blocks of the given size (the last may be shorter). */
inline void runInBlocks (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        plugin.processBlock (block, midi);
    }
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

} // namespace nq::test::effects
