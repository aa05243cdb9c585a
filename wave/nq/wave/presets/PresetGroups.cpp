/*
 * Translates typed arguments into pairs of parameter id and float value, the form in which a
 * preset stores its settings. The small functions each return one group of pairs, and make joins
 * the chosen groups into a finished FactoryPreset. A parameter that no group mentions gets no pair
 * here and so keeps its default.
 */
#include "nq/wave/presets/PresetGroups.h"

namespace nq::wave::presets
{
namespace
{
// Callers count from 0 but the ids count from 1: family "osc", index 0 and suffix "table" give
// "osc1.table".
std::string numbered (const char* family, int index, const char* suffix)
{
    return family + std::to_string (index + 1) + "." + suffix;
}

float flag (bool on) { return on ? 1.0f : 0.0f; }
} // namespace

Group osc (int index, int table, float pos, float level, int unison, float detune, float spread, int octave, float fine,
           int semi)
{
    const auto id = [index] (const char* suffix) { return numbered ("osc", index, suffix); };
    return { { id ("table"), static_cast<float> (table) },
             { id ("pos"), pos },
             { id ("level"), level },
             { id ("unison"), static_cast<float> (unison) },
             { id ("detune"), detune },
             { id ("spread"), spread },
             { id ("octave"), static_cast<float> (octave) },
             { id ("fine"), fine },
             { id ("semi"), static_cast<float> (semi) } };
}

Group sub (float level, bool square) { return { { "sub.level", level }, { "sub.shape", flag (square) } }; }
Group noise (float level) { return { { "noise.level", level } }; }

Group filter (float cutoff, float resonance, float env, float drive, float keytrack)
{
    return { { "vcf1.cutoff", cutoff },
             { "vcf1.resonance", resonance },
             { "vcf1.env", env },
             { "vcf1.drive", drive },
             { "vcf1.keytrack", keytrack } };
}

// Separate from filter, so a preset can set the cutoff group and leave the type at its default.
Group filterType (int type) { return { { "vcf1.type", static_cast<float> (type) } }; }
Group character (int c) { return { { "vcf1.character", static_cast<float> (c) } }; }

Group amp (float attack, float decay, float sustain, float release)
{
    return {
        { "env1.attack", attack }, { "env1.decay", decay }, { "env1.sustain", sustain }, { "env1.release", release }
    };
}

Group env2 (float attack, float decay, float sustain, float release)
{
    return {
        { "env2.attack", attack }, { "env2.decay", decay }, { "env2.sustain", sustain }, { "env2.release", release }
    };
}

Group lfo (int index, int shape, float rate)
{
    return { { numbered ("lfo", index, "shape"), static_cast<float> (shape) },
             { numbered ("lfo", index, "rate"), rate } };
}

// Slots follow the order of the routes: the third route fills mod3.source, mod3.target and
// mod3.amount. Numbering restarts with each call, so all routes of a preset belong in one call; a
// second call would write to mod1 again.
Group mods (std::initializer_list<Route> routes)
{
    Group g;
    int slot = 0;
    for (const auto& r : routes)
    {
        g.push_back ({ numbered ("mod", slot, "source"), static_cast<float> (r.source) });
        g.push_back ({ numbered ("mod", slot, "target"), static_cast<float> (r.target) });
        g.push_back ({ numbered ("mod", slot, "amount"), r.amount });
        ++slot;
    }
    return g;
}

// Writes mode 2 for legato and 1 otherwise; mode 0 is not reachable through this function.
Group mono (float glide, bool legato) { return { { "voice.mode", legato ? 2.0f : 1.0f }, { "voice.glide", glide } }; }
Group dizo (float amount) { return { { "dizo.amount", amount } }; }

// The mode decides which id receives the model number: mode 1 writes power.transistor, any other
// value power.tube. The id of the other kind is left out and keeps its default.
Group power (int mode, int model, float drive)
{
    return { { "power.mode", static_cast<float> (mode) },
             { mode == 1 ? "power.transistor" : "power.tube", static_cast<float> (model) },
             { "power.drive", drive } };
}

Group chorus (float mix, float rate, float depth)
{
    return { { "chorus.mix", mix }, { "chorus.rate", rate }, { "chorus.depth", depth } };
}

Group delay (float mix, float time, float feedback, bool pingPong)
{
    return { { "delay.mix", mix },
             { "delay.time", time },
             { "delay.feedback", feedback },
             { "delay.pingpong", flag (pingPong) } };
}

Group reverb (float mix, float size, float damping)
{
    return { { "reverb.mix", mix }, { "reverb.size", size }, { "reverb.damping", damping } };
}

// Groups are appended in argument order without merging. If two of them name the same id, both
// pairs stay in the list, the later group's pair behind the earlier one. buildPresets adds the
// master volume afterwards.
FactoryPreset make (std::string name, std::string category, std::initializer_list<std::string> tags,
                    std::array<std::string, 4> macroNames, std::initializer_list<Group> groups)
{
    FactoryPreset p;
    p.name = std::move (name);
    p.category = std::move (category);
    p.tags = tags;
    p.macroNames = std::move (macroNames);
    for (const auto& g : groups)
        p.values.insert (p.values.end(), g.begin(), g.end());
    return p;
}
} // namespace nq::wave::presets
