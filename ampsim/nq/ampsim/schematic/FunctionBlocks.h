#pragma once

#include "nq/ampsim/schematic/Description.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace nq::ampsim
{
class Module;

/** A device without a circuit model as a row of function blocks: one block per section of its
    panel, holding its front-panel controls as read-only entries with their current values.
    `electrical` is false. Never fails. */
schematic::Description describeAsBlocks (Module& module, juce::AudioProcessorValueTreeState& state);
} // namespace nq::ampsim
