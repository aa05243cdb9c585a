/*
 * Creates the rig's modules from an id or from a kind and copy index. One list gives each
 * repeatable device its kind, its number of copies and a function that builds a copy, and both
 * createModule overloads search it. Input, output and the custom pedal exist once and are handled
 * before the list. An id is first turned into a copy index by copyIndex, so both routes end in the
 * same make call.
 */
#include "nq/ampsim/ModuleFactory.h"

#include "nq/ampsim/amp/AmpModule.h"
#include "nq/ampsim/cab/CabModule.h"
#include "nq/ampsim/effects/CompressorModule.h"
#include "nq/ampsim/effects/ModulationModule.h"
#include "nq/ampsim/effects/PhaserModule.h"
#include "nq/ampsim/effects/WahModule.h"
#include "nq/ampsim/io/InputModule.h"
#include "nq/ampsim/io/OutputModule.h"
#include "nq/ampsim/mixing/MixModule.h"
#include "nq/ampsim/mixing/PanModule.h"
#include "nq/ampsim/pedals/CircuitPedalModule.h"
#include "nq/ampsim/pedals/CustomPedalModule.h"
#include "nq/ampsim/pedals/DelayModule.h"
#include "nq/ampsim/pedals/GraphicEqModule.h"
#include "nq/ampsim/pedals/NoiseGateModule.h"
#include "nq/ampsim/pedals/ReverbModule.h"

#include <functional>

namespace nq::ampsim
{
namespace
{
// One row of the pool. Valid indices run from 0 to copies - 1: "mix" with 3 copies accepts 0, 1
// and 2, which are the ids "mix", "mix2" and "mix3".
struct Device
{
    const char* kind;
    int copies;
    std::function<std::unique_ptr<Module> (int index)> make;
};

// For module classes whose constructor needs only the copy index.
template <typename T>
std::function<std::unique_ptr<Module> (int)> copyOf()
{
    return [] (int index) { return std::make_unique<T> (index); };
}

// One class serves many pedals, told apart by their setup. The list stores the function, so setup
// runs anew for each pedal made, not when the list is built.
std::function<std::unique_ptr<Module> (int)> pedal (CircuitPedalModule::Setup (*setup)())
{
    return [setup] (int index) { return std::make_unique<CircuitPedalModule> (setup(), index); };
}

const std::vector<Device>& devices()
{
    // Built on the first call and shared by later ones. Kinds must stay unique, because the search
    // by kind stops at the first match.
    static const std::vector<Device> list {
        { "gate", 2, copyOf<NoiseGateModule>() },
        { "compressor", 2, copyOf<CompressorModule>() },
        { "wah", 2, copyOf<WahModule>() },
        { "overdrive", 2, pedal (&CircuitPedalModule::overdriveSetup) },
        { "distortion", 2, pedal (&CircuitPedalModule::distortionSetup) },
        { "fuzz", 2, pedal (&CircuitPedalModule::fuzzSetup) },
        { "muff", 2, pedal (&CircuitPedalModule::muffSetup) },
        { "vintage-phaser", 2, pedal (&CircuitPedalModule::vintagePhaserSetup) },
        { "tremolo", 2, pedal (&CircuitPedalModule::tremoloSetup) },
        { "vintage-comp", 2, pedal (&CircuitPedalModule::vintageCompSetup) },
        { "vintage-chorus", 2, pedal (&CircuitPedalModule::vintageChorusSetup) },
        { "vintage-flanger", 2, pedal (&CircuitPedalModule::vintageFlangerSetup) },
        { "vintage-delay", 2, pedal (&CircuitPedalModule::vintageDelaySetup) },
        { "vintage-octave", 2, pedal (&CircuitPedalModule::vintageOctaveSetup) },
        { "vintage-vibe", 2, pedal (&CircuitPedalModule::vintageVibeSetup) },
        { "eq", 2, copyOf<GraphicEqModule>() },
        { "chorus", 2, copyOf<ModulationModule>() },
        { "phaser", 2, copyOf<PhaserModule>() },
        { "delay", 2, copyOf<DelayModule>() },
        { "reverb", 2, copyOf<ReverbModule>() },
        { "amp", 2, copyOf<AmpModule>() },
        { "cab", 2, copyOf<CabModule>() },
        { "mix", 3, copyOf<MixModule>() },
        { "pan", 4, copyOf<PanModule>() },
    };
    return list;
}

/** The copy index an id names for a kind: 0 for the kind itself, n - 1 for the kind followed by a
    plain number n of 2 or more; -1 when the id is not a copy of the kind. */
int copyIndex (const juce::String& id, const juce::String& kind)
{
    if (id == kind)
        return 0;
    if (!id.startsWith (kind))
        return -1;
    const auto number = id.substring (kind.length());
    // Rejecting a leading zero gives each copy a single spelling: "gate2" is accepted, "gate02" is
    // not. The limit of three digits keeps the number well inside the range of an int.
    if (number.isEmpty() || !number.containsOnly ("0123456789") || number.startsWithChar ('0') || number.length() > 3)
        return -1;
    const int n = number.getIntValue();
    // "gate2" gives 1. "gate1" gives -1, since the first copy is named by the kind alone.
    return n >= 2 ? n - 1 : -1;
}
} // namespace

std::unique_ptr<Module> createModule (const juce::String& id)
{
    if (id == "input")
        return std::make_unique<InputModule>();
    if (id == "output")
        return std::make_unique<OutputModule>();
    if (id == "custom-pedal")
        return std::make_unique<CustomPedalModule>();

    for (const auto& device : devices())
    {
        const int index = copyIndex (id, device.kind);
        // A copy beyond the pool, such as "gate3" with index 2 of 2 copies, falls through and ends
        // as null.
        if (index >= 0 && index < device.copies)
            return device.make (index);
    }
    return nullptr;
}

std::unique_ptr<Module> createModule (const juce::String& kind, int index)
{
    // The id of a single device equals its kind, so the overload by id can build it.
    if (kind == "input" || kind == "output" || kind == "custom-pedal")
        return index == 0 ? createModule (kind) : nullptr;
    for (const auto& device : devices())
        if (kind == device.kind)
            return index >= 0 && index < device.copies ? device.make (index) : nullptr;
    return nullptr;
}
} // namespace nq::ampsim
