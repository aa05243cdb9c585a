#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace nq::ampsim
{
/** One parameter of a module: its name after the module id, its display name, and its range and
    default. A choice's default is its index, a toggle's 0 or 1. */
struct ParameterSpec
{
    enum class Kind
    {
        number,
        choice,
        toggle
    };

    Kind kind = Kind::number;
    juce::String name;
    juce::String displayName;
    juce::NormalisableRange<float> range;
    float defaultValue = 0.0f;
    juce::String unit; // numbers
    juce::StringArray choices; // choices

    static ParameterSpec number (const juce::String& name, const juce::String& displayName,
                                 juce::NormalisableRange<float> range, float defaultValue, const juce::String& unit);
    static ParameterSpec choice (const juce::String& name, const juce::String& displayName, juce::StringArray choices,
                                 int defaultIndex);
    static ParameterSpec toggle (const juce::String& name, const juce::String& displayName, bool defaultOn);
};

/**
    A module's parameters written once: the table adds them to the layout ("module.name", version
    hint 1), looks them up in the finished tree, and reads each one on the audio thread, its default
    standing in until the tree is attached. So the id, the default and the fallback cannot drift
    apart. Built and attached on the message thread; get is lock-free and allocates nothing.
*/
class ParameterTable
{
public:
    ParameterTable (const juce::String& moduleId, std::vector<ParameterSpec> specs);

    /** Appends every parameter in table order; called once before the tree exists. */
    void addTo (juce::AudioProcessorValueTreeState::ParameterLayout& layout) const;
    /** Keeps the tree's value of every parameter; a parameter the tree lacks reads its default. */
    void attach (juce::AudioProcessorValueTreeState& state);

    /** The parameter's plain value (a choice's index, a toggle's 0 or 1); any thread. */
    float get (size_t index) const noexcept
    {
        jassert (index < specs.size());
        const auto* value = values[index];
        return value != nullptr ? value->load (std::memory_order_relaxed) : specs[index].defaultValue;
    }
    /** A toggle or two-way choice read as on. */
    bool isOn (size_t index) const noexcept { return get (index) > 0.5f; }

    /** The full id of a parameter, "module.name". */
    juce::String idOf (size_t index) const;
    const std::vector<ParameterSpec>& getSpecs() const noexcept { return specs; }

private:
    juce::String moduleId;
    std::vector<ParameterSpec> specs;
    std::vector<std::atomic<float>*> values;
};
} // namespace nq::ampsim
