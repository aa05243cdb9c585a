#include "nq/ampsim/chain/ModulePool.h"

namespace nq::ampsim
{
namespace
{
// The devices that come in two copies, in the order of both halves of the pool.
constexpr const char* copiedKinds[] = { "gate",
                                        "compressor",
                                        "wah",
                                        "overdrive",
                                        "distortion",
                                        "fuzz",
                                        "muff",
                                        "vintage-phaser",
                                        "tremolo",
                                        "vintage-comp",
                                        "vintage-chorus",
                                        "vintage-flanger",
                                        "vintage-delay",
                                        "vintage-octave",
                                        "vintage-vibe",
                                        "eq",
                                        "custom-pedal",
                                        "chorus",
                                        "phaser",
                                        "delay",
                                        "reverb",
                                        "amp",
                                        "cab" };
} // namespace

const std::vector<PoolEntry>& rigPoolOrder()
{
    static const auto order = []
    {
        std::vector<PoolEntry> entries;
        entries.push_back ({ "input", 0 });
        for (const auto* kind : copiedKinds)
            entries.push_back ({ kind, 0 });
        entries.push_back ({ "output", 0 });
        for (const auto* kind : copiedKinds)
            if (juce::String (kind) != "custom-pedal") // there is one custom pedal
                entries.push_back ({ kind, 1 });
        for (int i = 0; i < 3; ++i)
            entries.push_back ({ "mix", i });
        for (int i = 0; i < 4; ++i)
            entries.push_back ({ "pan", i });
        return entries;
    }();
    return order;
}

std::vector<std::unique_ptr<Module>> buildModulePool (const ModuleMaker& make)
{
    std::vector<std::unique_ptr<Module>> pool;
    for (const auto& entry : rigPoolOrder())
        if (auto module = make (entry.kind, entry.index))
            pool.push_back (std::move (module));
        else
            jassertfalse; // every device of the pool should exist
    return pool;
}
} // namespace nq::ampsim
