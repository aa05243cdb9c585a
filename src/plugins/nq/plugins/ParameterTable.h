#pragma once

#include "nq/plugins/PlainValue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace nq::plugins
{
/** One parameter of a plug-in or of a part of one: its name (the id, or the id after the table's prefix), its
    display name, and its range and default in plain units. A choice's default is its index, a toggle's 0 or 1. */
struct ParameterSpec
{
    enum class Kind
    {
        number,
        integer,
        choice,
        toggle
    };
    /** A value's text for a host and the generic panel; the framework's text where empty. */
    using ValueToText = std::function<juce::String (float value, int maximumLength)>;
    /** A typed text's value; the framework's reading where empty. */
    using TextToValue = std::function<float (const juce::String& text)>;

    Kind kind = Kind::number;
    juce::String name;
    juce::String displayName;
    juce::NormalisableRange<float> range;
    float defaultValue = 0.0f;
    juce::String unit; // numbers
    juce::StringArray choices; // choices
    ValueToText valueToText; // numbers and whole numbers
    TextToValue textToValue; // numbers and whole numbers

    static ParameterSpec number (const juce::String& name, const juce::String& displayName,
                                 juce::NormalisableRange<float> range, float defaultValue,
                                 const juce::String& unit = {});
    /** A whole number from minimum to maximum, shown without decimals. */
    static ParameterSpec integer (const juce::String& name, const juce::String& displayName, int minimum, int maximum,
                                  int defaultValue);
    static ParameterSpec choice (const juce::String& name, const juce::String& displayName, juce::StringArray choices,
                                 int defaultIndex);
    static ParameterSpec toggle (const juce::String& name, const juce::String& displayName, bool defaultOn);

    /** The same parameter with its own texts. */
    ParameterSpec withText (ValueToText toText, TextToValue fromText = {}) const;
};

/** A number parameter's place in its table, read as a float. */
struct NumberParameter
{
    size_t index = 0;
};
/** A whole number's or a choice's place in its table, read as an int. */
struct IndexParameter
{
    size_t index = 0;
};
/** A toggle's place in its table, read as a bool. */
struct ToggleParameter
{
    size_t index = 0;
};

/**
    A plug-in's (or one of its parts') parameters written once: the table adds them to the layout (version hint 1),
    looks them up in the finished tree, and reads each one on the audio thread, its default standing in until the
    tree is attached. So the id, the default and the fallback cannot drift apart. A parameter's id is its name, or
    "prefix.name" where the table has a prefix. Every read is guarded here, once for all: a host's value that is not
    a number reads as the default, any other is held within the range. Built and attached on the message thread;
    get is lock-free and allocates nothing.
*/
class ParameterTable
{
public:
    ParameterTable (const juce::String& prefix, std::vector<ParameterSpec> specs);
    explicit ParameterTable (const juce::String& prefix = {}) : ParameterTable (prefix, {}) {}

    /** Appends a parameter before the table is attached and gives its typed handle. */
    NumberParameter add (const ParameterSpec& number);
    IndexParameter addIndex (const ParameterSpec& integerOrChoice);
    ToggleParameter addToggle (const ParameterSpec& toggle);

    /** Appends every parameter in table order; called once before the tree exists. */
    void addTo (juce::AudioProcessorValueTreeState::ParameterLayout& layout) const;
    /** Keeps the tree's value of every parameter; a parameter the tree lacks reads its default. */
    void attach (juce::AudioProcessorValueTreeState& state);

    /** The parameter's plain value (a choice's index, a toggle's 0 or 1); any thread. */
    float get (size_t index) const noexcept
    {
        jassert (index < specs.size());
        const auto& value = values[index];
        return value ? value.load() : specs[index].defaultValue;
    }
    /** A toggle or two-way choice read as on. */
    bool isOn (size_t index) const noexcept { return get (index) > 0.5f; }

    float get (NumberParameter p) const noexcept { return get (p.index); }
    int get (IndexParameter p) const noexcept { return juce::roundToInt (get (p.index)); }
    bool get (ToggleParameter p) const noexcept { return isOn (p.index); }

    /** The guarded value of a parameter for a reader that keeps it past attach (a compiled plan);
        empty before attach and where the tree lacks the parameter. */
    PlainValue plainValue (size_t index) const noexcept { return values[index]; }

    /** The full id of a parameter. */
    juce::String idOf (size_t index) const;
    const std::vector<ParameterSpec>& getSpecs() const noexcept { return specs; }

    /** The one way a host parameter is made from a description, at version hint 1. */
    static std::unique_ptr<juce::RangedAudioParameter> makeParameter (const juce::String& id, const ParameterSpec&);

private:
    juce::String prefix;
    std::vector<ParameterSpec> specs;
    std::vector<PlainValue> values;
};
} // namespace nq::plugins
