#pragma once

#include "nq/ampsim/Module.h"

#include <memory>

namespace nq::ampsim
{
/** Builds the pool's module with that id: "input", "output", "custom-pedal", a device kind for its
    first copy ("gate", "amp", "vintage-phaser", "mix", "pan" ...) or the kind followed by the copy
    number ("gate2", "mix3", "pan4"). Copies go as far as the pool has them: two of each device,
    three mixers, four pans. Null for any other id. Message thread. */
std::unique_ptr<Module> createModule (const juce::String& id);

/** The same by kind and copy index ("gate", 1 makes "gate2"); "input", "output" and "custom-pedal"
    exist as copy 0 only. Null outside the pool. */
std::unique_ptr<Module> createModule (const juce::String& kind, int index);
} // namespace nq::ampsim
