#pragma once

#include "nq/ampsim/Module.h"

#include "nq/plugins/PlainValue.h"

#include <functional>

namespace nq::ampsim::routing
{
/** What the caller lends compile: the module pool's lookups. */
struct ModuleAccess
{
    std::function<Module*(const juce::String& moduleId)> findModule; // none when the pool has no such id
    std::function<plugins::PlainValue (const Module&)> bypassFor; // empty for modules without a bypass
    std::function<bool (const Module&)> isStereo; // stereo flag set or type postEffect
};
} // namespace nq::ampsim::routing
