// The amp's parameters and the configuration they request.
#include "nq/ampsim/amp/AmpParameters.h"

#include "nq/ampsim/power/PowerStageBackends.h"

#include <algorithm>

namespace nq::ampsim
{
namespace
{
// Declares the amp's parameters and turns their float values back into indices for models,
// channels and power-stage backends. The choice lists are built in the order of the containers
// they stand for, so a choice's value serves directly as an index. truncatedIndex limits values to
// the current count, because a stored choice can exceed what the present model offers.
int truncatedIndex (float value, int count) noexcept
{
    // Written as a negated comparison so that a NaN, like a negative value, gives 0.
    if (!(value >= 0.0f))
        return 0;
    // The cap at one million keeps the cast within int. With a count of 3, 1.7 gives 1 and 7 gives
    // 2; a count of 0 also gives 0, so callers must handle an empty list themselves.
    return std::min ((int)std::min (value, 1.0e6f), std::max (count - 1, 0));
}

/** A float dial of the amp: 0 to 10 in steps of 0.1, no unit label. */
plugins::ParameterSpec ampDial (const char* name, const char* displayName, float defaultValue)
{
    return plugins::ParameterSpec::number (name, juce::translate (displayName), { 0.0f, 10.0f, 0.1f, 1.0f },
                                           defaultValue, {});
}
} // namespace

std::vector<plugins::ParameterSpec> AmpParameters::specs (const ModuleInfo& info, const std::vector<AmpModel>& models)
{
    juce::StringArray modelNames;
    for (const auto& model : models)
        modelNames.add (model.name);
    // Listed in registry order, because requestedBackendIndex uses the value as an index into the
    // same registry. The default is the second entry, or the first if there is only one.
    juce::StringArray backends;
    for (const auto& backend : PowerStageBackends::all())
        backends.add (juce::translate (juce::String (backend.displayName)));
    // In the order of AmpParameters::Entry.
    return { plugins::ParameterSpec::choice ("model", juce::translate ("Model"), modelNames, 0),
             plugins::ParameterSpec::choice (
                 "channel", juce::translate ("Channel"),
                 { juce::translate ("Channel 1"), juce::translate ("Channel 2"), juce::translate ("Channel 3") }, 0),
             plugins::ParameterSpec::choice ("rectifier", juce::translate ("Rectifier"),
                                             { juce::translate ("Tube"), juce::translate ("Silicon") }, 0),
             ampDial ("gain", "Gain", 5.0f),
             ampDial ("bass", "Bass", 5.0f),
             ampDial ("mid", "Mid", 5.0f),
             ampDial ("treble", "Treble", 6.0f),
             ampDial ("presence", "Presence", 5.0f),
             ampDial ("resonance", "Resonance", 4.0f),
             ampDial ("master", "Master", 5.0f),
             plugins::ParameterSpec::toggle ("bright", juce::translate ("Bright"), false),
             ampDial ("tight", "Tight", 5.0f),
             plugins::ParameterSpec::choice ("powerEngine", info.name + " " + juce::translate ("Power stage model"),
                                             backends, std::min (1, backends.size() - 1)) };
}

int AmpParameters::requestedBackendIndex() const noexcept
{
    return truncatedIndex (table.get (powerEngine), (int)PowerStageBackends::all().size());
}

// Tube is the first entry of the choice, so "off" means the tube rectifier.
bool AmpParameters::requestedTubeRectifier() const noexcept { return !table.isOn (rectifier); }

int AmpParameters::requestedModelIndex (int modelCount) const noexcept
{
    return truncatedIndex (table.get (model), modelCount);
}

int AmpParameters::requestedChannelIndex (int channelCount) const noexcept
{
    // truncatedIndex would answer 0 here, which is no valid channel in an empty list; callers
    // check for -1 before indexing.
    if (channelCount == 0)
        return -1;
    // The choice has three entries whatever the model, so "Channel 3" on a model with two channels
    // selects index 1.
    return truncatedIndex (table.get (channel), channelCount);
}
} // namespace nq::ampsim
