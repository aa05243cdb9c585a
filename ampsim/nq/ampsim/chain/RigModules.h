#pragma once

#include "nq/ampsim/Module.h"
#include "nq/ampsim/routing/ModuleAccess.h"

#include <atomic>
#include <memory>
#include <vector>

namespace nq::ampsim
{
/**
    The rig's pool of modules with their bypass switches: adds their parameters, attaches them to the
    tree and answers the lookups by id and by module. The pool is fixed after construction; its order
    is the order of parameters, options and lookups. Message thread; the bypass values are read on the
    audio thread.
*/
class RigModules
{
public:
    explicit RigModules (std::vector<std::unique_ptr<Module>> pool);

    /** The modules' parameters and bypass switches in pool order; once, before the tree exists. */
    void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout);
    /** Attaches every module and binds its bypass value; once. */
    void attach (juce::AudioProcessorValueTreeState& state);
    /** The tree attached, or null before attach. */
    juce::AudioProcessorValueTreeState* getParameterState() const noexcept { return parameters; }

    Module* findModule (const juce::String& id) const;
    const std::vector<std::unique_ptr<Module>>& getModules() const noexcept { return modules; }
    /** The raw bypass value of a pool module; null outside the pool or without a bypass. */
    std::atomic<float>* bypassFor (const Module& module) const;
    juce::RangedAudioParameter* getBypassParameter (const juce::String& id) const;
    /** The lookups lent to the routing compiler, bound to this pool. */
    const routing::ModuleAccess& moduleAccess() const noexcept { return access; }

private:
    int poolIndexOf (const Module& module) const;

    std::vector<std::unique_ptr<Module>> modules;
    juce::AudioProcessorValueTreeState* parameters = nullptr;
    std::vector<std::atomic<float>*> bypassHandles; // parallel to modules
    routing::ModuleAccess access;

    JUCE_DECLARE_NON_COPYABLE (RigModules)
};
} // namespace nq::ampsim
