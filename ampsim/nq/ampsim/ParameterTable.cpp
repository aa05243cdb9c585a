/*
 * Turns parameter specs into JUCE parameters and later finds their live values again. The number,
 * choice and toggle functions fill a spec, addTo creates the matching parameter type for each one,
 * and attach stores pointers to the tree's atomics for get to read. addTo must run before the tree
 * is built and attach afterwards; both take their ids from idOf, so the lookup matches what was
 * added.
 */
#include "nq/ampsim/ParameterTable.h"

#include "nq/ampsim/ModuleInfo.h"

namespace nq::ampsim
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
    // With three positions, index 1 reads as 0.5. A single position has the range 0 to 0, so the
    // conversion would divide by zero.
    float getValue() const override { return choices.size() > 1 ? convertTo0to1 ((float)getIndex()) : 0.0f; }
    float getDefaultValue() const override { return choices.size() > 1 ? convertTo0to1 ((float)defaultIndex) : 0.0f; }

    // Kept here for getDefaultValue, which has to apply the same guard to the default as getValue
    // does to the current index.
    const int defaultIndex;
};
} // namespace

ParameterSpec ParameterSpec::number (const juce::String& name, const juce::String& displayName,
                                     juce::NormalisableRange<float> range, float defaultValue, const juce::String& unit)
{
    ParameterSpec spec;
    spec.name = name;
    spec.displayName = displayName;
    spec.range = std::move (range);
    spec.defaultValue = defaultValue;
    spec.unit = unit;
    return spec;
}

ParameterSpec ParameterSpec::choice (const juce::String& name, const juce::String& displayName,
                                     juce::StringArray choices, int defaultIndex)
{
    ParameterSpec spec;
    spec.kind = Kind::choice;
    spec.name = name;
    spec.displayName = displayName;
    // Three choices give the range 0 to 2 in steps of 1. The max keeps an empty list at 0 to 0
    // instead of ending at -1. The size must be read before the list is moved away below.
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

// values is sized from the member specs, which is declared before it; the argument table has been
// moved from by then. Each pointer starts as null, which makes get return the default.
ParameterTable::ParameterTable (const juce::String& id, std::vector<ParameterSpec> table)
    : moduleId (id), specs (std::move (table)), values (specs.size(), nullptr)
{
}

juce::String ParameterTable::idOf (size_t index) const { return parameterId (moduleId, specs[index].name); }

void ParameterTable::addTo (juce::AudioProcessorValueTreeState::ParameterLayout& layout) const
{
    for (size_t i = 0; i < specs.size(); ++i)
    {
        const auto& spec = specs[i];
        // The 1 is the version hint that JUCE stores with the id.
        const juce::ParameterID id { idOf (i), 1 };
        switch (spec.kind)
        {
            case ParameterSpec::Kind::number:
                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    id, spec.displayName, spec.range, spec.defaultValue,
                    juce::AudioParameterFloatAttributes().withLabel (spec.unit)));
                break;
            case ParameterSpec::Kind::choice:
                layout.add (std::make_unique<TableChoiceParameter> (id, spec.displayName, spec.choices,
                                                                    (int)spec.defaultValue));
                break;
            case ParameterSpec::Kind::toggle:
                // A spec holds its default as a float, so 0.5 separates off from on, as in isOn.
                layout.add (
                    std::make_unique<juce::AudioParameterBool> (id, spec.displayName, spec.defaultValue > 0.5f));
                break;
        }
    }
}

void ParameterTable::attach (juce::AudioProcessorValueTreeState& state)
{
    // values stays parallel to specs, so one index serves both. The tree returns null for an
    // unknown id, and get then falls back to the default. The atomics belong to the tree, which
    // must outlive any reading through this table.
    for (size_t i = 0; i < specs.size(); ++i)
        values[i] = state.getRawParameterValue (idOf (i));
}
} // namespace nq::ampsim
