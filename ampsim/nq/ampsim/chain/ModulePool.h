#pragma once

#include "nq/ampsim/Module.h"

#include <functional>
#include <memory>
#include <vector>

namespace nq::ampsim
{
/** One device of the rig's pool: its kind and copy number. */
struct PoolEntry
{
    const char* kind;
    int index;
};

/** The rig's 54 devices in pool order, which is the order of parameters, options and lookups: input,
    the first copies of the effects (the twelve circuit pedals in family order, the custom pedal among
    them), amp, cab, output, the second copies without the custom pedal, three mixers, four pans. */
const std::vector<PoolEntry>& rigPoolOrder();

/** Makes the device of one pool entry; returns none for a kind it cannot make. */
using ModuleMaker = std::function<std::unique_ptr<Module> (const juce::String& kind, int index)>;

/** The modules of the pool order, each made by the maker; entries it cannot make are left out. */
std::vector<std::unique_ptr<Module>> buildModulePool (const ModuleMaker& make);
} // namespace nq::ampsim
