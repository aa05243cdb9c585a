/*
 * Builds a chain of blocks from a pedal model and runs audio through it. prepare has to come
 * first: it makes the blocks, hands them their stored values, and resolves each knob to a block
 * and a parameter position. setKnob then works from those bindings without comparing any names.
 * process sends one buffer through the blocks in model order, next to a copy of the untouched
 * input. bytesHeldBy uses the same factory, so it counts the same blocks that prepare would make.
 */
#include "nq/ampsim/custompedal/PedalEngine.h"

#include "nq/ampsim/builders/PedalCircuit.h"
#include "nq/ampsim/custompedal/PedalBlocks.h"

#include <algorithm>

namespace nq::ampsim
{
namespace
{
// The result is the index the blocks use for their values, so reordering a type's parameters in
// the catalogue changes what its block reads. An unknown type and an unknown parameter both give
// -1.
int positionIn (const plugins::graph::NodeType* type, const juce::String& parameterId)
{
    if (type == nullptr)
        return -1;
    for (size_t i = 0; i < type->parameters.size(); ++i)
        if (type->parameters[i].id == parameterId)
            return (int)i;
    return -1;
}
} // namespace

// A type missing here makes no block: prepare skips it and the signal passes as if it were not in
// the model.
std::unique_ptr<PedalEngine::Block> PedalEngine::makeBlock (const juce::String& typeId)
{
    using namespace pedalblocks;
    if (typeId == "input")
        return std::make_unique<OnePoleBlock> (true);
    if (typeId == "opamp")
        return std::make_unique<OpAmpBlock>();
    if (typeId == "diodes")
        return std::make_unique<DiodeBlock>();
    if (typeId == "transistor")
        return std::make_unique<TransistorBlock>();
    if (typeId == "tone")
        return std::make_unique<OnePoleBlock> (false);
    if (typeId == "filter")
        return std::make_unique<FilterBlock>();
    if (typeId == "envelope-filter")
        return std::make_unique<EnvelopeFilterBlock>();
    if (typeId == "compressor")
        return std::make_unique<CompressorBlock>();
    if (typeId == "gate")
        return std::make_unique<GateBlock>();
    if (typeId == "modulated-delay")
        return std::make_unique<ModulatedDelayBlock>();
    if (typeId == "tremolo")
        return std::make_unique<TremoloBlock>();
    if (typeId == "phaser")
        return std::make_unique<PhaserBlock>();
    if (typeId == "delay")
        return std::make_unique<DelayBlock>();
    if (typeId == "reverb")
        return std::make_unique<ReverbBlock>();
    if (typeId == "blend")
        return std::make_unique<BlendBlock>();
    if (typeId == "output")
        return std::make_unique<OutputBlock>();
    return nullptr;
}

std::size_t PedalEngine::bytesHeldBy (const PedalModel& pedal, double sampleRate, int maximumBlockSize)
{
    // Each block made unprepared is small; what it would hold is asked before anything large exists.
    std::size_t bytes = sizeof (float) * (std::size_t)std::max (0, maximumBlockSize);
    for (const auto& source : pedal.blocks)
        if (const auto block = makeBlock (source.type))
            bytes += sizeof (Block) + block->bytesHeldAt (sampleRate, maximumBlockSize);
    return bytes;
}

void PedalEngine::prepare (double sampleRate, int maximumBlockSize, const PedalModel& newModel)
{
    model = newModel;
    blocks.clear();
    // Unknown types leave gaps, so positions in blocks and in the model can differ. For input,
    // unknown, output, blocks holds two entries while this table holds pointer, null, pointer, and
    // knobs can keep using model indices.
    blockOfModelBlock.assign (model.blocks.size(), nullptr);
    dry.assign ((size_t)std::max (0, maximumBlockSize), 0.0f);

    const auto& catalog = pedal::catalog();
    for (size_t i = 0; i < model.blocks.size(); ++i)
    {
        const auto& source = model.blocks[i];
        auto block = makeBlock (source.type);
        if (block == nullptr)
            continue;
        const auto* type = catalog.find (source.type);
        // Values go in before prepare because the op-amp and diode blocks, among others, build
        // their design from them there.
        for (const auto& [id, value] : source.parameters)
            if (const int position = positionIn (type, id); position >= 0)
                block->setValue (position, value);
        block->prepare (sampleRate, maximumBlockSize);
        // The raw pointer stays valid after the move below, since moving a unique_ptr does not
        // move the block.
        blockOfModelBlock[i] = block.get();
        blocks.push_back (std::move (block));
    }

    bindings.fill ({ -1, -1 });
    // No knob position is negative, so the first setKnob always gets past the check for an
    // unchanged position. Until then a bound parameter keeps the value from the model.
    knobPositions.fill (-1.0f);
    for (int k = 0; k < maxKnobs && k < (int)model.knobs.size(); ++k)
    {
        const int b = model.knobs[(size_t)k].block;
        if (b < 0 || b >= (int)model.blocks.size())
            continue;
        // The position may be -1 for an unknown parameter; setKnob tests for that.
        bindings[(size_t)k] = { b, positionIn (catalog.find (model.blocks[(size_t)b].type),
                                               model.knobs[(size_t)k].parameter) };
    }
}

void PedalEngine::reset() noexcept
{
    for (auto& block : blocks)
        block->reset();
}

void PedalEngine::setKnob (int knob, float position) noexcept
{
    // Only six knobs have bindings, whatever the model lists.
    if (knob < 0 || knob >= maxKnobs || knob >= (int)model.knobs.size())
        return;
    auto& last = knobPositions[(size_t)knob];
    if (position == last)
        return;
    last = position;
    const auto [b, p] = bindings[(size_t)knob];
    // The index must be tested before it is used; an unbound knob has -1 there.
    if (b < 0 || p < 0 || blockOfModelBlock[(size_t)b] == nullptr)
        return;
    blockOfModelBlock[(size_t)b]->setValue (p, PedalModel::knobValue (model.knobs[(size_t)knob], position));
}

void PedalEngine::process (std::span<float> samples) noexcept
{
    const auto n = std::min (samples.size(), dry.size());
    // Copied before the first block runs, because the blocks overwrite samples. Anything beyond
    // the prepared size is left unchanged: with 512 prepared and 600 given, the last 88 samples
    // keep their input.
    std::copy_n (samples.begin(), n, dry.begin());
    const auto out = samples.first (n);
    const auto in = std::span<const float> (dry.data(), n);
    for (auto& block : blocks)
        block->process (out, in);
}
} // namespace nq::ampsim
