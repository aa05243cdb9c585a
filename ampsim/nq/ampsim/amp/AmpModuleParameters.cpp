// The amp module's identity and the parameters it adds and reads.
#include "nq/ampsim/amp/AmpModule.h"

namespace nq::ampsim
{
AmpModule::AmpModule (int index)
    : info (ModuleInfo::forCopy ("amp", index, "Amp",
                                 "Amplifier: tube preamp per channel, tone control, push-pull power stage",
                                 ModuleInfo::Type::amp)),
      parameters (info, models.getModels())
{
}

AmpModule::~AmpModule() = default;

void AmpModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout) { parameters.add (layout); }

void AmpModule::attach (juce::AudioProcessorValueTreeState& state) { parameters.attach (state); }

AmpModule::Quality AmpModule::getActiveQuality() const noexcept
{
    const auto* engine = handover.getActive();
    return engine != nullptr ? engine->key.quality : requestedQuality();
}

int AmpModule::requestedChannelIndex (int modelIndex) const noexcept
{
    return parameters.requestedChannelIndex ((int)getPlayingModel (modelIndex).channels.size());
}
} // namespace nq::ampsim
