#include "nq/ampsim/chain/RigModules.h"

namespace nq::ampsim
{
RigModules::RigModules (std::vector<std::unique_ptr<Module>> pool) : modules (std::move (pool))
{
    bypassHandles.assign (modules.size(), nullptr);
    access.findModule = [this] (const juce::String& id) { return findModule (id); };
    access.bypassFor = [this] (const Module& module) { return bypassFor (module); };
    access.isStereo = [] (const Module& module) { return module.getInfo().isStereoCapable(); };
}

void RigModules::addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    for (auto& module : modules)
    {
        module->addParameters (layout);
        if (auto bypass = bypassParameter (module->getInfo()))
            layout.add (std::move (bypass));
    }
}

void RigModules::attach (juce::AudioProcessorValueTreeState& state)
{
    jassert (parameters == nullptr);
    parameters = &state;
    for (size_t i = 0; i < modules.size(); ++i)
    {
        modules[i]->attach (state);
        const auto& info = modules[i]->getInfo();
        bypassHandles[i] = info.hasBypass() ? state.getRawParameterValue (parameterId (info.id, "bypass")) : nullptr;
    }
}

Module* RigModules::findModule (const juce::String& id) const
{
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

std::atomic<float>* RigModules::bypassFor (const Module& module) const
{
    const auto index = poolIndexOf (module);
    return index < 0 ? nullptr : bypassHandles[(size_t)index];
}

juce::RangedAudioParameter* RigModules::getBypassParameter (const juce::String& id) const
{
    const auto* module = findModule (id);
    if (module == nullptr || parameters == nullptr || !module->getInfo().hasBypass())
        return nullptr;
    return parameters->getParameter (parameterId (id, "bypass"));
}
} // namespace nq::ampsim
