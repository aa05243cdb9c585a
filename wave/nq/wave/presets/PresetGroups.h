#pragma once

#include "nq/wave/presets/FactoryPreset.h"

#include <initializer_list>
#include <string>

// The group builders the preset table is written with: one per section of the synthesizer.
namespace nq::wave::presets::groups
{
using Group = std::vector<std::pair<std::string, float>>;

Group osc (int index, int table, float pos, float level, int unison, float detune, float spread, int octave, float fine, int semi);
Group sub (float level, bool square);
Group noise (float level);
Group filter (float cutoff, float resonance, float env, float drive, float keytrack);
Group filterType (int type);
Group character (int character);
Group amp (float attack, float decay, float sustain, float release);
Group env2 (float attack, float decay, float sustain, float release);
Group lfo (int index, int shape, float rate);
Group mods (std::initializer_list<Route> routes);
Group mono (float glide, bool legato);
Group dizo (float amount);
Group power (int mode, int model, float drive);
Group chorus (float mix, float rate, float depth);
Group delay (float mix, float time, float feedback, bool pingPong);
Group reverb (float mix, float size, float damping);

FactoryPreset make (std::string name, std::string category, std::initializer_list<std::string> tags,
                    std::array<std::string, 4> macroNames, std::initializer_list<Group> groups);
} // namespace nq::wave::presets::groups
