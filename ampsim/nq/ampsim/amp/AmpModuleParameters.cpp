// The amp module's identity, its model list and the parameters it adds and reads.
#include "nq/ampsim/amp/AmpModule.h"

#include "nq/ampsim/power/PowerStageBackends.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
namespace
{
/** The model that stands in when no built-in record can be read: record defaults, one default stage. */
AmpModel fallbackModel()
{
    AmpModel model;
    model.id = "default";
    model.name = juce::translate ("Default");
    AmpModel::Channel channel;
    channel.name = juce::translate ("Channel 1");
    AmpModel::Stage stage;
    stage.design.supplyVolts = 300.0;
    stage.design.plateResistorOhms = 100000.0;
    stage.design.cathodeResistorOhms = 1500.0;
    stage.design.cathodeBypassed = true;
    stage.design.cathodeBypassFarads = 0.000022;
    stage.design.couplingHz = 20.0;
    stage.design.millerHz = 10000.0;
    stage.design.gridConductionVolts = 1.0;
    stage.design.biasShiftAmount = 0.5;
    stage.design.biasShiftReleaseMs = 80.0;
    stage.design.sourceOhms = 0.0;
    channel.stages.push_back (stage);
    model.channels.push_back (std::move (channel));
    return model;
}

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

AmpModule::AmpModule (int index)
    : info (ModuleInfo::forCopy ("amp", index, "Amp",
                                 "Amplifier: tube preamp per channel, tone control, push-pull power stage",
                                 ModuleInfo::Type::amp))
{
    models = AmpModel::loadBundled();
    if (models.empty())
        models.push_back (fallbackModel());
    auto custom = models.front();
    custom.id = "custom";
    custom.name = juce::translate ("Amp Builder");
    custom.description = juce::translate ("Built with the Amp Builder.");
    models.push_back (std::move (custom));
    playingModels = models;
}

AmpModule::~AmpModule() = default;

void AmpModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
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
        juce::ParameterID { getPowerEngineParameterId(), 1 }, info.name + " " + juce::translate ("Power stage model"),
        backends, std::min (1, backends.size() - 1)));
    if (info.index == 0)
        layout.add (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { qualityParameterId(), 1 }, juce::translate ("Quality"),
            juce::StringArray { juce::translate ("Eco"), juce::translate ("Standard"), juce::translate ("High"),
                                juce::translate ("Render") },
            1));
}

void AmpModule::attach (juce::AudioProcessorValueTreeState& state)
{
    auto raw = [&] (const char* name)
    { return state.getRawParameterValue (parameterId (info.id, name)); };
    parameters.model = raw ("model");
    parameters.channel = raw ("channel");
    parameters.rectifier = raw ("rectifier");
    parameters.gain = raw ("gain");
    parameters.bass = raw ("bass");
    parameters.mid = raw ("mid");
    parameters.treble = raw ("treble");
    parameters.presence = raw ("presence");
    parameters.resonance = raw ("resonance");
    parameters.master = raw ("master");
    parameters.bright = raw ("bright");
    parameters.tight = raw ("tight");
    parameters.quality = state.getRawParameterValue (qualityParameterId());
    parameters.powerEngine = raw ("powerEngine");
}

AmpModule::Quality AmpModule::requestedQuality() const noexcept
{
    if (offline.load())
        return 3;
    if (parameters.quality == nullptr)
        return 1;
    const float value = parameters.quality->load (std::memory_order_relaxed);
    return value >= 0.0f ? std::min ((int)std::min (value, 100.0f), 2) : 0;
}

AmpModule::Quality AmpModule::getActiveQuality() const noexcept
{
    const auto* engine = getActiveEngine();
    return engine != nullptr ? engine->quality : requestedQuality();
}

int AmpModule::requestedBackendIndex() const noexcept
{
    if (parameters.powerEngine == nullptr)
        return 0;
    return truncatedIndex (parameters.powerEngine->load (std::memory_order_relaxed), (int)PowerStageBackends::all().size());
}

bool AmpModule::requestedTubeRectifier() const noexcept
{
    return valueOr (parameters.rectifier, 0.0f) < 0.5f;
}

int AmpModule::requestedModelIndex() const noexcept
{
    if (parameters.model == nullptr)
        return 0;
    return truncatedIndex (parameters.model->load (std::memory_order_relaxed), (int)models.size());
}

int AmpModule::requestedChannelIndex (int modelIndex) const noexcept
{
    const auto count = (int)getPlayingModel (modelIndex).channels.size();
    if (count == 0)
        return -1;
    if (parameters.channel == nullptr)
        return 0;
    return truncatedIndex (parameters.channel->load (std::memory_order_relaxed), count);
}

const AmpModel& AmpModule::getPlayingModel (int modelIndex) const noexcept
{
    const auto index = (size_t)std::clamp (modelIndex, 0, (int)models.size() - 1);
    return compare ? models[index] : playingModels[index];
}
} // namespace nq::ampsim
