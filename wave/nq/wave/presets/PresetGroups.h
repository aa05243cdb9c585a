#pragma once

#include "nq/wave/presets/FactoryPreset.h"

#include <cstdint>
#include <initializer_list>
#include <string>

// The group builders the preset table is written with: one per section of the synthesizer.
namespace nq::wave::presets
{
using Group = std::vector<std::pair<std::string, float>>;

Group osc (int index, int table, float pos, float level, int unison, float detune, float spread, int octave, float fine,
           int semi);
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
} // namespace nq::wave::presets

namespace nq::wave::presets
{
// Source and target numbers of the modulation matrix, as the routes of the table use them.
enum Source : std::int32_t
{
    envelope2 = 1,
    lfo1 = 2,
    lfo2 = 3,
    velocity = 4,
    modWheel = 5,
    key = 6,
    random = 7,
    envelope1 = 8,
    macro1 = 9,
    macro2 = 10,
    macro3 = 11,
    macro4 = 12
};

enum Target : std::int32_t
{
    osc1Position = 1,
    osc1Pitch = 2,
    osc1Level = 3,
    osc1Detune = 5,
    osc2Position = 7,
    osc2Pitch = 8,
    osc2Level = 9,
    osc2Detune = 11,
    osc3Position = 13,
    osc3Pitch = 14,
    osc3Level = 15,
    subLevel = 19,
    noiseLevel = 20,
    cutoff = 21,
    resonance = 22,
    drive = 23,
    envelopeAmount = 24,
    pitch = 25,
    master = 26,
    lfo1Rate = 27,
    lfo2Rate = 28
};

// Wavetable numbers of the oscillators' "table" choice.
enum Table : int
{
    basicShapes = 0,
    pulseWidth = 1,
    resonantSweep = 2,
    vowels = 3,
    hardSync = 4,
    metallic = 5,
    drawbars = 6,
    growl = 7,
    pipeOrgan = 8,
    fmClassic = 9,
    fmGlass = 10,
    spectralDrift = 11
};

// LFO shapes and filter types by their choice numbers.
enum Shape : int
{
    sineShape = 0,
    triangleShape = 1,
    sawShape = 2,
    squareShape = 3,
    stepShape = 4
};

enum FilterKind : int
{
    lowPass24 = 0,
    lowPass12 = 1,
    bandPass12 = 2,
    bandPass24 = 3,
    highPass12 = 4,
    highPass24 = 5,
    notch = 6
};

// The table in order, one function per run of positions.
void addBasicAndBass (std::vector<FactoryPreset>& list);
void addLeads (std::vector<FactoryPreset>& list);
void addPadsStringsAndBrass (std::vector<FactoryPreset>& list);
void addPlucksAndKeys (std::vector<FactoryPreset>& list);
void addOrgansAndBells (std::vector<FactoryPreset>& list);
void addAmbienceAndFx (std::vector<FactoryPreset>& list);
void addPercussionAndStages (std::vector<FactoryPreset>& list);
} // namespace nq::wave::presets
