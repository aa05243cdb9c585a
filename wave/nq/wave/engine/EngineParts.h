#pragma once

#include "nq/wave/engine/FilterBank.h"
#include "nq/wave/engine/OutputStage.h"

#include <memory>

namespace nq::wave::engine
{
/** What the voice engine swaps while it plays, handed over as one: the filter bank and the output stage.
    A change of one keeps the other, shared with the parts before: the engine fades through silence, so the
    parts before never play beside the new ones, and a part kept plays on with its state. Only the message
    thread owns (and frees) them; the audio thread uses the objects. */
struct EngineParts
{
    std::shared_ptr<FilterBank> bank;
    std::shared_ptr<OutputStage> stage;
};
} // namespace nq::wave::engine
