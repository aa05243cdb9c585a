// The amp module's identity and the parameters it adds and reads.
#include "nq/ampsim/amp/AmpModule.h"

namespace nq::ampsim
{
AmpModule::AmpModule (int index)
    : DeviceModule (ModuleInfo::forCopy ("amp", index, "Amp",
                                         "Amplifier: tube preamp per channel, tone control, push-pull power stage",
                                         ModuleInfo::Type::amp),
                    index == 0) // the first amp adds the rig's one quality
{
    setParameters (AmpParameters::specs (info, models.getModels())); // its model choice lists the models
}

AmpModule::~AmpModule() = default;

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
