#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace nq::ampsim
{
/** A pedal from the Effect Builder as it plays: blocks in signal order with their values, up to six
    knobs over block parameters, the enclosure colour and the face template. A plain value type. */
struct PedalModel
{
    struct Block
    {
        juce::String type; // an Effect Builder node type id
        std::map<juce::String, double> parameters; // parameter id to value; choices hold their index

        bool operator== (const Block&) const = default;
    };

    struct Knob
    {
        juce::String label;
        std::int32_t block = 0; // index into blocks
        juce::String parameter;
        double minValue = 0.0; // at position 0
        double maxValue = 1.0; // at position 1
        bool logarithmic = false; // exponential sweep, only when minValue is above 0
        double defaultPosition = 0.0; // reproduces the value the block had when the model was built

        bool operator== (const Knob&) const = default;
    };

    /** The most blocks one pedal holds, input and output included: far more than any pedal needs,
        few enough for any song to play and bake in time. */
    static constexpr std::size_t maxBlocks = 32;
    /** The most memory one pedal's engine may take, at the highest rate it runs at. */
    static constexpr std::size_t maxBytes = 64 * 1024 * 1024;
    /** The pedal engine runs at twice the host's rate and block: 384 kHz and 16,384 samples for the
        highest host rate (192 kHz) and the largest host block (8,192). */
    static constexpr double highestEngineRate = 384000.0;
    static constexpr int largestEngineBlock = 16384;

    /** The parameter value at a knob position (clamped into 0..1). */
    static double knobValue (const Knob& knob, double position) noexcept;

    juce::String name;
    std::vector<Block> blocks;
    std::vector<Knob> knobs; // panel order; the engine binds the first six
    std::uint32_t colour = 0xff4f8cff; // ARGB
    juce::String faceTemplate = "pedal-template/standard";

    bool operator== (const PedalModel&) const = default;
};
} // namespace nq::ampsim
