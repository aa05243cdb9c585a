/*
 * Owns the module pool and keeps each module's optional bypass switch beside it by position. The
 * constructor registers the switches, addParameters declares them together with the modules' own
 * parameters, and attach then binds both to the tree. Until attach, bypass lookups give empty or
 * null results.
 */
#include "nq/ampsim/chain/RigModules.h"

namespace nq::ampsim
{
RigModules::RigModules (std::vector<std::unique_ptr<Module>> pool) : modules (std::move (pool))
{
    // One entry per module, empty for a module without a bypass, so pool index and switch index
    // can differ: if the first module has no bypass, the second one's switch is the first in the
    // table.
    bypassHandles.assign (modules.size(), std::nullopt);
    for (size_t i = 0; i < modules.size(); ++i)
        if (const auto& info = modules[i]->getInfo(); info.hasBypass())
            bypassHandles[i] = bypasses.addToggle (bypassSpec (info));
    // The lookups capture this, which stays valid because the class can be neither copied nor
    // moved.
    access.findModule = [this] (const juce::String& id) { return findModule (id); };
    access.bypassFor = [this] (const Module& module) { return bypassFor (module); };
    access.isStereo = [] (const Module& module) { return module.getInfo().isStereoCapable(); };
}

void RigModules::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    for (size_t i = 0; i < modules.size(); ++i)
    {
        modules[i]->addParameters (layout);
        if (const auto& handle = bypassHandles[i])
            layout.add (plugins::ParameterTable::makeParameter (bypasses.idOf (handle->index),
                                                                bypasses.getSpecs()[handle->index]));
    }
}

void RigModules::attach (juce::AudioProcessorValueTreeState& state)
{
    jassert (parameters == nullptr);
    parameters = &state;
    for (auto& module : modules)
        module->attach (state);
    bypasses.attach (state);
}

Module* RigModules::findModule (const juce::String& id) const
{
    // The first match wins, so a duplicate id would hide the later module.
    for (auto& module : modules)
        if (module->getInfo().id == id)
            return module.get();
    return nullptr;
}

int RigModules::poolIndexOf (const Module& module) const
{
    for (size_t i = 0; i < modules.size(); ++i)
        if (modules[i].get() == &module)
            return (int)i;
    return -1;
}

plugins::PlainValue RigModules::bypassFor (const Module& module) const
{
    const auto index = poolIndexOf (module);
    if (index < 0 || !bypassHandles[(size_t)index])
        return {};
    return bypasses.plainValue (bypassHandles[(size_t)index]->index);
}

juce::RangedAudioParameter* RigModules::getBypassParameter (const juce::String& id) const
{
    const auto* module = findModule (id);
    if (module == nullptr || parameters == nullptr || !module->getInfo().hasBypass())
        return nullptr;
    return parameters->getParameter (parameterId (id, "bypass"));
}
} // namespace nq::ampsim
