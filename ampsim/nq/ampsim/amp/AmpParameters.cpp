// The amp's parameters and the configuration they request.
#include "nq/ampsim/amp/AmpParameters.h"

#include "nq/ampsim/power/PowerStageBackends.h"

#include <algorithm>

namespace nq::ampsim
{
namespace
{
int truncatedIndex (float value, int count) noexcept
{
    if (!(value >= 0.0f))
        return 0;
    return std::min ((int)std::min (value, 1.0e6f), std::max (count - 1, 0));
}
} // namespace

std::unique_ptr<juce::AudioParameterFloat> dialParameter (const juce::String& moduleId, const juce::String& name,
                                                          const juce::String& displayName, float defaultValue)
{
    return floatParameter (moduleId, name, displayName, { 0.0f, 10.0f, 0.1f, 1.0f }, defaultValue, {});
}

void AmpParameters::add (juce::AudioProcessorValueTreeState::ParameterLayout& layout, const ModuleInfo& info,
                         const std::vector<AmpModel>& models)
{
    const auto& id = info.id;
    auto choice = [&] (const char* name, const char* displayName, const juce::StringArray& choices, int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { parameterId (id, name), 1 },
                                                                  juce::translate (displayName), choices, defaultIndex));
    };
    juce::StringArray modelNames;
    for (const auto& model : models)
        modelNames.add (model.name);
    choice ("model", "Model", modelNames, 0);
    choice ("channel", "Channel",
            { juce::translate ("Channel 1"), juce::translate ("Channel 2"), juce::translate ("Channel 3") }, 0);
    choice ("rectifier", "Rectifier", { juce::translate ("Tube"), juce::translate ("Silicon") }, 0);
    layout.add (dialParameter (id, "gain", juce::translate ("Gain"), 5.0f));
    layout.add (dialParameter (id, "bass", juce::translate ("Bass"), 5.0f));
    layout.add (dialParameter (id, "mid", juce::translate ("Mid"), 5.0f));
    layout.add (dialParameter (id, "treble", juce::translate ("Treble"), 6.0f));
    layout.add (dialParameter (id, "presence", juce::translate ("Presence"), 5.0f));
    layout.add (dialParameter (id, "resonance", juce::translate ("Resonance"), 4.0f));
    layout.add (dialParameter (id, "master", juce::translate ("Master"), 5.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { parameterId (id, "bright"), 1 },
                                                            juce::translate ("Bright"), false));
    layout.add (dialParameter (id, "tight", juce::translate ("Tight"), 5.0f));
    juce::StringArray backends;
    for (const auto& backend : PowerStageBackends::all())
        backends.add (juce::translate (juce::String (backend.displayName)));
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { parameterId (id, "powerEngine"), 1 }, info.name + " " + juce::translate ("Power stage model"),
        backends, std::min (1, backends.size() - 1)));
    if (info.index == 0)
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { qualityParameterId(), 1 }, juce::translate ("Quality"),
            juce::StringArray { juce::translate ("Eco"), juce::translate ("Standard"), juce::translate ("High"),
                                juce::translate ("Render") },
            1));
}

void AmpParameters::attach (juce::AudioProcessorValueTreeState& state, const juce::String& moduleId)
{
    auto raw = [&] (const char* name)
    { return state.getRawParameterValue (parameterId (moduleId, name)); };
    bound.model = raw ("model");
    bound.channel = raw ("channel");
    bound.rectifier = raw ("rectifier");
    bound.gain = raw ("gain");
    bound.bass = raw ("bass");
    bound.mid = raw ("mid");
    bound.treble = raw ("treble");
    bound.presence = raw ("presence");
    bound.resonance = raw ("resonance");
    bound.master = raw ("master");
    bound.bright = raw ("bright");
    bound.tight = raw ("tight");
    bound.quality = state.getRawParameterValue (qualityParameterId());
    bound.powerEngine = raw ("powerEngine");
}

int AmpParameters::requestedQuality() const noexcept
{
    if (offline.load())
        return 3;
    if (bound.quality == nullptr)
        return 1;
    const float value = bound.quality->load (std::memory_order_relaxed);
    return value >= 0.0f ? std::min ((int)std::min (value, 100.0f), 2) : 0;
}

int AmpParameters::requestedBackendIndex() const noexcept
{
    if (bound.powerEngine == nullptr)
        return 0;
    return truncatedIndex (bound.powerEngine->load (std::memory_order_relaxed), (int)PowerStageBackends::all().size());
}

bool AmpParameters::requestedTubeRectifier() const noexcept
{
    return valueOr (bound.rectifier, 0.0f) < 0.5f;
}

int AmpParameters::requestedModelIndex (int modelCount) const noexcept
{
    if (bound.model == nullptr)
        return 0;
    return truncatedIndex (bound.model->load (std::memory_order_relaxed), modelCount);
}

int AmpParameters::requestedChannelIndex (int channelCount) const noexcept
{
    if (channelCount == 0)
        return -1;
    if (bound.channel == nullptr)
        return 0;
    return truncatedIndex (bound.channel->load (std::memory_order_relaxed), channelCount);
}
} // namespace nq::ampsim
