#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

namespace nq::ampsim
{
/**
    The rig reads its parameters as raw values. A host may send a value that is not a number, which
    the framework passes on as it is: such a value falls back to the parameter's default before the
    rig reads it. Built on the message thread; restore runs on any thread, allocates nothing and
    takes no lock.
*/
class FiniteParameters
{
public:
    explicit FiniteParameters (juce::AudioProcessorValueTreeState& state)
    {
        for (auto* parameter : state.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (auto* raw = state.getRawParameterValue (ranged->getParameterID()))
                    values.emplace_back (raw, ranged->convertFrom0to1 (ranged->getDefaultValue()));
    }

    /** Puts every raw value that is not finite back to its default; true when there was one. */
    bool restore() noexcept
    {
        bool restored = false;
        for (auto& [raw, fallback] : values)
            if (!std::isfinite (raw->load (std::memory_order_relaxed)))
            {
                raw->store (fallback, std::memory_order_relaxed);
                restored = true;
            }
        return restored;
    }

private:
    std::vector<std::pair<std::atomic<float>*, float>> values;
};
} // namespace nq::ampsim
