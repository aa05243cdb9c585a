#pragma once

#include "nq/ampsim/pedals/PedalModel.h"

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace nq::ampsim
{
/**
    Plays a PedalModel: one processing block per model block in signal order, six knobs bound to block
    parameters, one channel processed in place. Built and prepared on the message thread; afterwards
    only the audio thread calls setKnob, process and reset, none of which allocates or locks.
*/
class PedalEngine
{
public:
    /** One processing block; values are stored by the position of their parameter in the catalogue. */
    class Block
    {
    public:
        virtual ~Block() = default;
        /** May allocate; message thread. */
        virtual void prepare (double sampleRate, int maximumBlockSize) = 0;
        /** Clears the signal state; values and coefficients stay. */
        virtual void reset() noexcept = 0;
        /** Stores a value; positions outside 0..7 are ignored. Applied at the next process. */
        virtual void setValue (int position, double value) noexcept = 0;
        /** Processes out in place; in is the pedal's clean input for the same samples. */
        virtual void process (std::span<float> out, std::span<const float> in) noexcept = 0;
        /** The bytes of lines and scratch buffers prepare will hold at this rate and block size. */
        virtual std::size_t bytesHeldAt (double, int) const noexcept { return 0; }
    };

    /** The processing block of a type id, or none for an unknown type. */
    static std::unique_ptr<Block> makeBlock (const juce::String& typeId);

    /** The memory the engine will take for the model at this rate and block size, counted before
        any of it is allocated: what the lines and buffers hold, and each block itself. */
    static std::size_t bytesHeldBy (const PedalModel& model, double sampleRate, int maximumBlockSize);

    /** Rebuilds every block for the model at this rate (the rate process will run at); allocates. */
    void prepare (double sampleRate, int maximumBlockSize, const PedalModel& model);
    void reset() noexcept;
    /** Moves knob 0..5 to a position in 0..1; an unchanged position does nothing. */
    void setKnob (int knob, float position) noexcept;
    /** Processes up to the prepared block size of leading samples in place. */
    void process (std::span<float> samples) noexcept;

    const PedalModel& getModel() const noexcept { return model; }

private:
    static constexpr int maxKnobs = 6;

    PedalModel model;
    std::vector<std::unique_ptr<Block>> blocks;
    std::vector<Block*> blockOfModelBlock; // per model block; null where its type made none
    std::array<std::pair<int, int>, maxKnobs> bindings {
        { { -1, -1 }, { -1, -1 }, { -1, -1 }, { -1, -1 }, { -1, -1 }, { -1, -1 } }
    };
    std::array<float, maxKnobs> knobPositions {};
    std::vector<float> dry;
};
} // namespace nq::ampsim
