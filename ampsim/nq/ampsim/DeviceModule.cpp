/*
 * Holds the identity, parameter table and quality shared by devices, in the order setParameters,
 * addParameters, attach.
 */
#include "nq/ampsim/DeviceModule.h"

namespace nq::ampsim
{
// The table reads info.id, not the moved-from argument; this works because info is declared before
// table.
DeviceModule::DeviceModule (ModuleInfo moduleInfo, bool addsTheQuality)
    : info (std::move (moduleInfo)), table (info.id), addsQuality (addsTheQuality)
{
}

void DeviceModule::setParameters (std::vector<plugins::ParameterSpec> specs)
{
    jassert (tree == nullptr);
    table = plugins::ParameterTable (info.id, std::move (specs));
}

void DeviceModule::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    table.addTo (layout);
    if (addsQuality)
        quality.addTo (layout);
}

void DeviceModule::attach (juce::AudioProcessorValueTreeState& state)
{
    tree = &state;
    table.attach (state);
    quality.attach (state);
}
} // namespace nq::ampsim
