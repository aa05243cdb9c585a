#pragma once

#include "nq/ampsim/Module.h"
#include "nq/ampsim/routing/ModuleAccess.h"

#include "nq/plugins/ParameterTable.h"

#include <memory>
#include <optional>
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
    /** The bypass value of a pool module, its default (off) for a value that is not a number; empty
        before attach, outside the pool or without a bypass. */
    plugins::PlainValue bypassFor (const Module& module) const;
    juce::RangedAudioParameter* getBypassParameter (const juce::String& id) const;
    /** The lookups lent to the routing compiler, bound to this pool. */
    const routing::ModuleAccess& moduleAccess() const noexcept { return access; }

private:
    int poolIndexOf (const Module& module) const;

    std::vector<std::unique_ptr<Module>> modules;
    juce::AudioProcessorValueTreeState* parameters = nullptr;
    plugins::ParameterTable bypasses; // the switches by their full ids, in pool order
    std::vector<std::optional<plugins::ToggleParameter>> bypassHandles; // parallel to modules
    routing::ModuleAccess access;

    JUCE_DECLARE_NON_COPYABLE (RigModules)
};
} // namespace nq::ampsim
