/*
 * Turns a list of parameter descriptions into framework parameters and, later, into values that
 * processing can read. The add methods append a description and return its position as a handle;
 * addTo creates the parameters for a layout, and attach binds each position to the state built
 * from that layout. The order matters: a description added after addTo gets no parameter, and the
 * values stay empty until attach has run. Descriptions and values grow together, so one handle
 * fits both lists.
 */
#include "nq/plugins/ParameterTable.h"

namespace nq::plugins
{
namespace
{
/** A table's choice. A choice of one position has a normalised value the framework computes as
    0 / 0; hosts would store and automate that NaN, so it reads as 0. */
class TableChoiceParameter final : public juce::AudioParameterChoice
{
public:
    TableChoiceParameter (const juce::ParameterID& id, const juce::String& name, const juce::StringArray& names,
                          int defaultIndex)
        : juce::AudioParameterChoice (id, name, names, defaultIndex), defaultIndex (defaultIndex)
    {
    }

private:
    // Of three choices, index 1 reads as 0.5. The default below needs the same guard, since hosts
    // ask for it separately.
    float getValue() const override { return choices.size() > 1 ? convertTo0to1 ((float)getIndex()) : 0.0f; }
    float getDefaultValue() const override { return choices.size() > 1 ? convertTo0to1 ((float)defaultIndex) : 0.0f; }

    const int defaultIndex;
};
} // namespace

ParameterSpec ParameterSpec::number (const juce::String& name, const juce::String& displayName,
                                     juce::NormalisableRange<float> range, float defaultValue, const juce::String& unit)
{
    // The kind is left at the struct's own default; add asserts that it is number.
    ParameterSpec spec;
    spec.name = name;
    spec.displayName = displayName;
    spec.range = std::move (range);
    spec.defaultValue = defaultValue;
    spec.unit = unit;
    return spec;
}

ParameterSpec ParameterSpec::integer (const juce::String& name, const juce::String& displayName, int minimum,
                                      int maximum, int defaultValue)
{
    ParameterSpec spec;
    spec.kind = Kind::integer;
    spec.name = name;
    spec.displayName = displayName;
    // The step of 1 keeps values whole, and both ends belong to the range.
    spec.range = { (float)minimum, (float)maximum, 1.0f };
    spec.defaultValue = (float)defaultValue;
    return spec;
}

ParameterSpec ParameterSpec::choice (const juce::String& name, const juce::String& displayName,
                                     juce::StringArray choices, int defaultIndex)
{
    ParameterSpec spec;
    spec.kind = Kind::choice;
    spec.name = name;
    spec.displayName = displayName;
    // Four choices give 0..3; an empty list gives 0..0 instead of an end below the start. The size
    // must be read before the list is moved away below.
    spec.range = { 0.0f, (float)std::max (0, choices.size() - 1), 1.0f };
    spec.defaultValue = (float)defaultIndex;
    spec.choices = std::move (choices);
    return spec;
}

ParameterSpec ParameterSpec::toggle (const juce::String& name, const juce::String& displayName, bool defaultOn)
{
    ParameterSpec spec;
    spec.kind = Kind::toggle;
    spec.name = name;
    spec.displayName = displayName;
    spec.range = { 0.0f, 1.0f, 1.0f };
    spec.defaultValue = defaultOn ? 1.0f : 0.0f;
    return spec;
}

ParameterSpec ParameterSpec::withText (ValueToText toText, TextToValue fromText) const
{
    // Works on a copy, so it can be chained onto one of the factories above and leaves the
    // original unchanged. An empty function keeps the framework's own text conversion;
    // makeParameter uses the pair for numbers and integers.
    auto spec = *this;
    spec.valueToText = std::move (toText);
    spec.textToValue = std::move (fromText);
    return spec;
}

// values takes its size from specs, as the table has been moved from by then, so specs must stay
// declared before values in the class.
ParameterTable::ParameterTable (const juce::String& idPrefix, std::vector<ParameterSpec> table)
    : prefix (idPrefix), specs (std::move (table)), values (specs.size())
{
}

NumberParameter ParameterTable::add (const ParameterSpec& number)
{
    jassert (number.kind == ParameterSpec::Kind::number);
    specs.push_back (number);
    values.emplace_back();
    // A position instead of a pointer, so the handle stays valid when later additions reallocate
    // the lists.
    return { specs.size() - 1 };
}

IndexParameter ParameterTable::addIndex (const ParameterSpec& integerOrChoice)
{
    // Both kinds hold whole numbers and share one handle type. The check runs in debug builds
    // only.
    jassert (integerOrChoice.kind == ParameterSpec::Kind::integer ||
             integerOrChoice.kind == ParameterSpec::Kind::choice);
    specs.push_back (integerOrChoice);
    values.emplace_back();
    return { specs.size() - 1 };
}

ToggleParameter ParameterTable::addToggle (const ParameterSpec& toggle)
{
    jassert (toggle.kind == ParameterSpec::Kind::toggle);
    specs.push_back (toggle);
    values.emplace_back();
    return { specs.size() - 1 };
}

juce::String ParameterTable::idOf (size_t index) const
{
    // Prefix "delay" and name "time" give "delay.time"; without a prefix the id is just "time".
    // addTo and attach both rely on this form, so a change here also changes the ids in saved
    // states.
    return prefix.isEmpty() ? specs[index].name : prefix + "." + specs[index].name;
}

std::unique_ptr<juce::RangedAudioParameter> ParameterTable::makeParameter (const juce::String& id,
                                                                           const ParameterSpec& spec)
{
    const juce::ParameterID parameterId { id, 1 };
    switch (spec.kind)
    {
        case ParameterSpec::Kind::number:
        {
            auto attributes = juce::AudioParameterFloatAttributes().withLabel (spec.unit);
            if (spec.valueToText)
                attributes = attributes.withStringFromValueFunction (spec.valueToText);
            if (spec.textToValue)
                attributes = attributes.withValueFromStringFunction (spec.textToValue);
            return std::make_unique<juce::AudioParameterFloat> (parameterId, spec.displayName, spec.range,
                                                                spec.defaultValue, attributes);
        }
        case ParameterSpec::Kind::integer:
        {
            auto attributes = juce::AudioParameterIntAttributes().withLabel (spec.unit);
            // The framework's callbacks use int here while the table's use float, so they are
            // wrapped, and text that reads as 2.6 becomes 3. The lambdas hold copies and do not
            // depend on the spec living on.
            if (spec.valueToText)
                attributes = attributes.withStringFromValueFunction ([text = spec.valueToText] (int value, int length)
                                                                     { return text ((float)value, length); });
            if (spec.textToValue)
                attributes = attributes.withValueFromStringFunction (
                    [read = spec.textToValue] (const juce::String& text) { return juce::roundToInt (read (text)); });
            return std::make_unique<juce::AudioParameterInt> (parameterId, spec.displayName, (int)spec.range.start,
                                                              (int)spec.range.end, (int)spec.defaultValue, attributes);
        }
        case ParameterSpec::Kind::choice:
            return std::make_unique<TableChoiceParameter> (parameterId, spec.displayName, spec.choices,
                                                           (int)spec.defaultValue);
        // Leaves the switch for the final return, which turns the stored 0 or 1 back into a bool.
        case ParameterSpec::Kind::toggle: break;
    }
    return std::make_unique<juce::AudioParameterBool> (parameterId, spec.displayName, spec.defaultValue > 0.5f);
}

void ParameterTable::addTo (juce::AudioProcessorValueTreeState::ParameterLayout& layout) const
{
    // Table order becomes parameter order, and with it the index that setParameterFromAudioThread
    // takes; a description inserted in the middle shifts all those after it.
    for (size_t i = 0; i < specs.size(); ++i)
        layout.add (makeParameter (idOf (i), specs[i]));
}

void ParameterTable::attach (juce::AudioProcessorValueTreeState& state)
{
    for (size_t i = 0; i < specs.size(); ++i)
    {
        // An id the state does not know gives an empty value instead of a null pointer to read
        // from. Calling attach again rebinds every position.
        const auto* raw = state.getRawParameterValue (idOf (i));
        values[i] = raw != nullptr ? PlainValue (raw, specs[i].range.start, specs[i].range.end, specs[i].defaultValue)
                                   : PlainValue();
    }
}
} // namespace nq::plugins
