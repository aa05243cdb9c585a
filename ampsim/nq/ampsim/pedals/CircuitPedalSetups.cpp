/*
 * Describes each circuit pedal family as fixed data: its key and display texts, its knobs as pairs
 * of key and label, and the ids of the circuit records it offers. Each method is one braced return
 * whose entries are matched by position, so an entry moved or left out shifts the meaning of those
 * after it. The methods share no state and may be called in any order.
 */
#include "nq/ampsim/pedals/CircuitPedalModule.h"

namespace nq::ampsim
{
// The families in the pool's order; every call returns a new record. Knobs are in control order.

CircuitPedalModule::Setup CircuitPedalModule::overdriveSetup()
{
    // The last list holds hyphenated ids in the form bundledCircuitPedal takes: "green-drive"
    // would look up pedals_green_drive_json there.
    return { "overdrive",
             "Overdrive",
             "Circuit-simulated overdrive pedal",
             { { "drive", "Drive" }, { "tone", "Tone" }, { "level", "Level" } },
             "",
             {},
             { "green-drive", "yellow-drive", "gold-drive", "blues-drive", "clear-drive" } };
}

CircuitPedalModule::Setup CircuitPedalModule::distortionSetup()
{
    // The knob keys are the same as the overdrive's, so a key such as "drive" identifies a knob
    // only together with its family.
    return { "distortion",
             "Distortion",
             "Circuit-simulated distortion pedal",
             { { "drive", "Drive" }, { "tone", "Tone" }, { "level", "Level" } },
             "",
             {},
             { "opamp-distortion", "orange-distortion" } };
}

CircuitPedalModule::Setup CircuitPedalModule::fuzzSetup()
{
    // "fuzz" is the key of both the family and its first knob. The last knob is "volume" here, not
    // "level" as in the two drive families.
    return { "fuzz",
             "Fuzz",
             "Circuit-simulated fuzz pedal",
             { { "fuzz", "Fuzz" }, { "tone", "Tone" }, { "volume", "Volume" } },
             "",
             {},
             { "round-fuzz", "mk-fuzz", "treble-booster" } };
}

CircuitPedalModule::Setup CircuitPedalModule::muffSetup()
{
    // Key and display name differ: the family is "muff" in code but is shown as Sustain Fuzz.
    return { "muff",
             "Sustain Fuzz",
             "Circuit-simulated sustain fuzz pedal",
             { { "sustain", "Sustain" }, { "tone", "Tone" }, { "volume", "Volume" } },
             "",
             {},
             { "muff" } };
}

CircuitPedalModule::Setup CircuitPedalModule::vintagePhaserSetup()
{
    // The family's key is also the id of its first record, so the same text can mean either one.
    return { "vintage-phaser",
             "Vintage Phaser",
             "Circuit-simulated vintage phaser pedal",
             { { "speed", "Speed" }, { "feedback", "Feedback" } },
             "",
             {},
             { "vintage-phaser", "phase-stone" } };
}

CircuitPedalModule::Setup CircuitPedalModule::tremoloSetup()
{
    return { "tremolo", "Tremolo", "Circuit-simulated tremolo pedal", { { "speed", "Speed" }, { "depth", "Depth" } },
             "",        {},        { "tremolo", "harmonic-tremolo" } };
}

CircuitPedalModule::Setup CircuitPedalModule::vintageCompSetup()
{
    // Level is the second knob here, not the last as in the drive families, so positions cannot be
    // carried over from one family to another.
    return { "vintage-comp",
             "Vintage Comp",
             "Circuit-simulated vintage compressor pedal",
             { { "sustain", "Sustain" }, { "level", "Level" }, { "attack", "Attack" }, { "tone", "Tone" } },
             "",
             {},
             { "vintage-comp", "red-comp", "grey-comp" } };
}

CircuitPedalModule::Setup CircuitPedalModule::vintageChorusSetup()
{
    return { "vintage-chorus",
             "Vintage Chorus",
             "Circuit-simulated vintage chorus pedal",
             { { "rate", "Rate" }, { "depth", "Depth" }, { "mix", "Mix" } },
             "",
             {},
             { "vintage-chorus", "blue-chorus" } };
}

CircuitPedalModule::Setup CircuitPedalModule::vintageFlangerSetup()
{
    return { "vintage-flanger",
             "Vintage Flanger",
             "Circuit-simulated vintage flanger pedal",
             { { "manual", "Manual" }, { "width", "Width" }, { "speed", "Speed" }, { "regen", "Regen" } },
             "",
             {},
             { "vintage-flanger", "violet-flanger" } };
}

CircuitPedalModule::Setup CircuitPedalModule::vintageDelaySetup()
{
    return { "vintage-delay",
             "Vintage Delay",
             "Circuit-simulated vintage delay pedal",
             { { "time", "Time" }, { "repeat", "Repeat" }, { "mix", "Mix" }, { "mod", "Mod" } },
             "",
             {},
             { "vintage-delay", "pink-delay" } };
}

CircuitPedalModule::Setup CircuitPedalModule::vintageOctaveSetup()
{
    // The key "octave2" has no space, while its label does.
    return { "vintage-octave",
             "Vintage Octave",
             "Circuit-simulated vintage octave pedal",
             { { "direct", "Direct" }, { "octave", "Octave" }, { "octave2", "Octave 2" }, { "level", "Level" } },
             "",
             {},
             { "vintage-octave", "brown-octave" } };
}

CircuitPedalModule::Setup CircuitPedalModule::vintageVibeSetup()
{
    // This family also carries a "mode" with two choices, Chorus at index 0 of the list and
    // Vibrato at index 1; swapping them would swap those indices.
    return { "vintage-vibe",
             "Vintage Vibe",
             "Circuit-simulated vintage vibe pedal",
             { { "speed", "Speed" }, { "intensity", "Intensity" }, { "volume", "Volume" } },
             "mode",
             { "Chorus", "Vibrato" },
             { "vintage-vibe", "deep-vibe" } };
}
} // namespace nq::ampsim
